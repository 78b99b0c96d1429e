#pragma once

#include "toolkit/workerthread.h"

#include <QByteArrayList>

class Toolkit;
class ViewerWindow;

// The viewer's windows, one a file, and the thread that reads the files. Every window shows at
// once and fills in when its file has been read, so a hundred files, or one on a slow disk, never
// hold the others or the event loop.
class ViewerSession
{
public:
    explicit ViewerSession(Toolkit &toolkit);
    ~ViewerSession();
    Q_DISABLE_COPY_MOVE(ViewerSession)

    // Opens a window for each path (bytes, opened as given), in order. The windows delete
    // themselves when closed.
    QList<ViewerWindow *> open(const QByteArrayList &paths);

private:
    Toolkit &m_toolkit;
    WorkerThread m_reader;
};
