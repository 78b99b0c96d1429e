/*
 * Settles which platform plugin Qt will load, before Qt looks for one. The environment and command
 * line are captured in a session, the choice is made from that session and a probe passed in as a
 * function, and the result goes into QT_QPA_PLATFORM or ends the process with a message. The
 * choice itself reads no environment and opens no connection.
 */
#include "toolkit/displayplatform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {
// Qt takes a platform from "-platform NAME", also spelled with two dashes.
bool namesAPlatform(const QByteArray &argument)
{
    return argument == "-platform" || argument == "--platform";
}

// What a user who started the program without a display is told.
QByteArray noDisplayMessage(const DisplaySession &session)
{
    const QByteArray program =
        session.arguments.isEmpty() ? QByteArray() : session.arguments.constFirst();
    const QByteArray x = session.xDisplay.isEmpty()
                             ? QByteArray("DISPLAY is not set")
                             : "the X display " + session.xDisplay + " cannot be reached";
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name;
    // "/usr/bin/viewer" becomes "viewer".
    return program.mid(program.lastIndexOf('/') + 1) +
           ": found no display to show its windows on (" + x +
           ", and WAYLAND_DISPLAY is not set).\n"
           "Start it in a desktop session, over ssh with X forwarding (ssh -X), or with\n"
           "QT_QPA_PLATFORM=offscreen to run it without a screen.\n";
}
} // namespace

DisplaySession DisplaySession::ofThisProcess(int argc, char *const argv[])
{
    // qgetenv gives an empty array for an unset variable, so unset and empty count as the same
    // from here on.
    DisplaySession session{
        qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), {}};
    for (int i = 0; i < argc; ++i)
        session.arguments.append(QByteArray(argv[i]));
    return session;
}

DisplayChoice chooseDisplay(const DisplaySession &session,
                            const std::function<bool()> &xDisplayReachable)
{
    const QByteArrayList options = session.arguments.mid(1);
    const bool userChose = !session.chosenPlatform.isEmpty() ||
                           std::any_of(options.cbegin(), options.cend(), namesAPlatform);
    if (userChose)
        return DisplayChoice::UsersOwn;
    if (xDisplayReachable())
        return DisplayChoice::X11;
    if (!session.waylandDisplay.isEmpty())
        return DisplayChoice::Wayland;
    return DisplayChoice::None;
}

bool xDisplayReachable()
{
    // One handshake with the server, a millisecond before Qt's own; an unset DISPLAY fails at
    // once, without a connection being tried.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so failure shows only through this call,
    // and the object is released in both cases.
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

void choosePreferredPlatform(int argc, char *const argv[])
{
    const DisplaySession session = DisplaySession::ofThisProcess(argc, argv);
    switch (chooseDisplay(session, xDisplayReachable)) {
    case DisplayChoice::UsersOwn:
        break;
    case DisplayChoice::X11:
        // Qt reads the variable when the application object is constructed; child processes
        // inherit it by default.
        qputenv("QT_QPA_PLATFORM", "xcb");
        break;
    case DisplayChoice::Wayland:
        qputenv("QT_QPA_PLATFORM", "wayland");
        break;
    case DisplayChoice::None:
        std::fputs(noDisplayMessage(session).constData(), stderr);
        std::exit(1);
    }
}
