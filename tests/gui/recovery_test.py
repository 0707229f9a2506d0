"""Nothing lost when the designer is killed: places three keys on a form,
kills the designer with SIGKILL before saving, starts it again (the start-up
offer is declined, which keeps the changes), loads the form, answers Yes to
the restore question, saves, and checks the layout file's bytes."""
import glob
import os
import signal
import subprocess
import sys
import time

import atspi
import xsession

PROGRAM = sys.argv[1]
SHOT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.getcwd(), "recovered-form.png")

# Working the window as a person would (as in e2e_test.py).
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


EXPECTED = b"Surname,115,252\r\nPhone,313,352\r\nAge,513,452\r\n"


def place_three(x, app):
    main = atspi.find(app, "Kestrova Form Designer v2.2", "frame")
    mx, my, mw, mh = atspi.rect(main)
    ix, iy = mx + 2, my + 21  # the image area below the toolbar
    person = Person(x)
    for item, (px, py) in [("Surname,Family name of the person", (102, 258)),
                           ("Phone,Home or mobile number", (300, 358)),
                           ("Age,Age in whole years", (500, 458))]:
        person.pick(atspi.find(app, item, "list item"))
        person.move(ix + px - 2, iy + py - 2)
        person.click_at(ix + px, iy + py)


def question(app, start):
    node = present(app, start, startswith=True, timeout=15)
    return atspi.text_of(node).replace("\r\n", "\n") if node else ""


def run():
    home = xsession.seeded_profile()
    forms = xsession.forms_folder(home)
    nz = os.path.join(forms, "New Zealand")
    layout = os.path.join(nz, "Example Form.cfg")
    state = os.path.join(home, ".local", "state")
    recovery = os.path.join(state, "kestrova-form-designer", "recovery")
    try:
        with xsession.XServer() as x:
            env = x.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_STATE_HOME=state,
                        **xsession.profile_env(home))
            bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
            time.sleep(1)
            procs = []
            try:
                # 1. Three keys placed, then the designer is killed.
                procs.append(subprocess.Popen([PROGRAM], env=env))
                app = atspi.application("Kestrova Form Designer")
                check(present(app, "Kestrova Form Designer v2.2", "frame", timeout=30) is not None,
                      "the main window shows")
                person = Person(x)
                check(open_image(person, app, os.path.join(nz, "Example Form.png")), "the form is loaded")
                time.sleep(1)
                place_three(x, app)
                time.sleep(1.5)  # the journal writes within a second of a change
                files = glob.glob(os.path.join(recovery, "*.kfdrecovery"))
                check(len(files) == 1, f"one recovery file is kept: {files}")
                check(os.stat(recovery).st_mode & 0o777 == 0o700, "its folder is the user's alone")
                procs[0].send_signal(signal.SIGKILL)
                procs[0].wait(timeout=10)
                check(not os.path.exists(layout), "nothing was saved before the kill")

                # 2. Started again: the start-up offer, declined.
                procs.append(subprocess.Popen([PROGRAM], env=env))
                app = atspi.application("Kestrova Form Designer")
                text = question(app, "The designer ended before the changes to")
                check(text == "The designer ended before the changes to Example Form were saved. "
                              "Open it and restore 3 unsaved changes?", f"the start-up offer: {text!r}")
                person = Person(x)
                no = present(app, "No", "push button", timeout=5)
                check(no is not None, "it can be declined")
                if no is not None:
                    person.click(no)
                time.sleep(0.5)
                check(len(glob.glob(os.path.join(recovery, "*.kfdrecovery"))) == 1,
                      "No keeps the changes for the next load")

                # 3. The form loaded: restored with Yes, then saved.
                check(open_image(person, app, os.path.join(nz, "Example Form.png")), "the form is loaded again")
                text = question(app, "The designer ended before the changes to")
                check(text == "The designer ended before the changes to Example Form were saved. "
                              "Restore 3 unsaved changes?", f"the load offer: {text!r}")
                yes = present(app, "Yes", "push button", timeout=5)
                check(yes is not None, "it can be answered Yes")
                if yes is not None:
                    person.click(yes)
                time.sleep(0.5)
                check(not os.path.exists(layout), "restoring writes nothing to the layout file")
                main = atspi.find(app, "Kestrova Form Designer v2.2", "frame")
                person.move(10, 10)
                x.screenshot(x.find_window("Kestrova Form Designer"), SHOT)
                person.click(atspi.find(app, "Save Config", "push button"))
                time.sleep(1)
                data = open(layout, "rb").read() if os.path.exists(layout) else b""
                check(data == EXPECTED, f"the saved layout holds the three keys: {data!r}")
                check(not glob.glob(os.path.join(recovery, "*.kfdrecovery")), "saving removes the recovery file")
                check(main is not None, "the window is still there")
            finally:
                for p in procs:
                    if p.poll() is None:
                        p.kill()
                        p.wait()
                os.killpg(bus.pid, signal.SIGKILL)
                bus.wait()
    finally:
        xsession.remove(home)


run()
print("recovery: %d failed" % len(failures))
sys.exit(1 if failures else 0)
