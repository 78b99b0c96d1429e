#include "viewer/viewersession.h"

#include "viewer/iconimages.h"
#include "viewer/viewerwindow.h"

ViewerSession::ViewerSession(Toolkit &toolkit, ImageReader read)
    : m_toolkit(toolkit)
    , m_read(read ? std::move(read) : ImageReader(&IconImages::read))
{
}

ViewerSession::~ViewerSession() = default;

QList<ViewerWindow *> ViewerSession::open(const QByteArrayList &paths)
{
    QList<ViewerWindow *> windows;
    for (const QByteArray &path : paths) {
        auto *window = new ViewerWindow(m_toolkit, path);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // A window closed before its file is read drops the result with it.
        m_reader.start([read = m_read, path] { return read(path); })
            .future.then(window,
                         [window](IconImages images) { window->showImages(std::move(images)); });
        windows.append(window);
    }
    return windows;
}
