#include "toolkit/displayplatform.h"

#include <algorithm>

#include <xcb/xcb.h>

namespace {
// Qt takes a platform from "-platform NAME", also spelled with two dashes.
bool namesAPlatform(const QByteArray &argument)
{
    return argument == "-platform" || argument == "--platform";
}
} // namespace

DisplaySession DisplaySession::ofThisProcess(int argc, char *const argv[])
{
    DisplaySession session{qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), {}};
    for (int i = 0; i < argc; ++i)
        session.arguments.append(QByteArray(argv[i]));
    return session;
}

std::optional<QByteArray> preferredPlatform(const DisplaySession &session,
                                            const std::function<bool()> &xDisplayReachable)
{
    const QByteArrayList options = session.arguments.mid(1);
    const bool userChose = !session.chosenPlatform.isEmpty() ||
                           std::any_of(options.cbegin(), options.cend(), namesAPlatform);
    if (userChose)
        return std::nullopt;
    if (xDisplayReachable())
        return QByteArray("xcb");
    if (!session.waylandDisplay.isEmpty())
        return QByteArray("wayland");
    return std::nullopt;
}

bool xDisplayReachable()
{
    // One handshake with the server, a millisecond before Qt's own; an unset DISPLAY fails at
    // once, without a connection being tried.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

void choosePreferredPlatform(int argc, char *const argv[])
{
    if (const auto platform =
            preferredPlatform(DisplaySession::ofThisProcess(argc, argv), xDisplayReachable))
        qputenv("QT_QPA_PLATFORM", *platform);
}
