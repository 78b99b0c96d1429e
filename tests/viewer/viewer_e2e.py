#!/usr/bin/python3
"""viewer_e2e.py VIEWER ENTRY ICON ICOCHECK THEME

Starts the viewer from its menu entry ENTRY through GIO, as a desktop's menu does, on a virtual
display with a window manager, and uses it as a person with a keyboard and a screen reader would:
the window is read over AT-SPI, every command is a key. It opens ICON by File > Open…, zooms,
saves the selected image as PNG (whose pixels must be the decoder's, as ICOCHECK reports them)
and quits. The entry must show in menus with the program's icon, found in THEME (the build's
hicolor folder). Run it inside a session bus of its own (dbus-run-session).
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Atspi, Gio  # noqa: E402


class Failure(Exception):
    """What the run found wrong, said as the test's one line of failure."""


def wait_for(what, probe, timeout=20.0):
    """Polls probe() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "10", text], check=True)


# The accessible tree, as a screen reader reads it.


def states(node):
    return {state.value_nick for state in node.get_state_set().get_states()}


def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child


def descendants(node, role, depth=12):
    """Every node under node with the role (as AT-SPI names it), depth-first in tree order."""
    for child in children(node):
        if child.get_role_name() == role:
            yield child
        if depth > 0:
            yield from descendants(child, role, depth - 1)


def find(node, role, name):
    for candidate in descendants(node, role):
        if candidate.get_name() == name:
            return candidate
    return None


def application():
    return next((app for app in children(Atspi.get_desktop(0))
                 if app.get_name() == "trovella-view"), None)


def top_level(app, name_pattern):
    """The app's window (frame or dialog) whose title matches, once it shows."""
    for window in children(app):
        if re.fullmatch(name_pattern, window.get_name() or "") and "showing" in states(window):
            return window
    return None


def extents(node):
    rect = node.get_extents(Atspi.CoordType.SCREEN)
    return rect.width, rect.height


