"""Finds the printed boxes in the real designer with real X input: turns on
Find Boxes, places a key in an outlined box with a click, snaps another with
Ctrl + right click, saves, and checks the layout file's bytes. Keeps a
screenshot of the form with its boxes outlined."""
import os
import signal
import subprocess
import sys
import time

import atspi
import xsession

PROGRAM = sys.argv[1]
SHOT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.getcwd(), "found-boxes.png")
# The helpers below are those of e2e_test.py (which runs when imported).
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Person:
    def __init__(self, x):
        self.x = x

    def move(self, px, py):
        self.x.xdotool("mousemove", "--sync", str(px), str(py))
        time.sleep(0.05)

    def click(self, node, button=1):
        px, py = atspi.centre(node)
        self.move(px, py)
        self.x.xdotool("click", str(button))
        time.sleep(0.3)

    def pick(self, row):
        # A row is as wide as the list's scroll extent, wider than the list:
        # click on its text near the left edge, which is always in view.
        rx, ry, rw, rh = atspi.rect(row)
        self.click_at(rx + min(rw // 2, 60), ry + rh // 2)

    def click_at(self, px, py, button=1):
        self.move(px, py)
        self.x.xdotool("click", str(button))
        time.sleep(0.3)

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


def open_image(person, app, path):
    person.click(atspi.find(app, "Load Image", "push button"))
    dialog = atspi.find(app, role="dialog", timeout=15)
    # Without a window manager the keyboard follows the pointer.
    dx, dy, dw, dh = atspi.rect(dialog)
    person.move(dx + dw // 2, dy + 10)
    time.sleep(0.3)
    person.type(path)
    time.sleep(0.5)
    person.key("Return")
    for _ in range(20):  # the name field's completer may take the first Return
        time.sleep(0.3)
        try:
            atspi.find(app, role="dialog", timeout=0.1)
        except RuntimeError:
            return True
        person.key("Return")
    return False




def session(x, nz):
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    check(present(app, "Kestrova Form Designer v2.2", "frame", timeout=30) is not None, "the main window shows")
    check(open_image(person, app, os.path.join(nz, "Example Form.png")), "the file dialog opens the form")
    time.sleep(1)
    main = atspi.find(app, "Kestrova Form Designer v2.2", "frame")
    mx, my, mw, mh = atspi.rect(main)
    ix, iy = mx + 2, my + 21  # the image area's top-left (toolbar and border above)

    person.click(atspi.find(app, "Find Boxes"))
    time.sleep(1.5)  # the boxes are found off the user-interface thread
    person.move(ix + 500, iy + 1300)
    x.screenshot(x.find_window("Kestrova Form Designer"), SHOT)

    # A click in the Surname box: the key fits the box. Its inside runs from
    # (91, 261) to (609, 309); the outline (X, Y) to (X + W + 13, Y + H - 6),
    # second corner exclusive, lies on those pixels.
    person.pick(atspi.find(app, "Surname,Family name of the person", "list item"))
    person.move(ix + 300, iy + 280)
    person.click_at(ix + 302, iy + 283)
    # Ctrl + right click in the Given names box (641, 261) to (1149, 309).
    person.pick(atspi.find(app, "GivenNames,All given names", "list item"))
    person.move(ix + 800, iy + 280)
    x.xdotool("keydown", "ctrl")
    person.click_at(ix + 802, iy + 283, button=3)
    x.xdotool("keyup", "ctrl")

    person.click(atspi.find(app, "Save Config", "push button"))
    time.sleep(0.5)
    cfg = os.path.join(nz, "Example Form.cfg")
    check(os.path.exists(cfg), "the layout file is written")
    if os.path.exists(cfg):
        data = read(cfg)
        check(data == b"Surname,91,261,506,55\r\nGivenNames,641,261,496,55\r\n",
              f"the layout file holds both keys fitted to their boxes: {data!r}")


def run():
    home = xsession.seeded_profile()
    nz = os.path.join(xsession.forms_folder(home), "New Zealand")
    try:
        with xsession.XServer() as x:
            env = x.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **xsession.profile_env(home))
            bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
            time.sleep(1)
            proc = subprocess.Popen([PROGRAM], env=env)
            try:
                session(x, nz)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
                os.killpg(bus.pid, signal.SIGKILL)
                bus.wait()
    finally:
        xsession.remove(home)


run()
print("find boxes: %d failed" % len(failures))
sys.exit(1 if failures else 0)
