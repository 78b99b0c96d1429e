#include "viewer/viewersession.h"

#include "viewer/iconimages.h"
#include "viewer/viewerwindow.h"

ViewerSession::ViewerSession(Toolkit &toolkit)
    : m_toolkit(toolkit)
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
        m_reader.start([path] { return IconImages::read(path); })
            .future.then(window,
                         [window](IconImages images) { window->showImages(std::move(images)); });
        windows.append(window);
    }
    return windows;
}
