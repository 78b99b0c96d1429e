#pragma once

#include "toolkit/workerthread.h"

#include <QByteArrayList>

#include <functional>

class IconImages;
class Toolkit;
class ViewerWindow;

// How the session reads a file: IconImages::read, or in tests a reader that waits.
using ImageReader = std::function<IconImages(const QByteArray &path)>;

// The viewer's windows, one a file, and the thread that reads the files. Every window shows at
// once and fills in when its file has been read, so a hundred files, or one on a slow disk, never
// hold the others or the event loop.
class ViewerSession
{
public:
    explicit ViewerSession(Toolkit &toolkit, ImageReader read = nullptr);
    ~ViewerSession();
    Q_DISABLE_COPY_MOVE(ViewerSession)

    // Opens a window for each path (bytes, opened as given), in order. The windows delete
    // themselves when closed.
    QList<ViewerWindow *> open(const QByteArrayList &paths);

private:
    Toolkit &m_toolkit;
    ImageReader m_read;
    WorkerThread m_reader;
};
