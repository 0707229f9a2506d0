"""Works the real designer as a person would: real X input (xdotool) at the
rectangles the accessibility bus gives for the controls' visible texts, and the
designer itself started on a seeded profile with an accessibility bus of its
own."""
import contextlib
import os
import signal
import subprocess
import time

import atspi
import xsession
from checks import check

TITLE = "Kestrova Form Designer v2.2"


class Person:
    def __init__(self, x):
        self.x = x
        self.at = None

    def move(self, px, py):
        self.at = (px, py)
        self.x.xdotool("mousemove", "--sync", str(px), str(py))
        time.sleep(0.05)

    def click_at(self, px, py, button=1):
        self.move(px, py)
        self.x.xdotool("click", str(button))
        time.sleep(0.3)

    def click(self, node, button=1):
        self.click_at(*atspi.centre(node), button=button)

    def pick(self, row):
        # A row is as wide as the list's scroll extent, wider than the list:
        # click on its text near the left edge, which is always in view.
        rx, ry, rw, rh = atspi.rect(row)
        self.click_at(rx + min(rw // 2, 60), ry + rh // 2)

    def drag(self, x0, y0, x1, y1, button, shot_during=None):
        self.move(x0, y0)
        self.x.xdotool("mousedown", str(button))
        steps = 8
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        if shot_during:  # the whole screen: the overlay is a window of its own
            time.sleep(0.3)
            self.x.screenshot("root", shot_during)
        self.x.xdotool("mouseup", str(button))
        time.sleep(0.3)

    def type(self, text):
        self.x.xdotool("type", "--delay", "20", text)

    def key(self, *keys):
        self.x.xdotool("key", *keys)
        time.sleep(0.2)


def present(root, name=None, role=None, timeout=10.0, startswith=False):
    """The element, or None when it does not show within the timeout."""
    try:
        return atspi.find(root, name, role, timeout=timeout, startswith=startswith)
    except RuntimeError:
        return None


def main_window(app):
    """The main window once it shows (None, and a failed check, when it does not)."""
    main = present(app, TITLE, "frame", timeout=30)
    check(main is not None, "the main window shows")
    return main


def image_origin(app):
    """The screen point of the form image's top-left pixel at 100 %: 2 pixels
    right of the main window's left edge and 21 below its top (toolbar and
    border)."""
    mx, my, mw, mh = atspi.rect(atspi.find(app, TITLE, "frame"))
    return mx + 2, my + 21


def enter_path(person, dialog, path, still_open, tries=20):
    """Types a path into the file dialog and presses Return until
    still_open() says it has gone; False when it never does."""
    # Without a window manager the keyboard follows the pointer.
    dx, dy, dw, dh = atspi.rect(dialog)
    person.move(dx + dw // 2, dy + 10)
    time.sleep(0.3)
    person.type(path)
    time.sleep(0.5)
    person.key("Return")
    for _ in range(tries):  # the name field's completer may take the first Return
        time.sleep(0.3)
        if not still_open():
            return True
        person.key("Return")
    return False


def open_image(person, app, path):
    person.click(atspi.find(app, "Load Image", "push button"))
    dialog = atspi.find(app, role="dialog", timeout=15)
    return enter_path(person, dialog, path, lambda: present(app, role="dialog", timeout=0.1) is not None)


def new_config(person, app):
    """Past the message that the form is not in the catalogue: a new entry."""
    person.click(atspi.find(app, "OK", "push button"))
    select = atspi.find(app, "Select Config", "dialog", timeout=10)
    person.click(atspi.find(select, "New Config", "push button"))
    time.sleep(0.5)


@contextlib.contextmanager
def seeded_home():
    """A temporary home with the demo profile, removed afterwards."""
    home = xsession.seeded_profile()
    try:
        yield home
    finally:
        xsession.remove(home)


def new_zealand(home):
    """The folder of the demo profile's New Zealand forms."""
    return os.path.join(xsession.forms_folder(home), "New Zealand")


class Designer:
    """An accessibility bus and the designer (unless start is False) in the X
    server x, on the profile in home; on leaving, every designer started and
    the bus are ended."""

    def __init__(self, x, home, program, start=True, **extra_env):
        self.program = program
        self.started = start
        self.env = x.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **extra_env, **xsession.profile_env(home))
        self.procs = []
        self.bus = None

    def __enter__(self):
        # Its own process group, so that the bus daemon it starts goes with
        # it and no daemon keeps the test's output open after the run.
        self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
        time.sleep(1)
        try:
            if self.started:
                self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start(self):
        """Starts one more designer; its process is kept in procs."""
        proc = subprocess.Popen([self.program], env=self.env)
        self.procs.append(proc)
        return proc

    def __exit__(self, *exc):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        os.killpg(self.bus.pid, signal.SIGKILL)
        self.bus.wait()
