#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <functional>

// What Qt's choice of display platform depends on, read before the QApplication exists.
struct DisplaySession
{
    QByteArray chosenPlatform; // QT_QPA_PLATFORM, the user's own choice when not empty
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray xDisplay;       // DISPLAY
    QByteArrayList arguments;  // the command line, the program's name first

    static DisplaySession ofThisProcess(int argc, char *const argv[]);
};

// The display the program runs on.
enum class DisplayChoice
{
    UsersOwn, // the platform the user chose, which Qt follows
    X11,
    Wayland,
    None, // no display in reach, where Qt could only abort
};

// Every window stands at a fixed place on the screen, and only X11 lets a client place its
// windows: where an X display is in reach (XWayland, on a Wayland desktop) the program runs on
// xcb. Without one it runs on Wayland, where a Wayland display is named; asked outright, Qt stays
// silent there, where it would otherwise try X11 first and report that it could not connect.
// A platform the user chose, in QT_QPA_PLATFORM or with -platform, is never overruled, and the
// X display is then not even asked.
DisplayChoice chooseDisplay(const DisplaySession &session,
                            const std::function<bool()> &xDisplayReachable);

// Whether the X display that DISPLAY names accepts this program, as Qt's xcb platform would
// find when it connects: the same library parses the name and presents the credentials.
bool xDisplayReachable();

// Sets this process's platform from chooseDisplay. Call it before the QApplication exists. With
// no display at all it says so, and how to give it one, and ends the program with status 1: Qt
// would abort there, blaming a library that is installed.
void choosePreferredPlatform(int argc, char *const argv[]);