class Desktop:
    """A virtual display with a window manager; the viewer's process is reaped here."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.processes = []
        self.viewer = None
        # The viewer is gio's child; once gio has gone it becomes this process's, so that its
        # end and exit status can be seen.
        PR_SET_CHILD_SUBREAPER = 36
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    def start(self):
        read_end, write_end = os.pipe()
        xvfb_log = os.path.join(self.scratch, "xvfb.log")
        with open(xvfb_log, "w") as log:
            self.processes.append(subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp"], pass_fds=(write_end,), stderr=log))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            with open(xvfb_log) as log:
                raise Failure("Xvfb did not start: " + log.read())
        os.environ["DISPLAY"] = ":" + number
        # Openbox gives each new window the focus, as a desktop does; a window mapped before it
        # runs would get none.
        self.processes.append(subprocess.Popen(
            ["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("openbox", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
            text=True).stdout)
        # The accessibility bus starts with its first client, and Qt joins it only once it is
        # there: ask it something before the viewer starts.
        Atspi.get_desktop(0).get_child_count()

    def launch(self, entry):
        self.viewer = Viewer(entry)
        return self.viewer

    def stop(self):
        if self.viewer is not None and not self.viewer.has_ended():
            os.kill(self.viewer.pid, signal.SIGTERM)
            self.viewer.ended()
        for process in reversed(self.processes):
            process.terminate()
            process.wait()


def entry_for_build(entry, viewer, folder):
    """A copy of the menu entry that starts the build's program: the entry names the installed
    one."""
    with open(entry, encoding="utf-8") as source:
        text = source.read()
    text, count = re.subn(r"^Exec=trovella-view ", f"Exec={viewer} ", text, flags=re.M)
    if count != 1:
        raise Failure("the entry has no Exec line starting trovella-view")
    copy = os.path.join(folder, os.path.basename(entry))
    with open(copy, "w", encoding="utf-8") as target:
        target.write(text)
    return copy


def check_menu_entry(entry, theme):
    try:
        info = Gio.DesktopAppInfo.new_from_filename(entry)
    except TypeError:
        raise Failure(f"GIO does not take {entry} for an application's entry")
    if not info.should_show():
        raise Failure("the menu entry is hidden from menus")
    if info.get_name() != "Trovella Viewer":
        raise Failure(f"the menu entry is named {info.get_name()!r}")
    if "Graphics" not in (info.get_categories() or "").split(";"):
        raise Failure(f"the menu entry is not in Graphics: {info.get_categories()}")
    icon = info.get_string("Icon")
    for size in (16, 24, 32, 48, 64, 128, 256):
        if not os.path.isfile(os.path.join(theme, f"{size}x{size}", "apps", icon + ".png")):
            raise Failure(f"the theme has no {size} x {size} icon named {icon}")


def check_menus(window):
    """The menus and commands a viewer has, by the names a screen reader says."""
    expected = {
        "File": ["Open…", "Open Recent", "Reload", "Save Image as PNG…", "Save All Images…",
                 "Close", "Quit"],
        "Edit": ["Copy"],
        "View": ["Zoom In", "Zoom Out", "Actual Size", "Zoom to Fit", "Show Hot Spot"],
        "Help": [],
    }
    bar = next(descendants(window, "menu bar"), None)
    if bar is None:
        raise Failure("the window has no menu bar")
    menus = {menu.get_name(): menu for menu in children(bar)}
    for title, commands in expected.items():
        if title not in menus:
            raise Failure(f"no {title} menu: the menu bar has {list(menus)}")
        names = [item.get_name() for item in descendants(menus[title], "menu item", 1)]
        missing = [command for command in commands if command not in names]
        if missing:
            raise Failure(f"the {title} menu lacks {missing}: it has {names}")


def selected_item(images):
    return next((item for item in children(images) if "selected" in states(item)), None)


class Viewer:
    """The program started from its menu entry, seen over AT-SPI."""

    def __init__(self, entry):
        subprocess.run(["gio", "launch", entry], check=True)
        self.app = wait_for("the viewer on the accessibility bus", application)
        self.pid = self.app.get_process_id()
        self.status = None

    def window(self, title_pattern):
        return wait_for(f"a window titled {title_pattern!r}",
                        lambda: top_level(self.app, title_pattern))

    def active(self, title_pattern):
        """Waits until the window has the keyboard focus, so that keys go to it."""
        return wait_for(f"{title_pattern!r} to be active",
                        lambda: (window := top_level(self.app, title_pattern)) is not None
                        and "active" in states(window) and window)

    def has_ended(self):
        if self.status is None:
            try:
                pid, status = os.waitpid(self.pid, os.WNOHANG)
            except ChildProcessError:
                raise Failure("the viewer is not this test's child: its end cannot be seen")
            if pid == self.pid:
                self.status = status
        return self.status is not None

    def ended(self, timeout=20.0):
        """The wait status, once the process has ended."""
        wait_for("the viewer to end", self.has_ended, timeout)
        return self.status


def fill_file_dialog(viewer, title, path):
    """Types the whole path in a file dialog's name field, in place of what is there."""
    viewer.active(title)
    key("ctrl+a")
    type_text(path)
    key("Return")
    wait_for(f"the {title} dialog to close", lambda: top_level(viewer.app, title) is None)


def check_empty_window(viewer):
    window = viewer.window("Trovella Viewer")
    check_menus(window)
    if not any((label.get_name() or "").startswith("No file is open")
               for label in descendants(window, "label")):
        raise Failure("the empty window does not say how to open a file")
    files = find(window, "list", "Files")
    if files is None or files.get_child_count() != 0:
        raise Failure("the empty window has no empty list of files")


def open_by_dialog(viewer, path, image_count):
    """File > Open… by its key; returns the window and its list of images."""
    viewer.active("Trovella Viewer")
    key("ctrl+o")
    fill_file_dialog(viewer, "Open", path)
    name = os.path.basename(path)
    window = viewer.window(re.escape(name) + " - Trovella Viewer")
    images = wait_for("the file's images",
                      lambda: (found := find(window, "list", "Images")) is not None
                      and found.get_child_count() == image_count and found)
    listed = [item.get_name() for item in children(find(window, "list", "Files"))]
    if listed != [name]:
        raise Failure(f"the file list is not {name} alone: {listed}")
    return window, images


