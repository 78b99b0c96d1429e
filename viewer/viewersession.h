#pragma once

#include "toolkit/workerthread.h"

#include <QByteArrayList>
#include <QObject>
#include <QTimer>

#include <functional>

class IconImages;
class Toolkit;

// How the session reads a file: IconImages::read, or in tests a reader that waits.
using ImageReader = std::function<IconImages(const QByteArray &path)>;

// The viewer's windows, one a file, and the thread that reads the files. A window shows before
// its file is read and fills in once it has been, so a file on a slow disk holds no other. The
// windows open one each time the event loop turns: a window costs tens of milliseconds to show
// on a desktop (31 ms under Xvfb with openbox), and a hundred shown at once would hold the first
// ones for seconds.
class ViewerSession : public QObject
{
    Q_OBJECT

public:
    explicit ViewerSession(Toolkit &toolkit, ImageReader read = nullptr, QObject *parent = nullptr);
    ~ViewerSession() override;

    // Opens a window for each path (bytes, opened as given), in order, after those asked for
    // before. The windows delete themselves when closed.
    void open(const QByteArrayList &paths);

signals:
    // Every window has been closed, and none waits to open.
    void finished();

private:
    void openNext();
    void windowGone();

    Toolkit &m_toolkit;
    ImageReader m_read;
    WorkerThread m_reader;
    QByteArrayList m_waiting;
    QTimer m_opener;
    int m_windows = 0;
};
