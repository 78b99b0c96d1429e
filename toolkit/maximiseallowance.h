#pragma once

class QGuiApplication;
class QWindow;

// On Wayland Qt draws the windows' frames itself, and Qt 6.4's frame offers maximise and minimise
// on every window, whatever its flags say: fixed-size dialogs too. A compositor that maximises a
// window may insist that it then fills the area it was given, and ends the program when a
// fixed-size dialog keeps its size. So on Wayland a fixed-size window lets go of its largest size
// while it is asked to be maximised or full screen, and takes it back when the compositor has made
// it normal again; its controls stay where they are. Elsewhere nothing changes.
void allowFixedWindowsToMaximise(QGuiApplication &app);

// What allowFixedWindowsToMaximise gives each window when it is first shown.
void allowToMaximise(QWindow &window);
