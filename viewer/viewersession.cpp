/*
 * Queues paths, opens a window for one of them at each timer tick, and has m_reader read its file
 * while the window already shows. Windows are counted as they open and as they are destroyed,
 * which tells when the session is finished.
 */
#include "viewer/viewersession.h"

#include "viewer/iconimages.h"
#include "viewer/viewerwindow.h"

#include <QFutureWatcher>

ViewerSession::ViewerSession(Toolkit &toolkit, ImageReader read, QObject *parent)
    : QObject(parent)
    , m_toolkit(toolkit)
    , m_read(read ? std::move(read) : ImageReader(&IconImages::read))
{
    m_opener.setInterval(0);
    connect(&m_opener, &QTimer::timeout, this, &ViewerSession::openNext);
}

ViewerSession::~ViewerSession() = default;

void ViewerSession::open(const QByteArrayList &paths)
{
    m_waiting.append(paths);
    if (!m_waiting.isEmpty())
        m_opener.start();
}

void ViewerSession::openNext()
{
    // The queue is never empty here: open() starts the timer with paths waiting, and taking the
    // last one stops it.
    const QByteArray path = m_waiting.takeFirst();
    if (m_waiting.isEmpty())
        m_opener.stop();
    auto *window = new ViewerWindow(m_toolkit, path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    ++m_windows;
    connect(window, &QObject::destroyed, this, &ViewerSession::windowGone);
    window->show();
    // The watcher goes with its window, so a window closed before its file is read drops the
    // result; a read the session drops as it ends gives none.
    auto *reading = new QFutureWatcher<IconImages>(window);
    connect(reading, &QFutureWatcherBase::finished, window, [window, reading] {
        if (reading->future().resultCount() > 0)
            window->showImages(reading->result());
        reading->deleteLater();
    });
    // The future is set after connecting, so that its end cannot be missed. The job holds its own
    // copies of the reader and the path.
    reading->setFuture(m_reader.start([read = m_read, path] { return read(path); }).future);
}

void ViewerSession::windowGone()
{
    --m_windows;
    // Closing the first window while others wait to open must not end the session.
    if (m_windows == 0 && m_waiting.isEmpty())
        emit finished();
}
