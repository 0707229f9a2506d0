"""Edits a demo form in the real designer with real keys and pointer: every
shortcut pressed where a user's last click leaves the focus (the field list,
the picture, the filter box), zoom, selection, nudging, resizing, deleting
and undoing, each checked in the bytes saved."""
import os
import signal
import subprocess
import sys
import time

import atspi
import xsession

PROGRAM = sys.argv[1]
SHOT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.getcwd(), "zoomed-out-form.png")
# The person's helpers, as the editing test has them.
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
        self.at = (px, py)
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




def saved(person, cfg, app=None):
    """Saves (with Ctrl+S, or the button when app is given; a click there
    leaves the focus where it was) and returns the layout file's lines."""
    if app is None:
        person.key("ctrl+s")
    else:
        back = person.at
        person.click(atspi.find(app, "Save Config", "push button"))
        person.move(*back)
    time.sleep(0.6)
    if not os.path.exists(cfg):
        return None
    return read(cfg).decode("cp1252").split("\r\n")[:-1]


def session(x, nz):
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    check(open_image(person, app, os.path.join(nz, "Example Form.png")), "the form opens")
    time.sleep(1)
    main = atspi.find(app, "Kestrova Form Designer v2.2", "frame")
    mx, my, mw, mh = atspi.rect(main)
    ix, iy = mx + 2, my + 21  # the image area's inside
    cfg = os.path.join(nz, "Example Form.cfg")

    # Two placements and a box, at 100 %.
    person.pick(atspi.find(app, "Surname,Family name of the person", "list item"))
    person.click_at(ix + 100, iy + 255)
    person.pick(atspi.find(app, "Phone,Home or mobile number", "list item"))
    person.click_at(ix + 100, iy + 400)
    person.pick(atspi.find(app, "Address,Street, suburb and city on several lines", "list item"))
    person.drag(ix + 100, iy + 150, ix + 300, iy + 200, 3)
    placed = ["Surname,113,249", "Phone,113,394", "Address,113,144,187,56"]
    check(saved(person, cfg, app) == placed, "the three placements are saved")

    # Undo and redo from the keyboard wherever the last click left the focus.
    # The filter box: right of its "Filter>" label.
    lx, ly, lw, lh = atspi.rect(atspi.find(app, "Filter>", "label"))

    filter_at = (lx + lw + 40, ly + lh // 2)
    places = [
        ("the picture", lambda: person.click_at(ix + 450, iy + 60)),
        ("the filter box", lambda: person.click_at(*filter_at)),
        ("the field list", lambda: (person.pick(atspi.find(app, "Email", "list item")),
                                    person.key("Escape"))),
    ]
    for where, click in places:
        click()
        person.move(ix + 450, iy + 60)  # the keyboard follows the pointer
        person.key("ctrl+z")
        person.key("ctrl+z")
        check(saved(person, cfg, app) == placed[:1], f"Ctrl+Z twice after a click on {where}")
        person.key("ctrl+shift+z")
        check(saved(person, cfg, app) == placed[:2], f"Ctrl+Shift+Z after a click on {where}")
        person.key("ctrl+y")
        check(saved(person, cfg, app) == placed, f"Ctrl+Y after a click on {where}")

    # Ctrl+F into the filter, Enter chooses the first key listed, Escape drops it.
    person.key("ctrl+f")
    person.type("email")
    person.key("Return")
    person.click_at(ix + 300, iy + 350)
    lines = saved(person, cfg)
    check(lines == placed + ["Email,313,344"], f"Ctrl+F, typing and Enter choose the key: {lines}")
    person.key("ctrl+z")
    person.click_at(*filter_at)
    person.key("ctrl+a", "BackSpace")
    person.move(ix + 450, iy + 60)

    # At 50 %: a click on the picture selects, arrows nudge, a handle resizes.
    person.click_at(ix + 450, iy + 60)
    person.key("ctrl+minus")
    zoom = present(app, "50 %", timeout=3)
    check(zoom is not None, "Ctrl+- zooms to 50 %")
    person.click_at(ix + 113 // 2 + 2, iy + 249 // 2 + 3)  # on Surname's text
    person.key("Right", "Right", "shift+Down")
    lines = saved(person, cfg)
    check(lines == ["Surname,115,259"] + placed[1:], f"the arrows nudge the selection in place: {lines}")
    person.key("ctrl+z")
    check(saved(person, cfg) == placed, "one Ctrl+Z takes back the whole run of nudges")
    # The box's outline runs from (113, 144) to (312, 193): its top edge, then
    # its bottom-right handle, 20 screen pixels = 40 image pixels further.
    person.click_at(ix + 200 // 2, iy + 144 // 2)
    cx, cy = ix + 312 // 2, iy + 193 // 2
    person.drag(cx, cy, cx + 20, cy + 20, 1)
    lines = saved(person, cfg)
    check(lines == placed[:2] + ["Address,113,144,227,96"], f"the handle resizes the box: {lines}")
    # Delete takes the selected placement away; Ctrl+Z brings it back.
    person.click_at(ix + 113 // 2 + 2, iy + 394 // 2 + 3)  # on Phone's text
    person.key("Delete")
    lines = saved(person, cfg)
    check(lines == ["Surname,113,249", "Address,113,144,227,96"], f"Delete removes the line: {lines}")
    person.key("ctrl+z")
    lines = saved(person, cfg)
    check(lines == placed[:2] + ["Address,113,144,227,96"], f"Ctrl+Z brings it back in place: {lines}")

    # The whole form zoomed out with the box selected and the placements list.
    person.click(atspi.find(app, "Placements", "check box") or atspi.find(app, "Placements"))
    person.move(ix + 450, iy + 60)
    person.key("ctrl+9")
    time.sleep(0.5)
    # The zoom box shows the zoom the whole page fits at; a click on the
    # box's top edge there selects it.
    zoom = None
    for node in atspi._walk(app):
        try:
            t = atspi.text_of(node)
        except Exception:
            continue
        if t and t.endswith(" %") and t[:-2].replace(".", "").isdigit():
            zoom = float(t[:-2]) / 100
            break
    check(zoom is not None and zoom < 0.7, f"Ctrl+9 shows the whole page: {zoom}")
    if zoom:
        person.click_at(ix + int(200 * zoom), iy + int(144 * zoom) + 1)
        person.move(ix + int(700 * zoom), iy + int(1500 * zoom))
    time.sleep(0.5)
    x.screenshot(x.find_window("Kestrova Form Designer"), SHOT)
    person.key("ctrl+0")
    person.key("F1")
    check(present(app, "Kestrova Help", timeout=10) is not None, "F1 opens the help")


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
print("editing keys: %d failed" % len(failures))
sys.exit(1 if failures else 0)
