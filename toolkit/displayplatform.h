#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <optional>

// What Qt's choice of display platform depends on, read before the QApplication exists.
struct DisplaySession
{
    QByteArray chosenPlatform; // QT_QPA_PLATFORM, the user's own choice when not empty
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArrayList arguments;  // the command line, the program's name first

    static DisplaySession ofThisProcess(int argc, char *const argv[]);
};

// The platform to ask Qt for, or nothing to leave Qt's own choice alone.
//
// Every window stands at a fixed place on the screen, and only X11 lets a client place its
// windows: where an X display is in reach (XWayland, on a Wayland desktop) the program runs on
// xcb. Without one it runs on Wayland, where a Wayland display is named; asked outright, Qt stays
// silent there, where it would otherwise try X11 first and report that it could not connect.
// A platform the user chose, in QT_QPA_PLATFORM or with -platform, is never overruled, and the
// X display is then not even asked.
std::optional<QByteArray> preferredPlatform(const DisplaySession &session,
                                            const std::function<bool()> &xDisplayReachable);

// Whether the X display that DISPLAY names accepts this program, as Qt's xcb platform would
// find when it connects: the same library parses the name and presents the credentials.
bool xDisplayReachable();

// Sets this process's platform from preferredPlatform. Call it before the QApplication exists.
void choosePreferredPlatform(int argc, char *const argv[]);