def check_zoom(viewer, window, images, width, height):
    """At each zoom step every image pixel is that many screen pixels: the selected image's tile
    grows by the image's own size from one step to the next, its caption staying as it is."""
    viewer.active(window.get_name())
    tile = extents(selected_item(images))

    def press(keys):
        # Each key changes the zoom, so each waits for the tile to change.
        nonlocal tile
        before = tile
        key(keys)
        tile = wait_for(f"{keys} to zoom",
                        lambda: (now := extents(selected_item(images))) != before and now)
        return tile

    press("ctrl+plus")
    actual = press("ctrl+0")
    if not width <= actual[0] < 2 * width:
        raise Failure(f"at Actual Size the {width} pixels wide image has a tile {actual[0]} wide")
    for keys, factor in (("ctrl+plus", 2), ("ctrl+equal", 3), ("ctrl+minus", 2)):
        press(keys)
        if (tile[0] - actual[0], tile[1] - actual[1]) != ((factor - 1) * width,
                                                          (factor - 1) * height):
            raise Failure(f"after {keys} the tile is {tile}, at Actual Size {actual}")
    if press("ctrl+0") != actual:
        raise Failure(f"Actual Size again gives a tile of {tile}, first {actual}")


def save_selected(viewer, path):
    key("ctrl+s")
    fill_file_dialog(viewer, "Save Image as PNG", path)
    wait_for(f"{path} to be written", lambda: os.path.isfile(path) and os.path.getsize(path))


def run(desktop, viewer_program, entry, icon, icocheck, theme, scratch):
    launched = entry_for_build(entry, viewer_program, scratch)
    check_menu_entry(launched, theme)
    folder = os.path.join(scratch, "files")
    os.makedirs(folder)
    icon_copy = os.path.join(folder, "app.ico")
    shutil.copyfile(icon, icon_copy)
    truth = subprocess.run([icocheck, "--all", "--hash", icon_copy], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    # The largest image is the icon's last, and the one selected at first.
    largest = re.fullmatch(r".*\[\d+\]: ok (\d+)x(\d+) .* rgba-sha256=(\w+)", truth[-1])
    width, height, pixels = int(largest[1]), int(largest[2]), largest[3]

    viewer = desktop.launch(launched)
    check_empty_window(viewer)
    print("started from the menu entry: an empty window that says how to open a file")

    window, images = open_by_dialog(viewer, icon_copy, len(truth))
    selected = wait_for("an image to be selected", lambda: selected_item(images))
    if not selected.get_name().startswith(f"{width} × {height},"):
        raise Failure(f"the image selected at first is {selected.get_name()!r}")
    print(f"opened app.ico by File > Open…: {len(truth)} images, {selected.get_name()} selected")

    check_zoom(viewer, window, images, width, height)
    print("zoomed with Ctrl++, Ctrl+=, Ctrl+- and Ctrl+0 alone: whole steps, pixel for pixel")

    saved = os.path.join(scratch, "largest.png")
    save_selected(viewer, saved)
    check = subprocess.run([icocheck, "--hash", saved], capture_output=True,
                           text=True).stdout.strip()
    if not check.endswith(f": ok {width}x{height} 32 png rgba-sha256={pixels}"):
        raise Failure(f"the saved PNG is not the selected image: {check}, {truth[-1]}")
    print("saved the selected image with Ctrl+S: the decoder's pixels")

    viewer.active(window.get_name())
    key("ctrl+q")
    status = viewer.ended()
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise Failure(f"the viewer ended with wait status {status} after Ctrl+Q")
    print("quit with Ctrl+Q: the program ended with status 0")


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    viewer_program, entry, icon, icocheck, theme = sys.argv[1:]
    # Nothing of the developer's desktop is seen: no desktop's platform theme, so that the file
    # dialogs are Qt's own, the ones typed into here; X11 alone, where the keys are sent.
    for variable in ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                     "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY",
                     "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "XAUTHORITY"):
        os.environ.pop(variable, None)
    # Qt serves AT-SPI when the desktop says a screen reader runs; this one has no such setting.
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("FAIL: no session bus; run under dbus-run-session", file=sys.stderr)
        return 1
    scratch = tempfile.mkdtemp(prefix="viewer_e2e.")
    desktop = Desktop(scratch)
    try:
        desktop.start()
        run(desktop, viewer_program, entry, icon, icocheck, theme, scratch)
        return 0
    except Failure as failure:
        # What the screen showed, kept beside the scratch folder for whoever reads the failure.
        shot = os.path.join(os.path.dirname(scratch), "viewer_e2e-failure.png")
        subprocess.run(["import", "-window", "root", shot], check=False)
        print(f"FAIL: {failure} (the screen: {shot})")
        return 1
    finally:
        desktop.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
