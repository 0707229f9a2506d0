"""Nothing lost when the designer is killed: places three keys on a form,
kills the designer with SIGKILL before saving, starts it again (the start-up
offer is declined, which keeps the changes), loads the form, answers Yes to
the restore question, saves, and checks the layout file's bytes."""
import glob
import os
import signal
import time

import atspi
import xsession
from checks import arguments, check, finish
from person import Designer, Person, image_origin, main_window, new_zealand, open_image, present, seeded_home

PROGRAM, SHOT = arguments("recovered-form.png")

EXPECTED = b"Surname,115,252\r\nPhone,313,352\r\nAge,513,452\r\n"


def place_three(x, app):
    ix, iy = image_origin(app)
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
    with seeded_home() as home:
        nz = new_zealand(home)
        layout = os.path.join(nz, "Example Form.cfg")
        state = os.path.join(home, ".local", "state")
        recovery = os.path.join(state, "kestrova-form-designer", "recovery")
        with xsession.XServer() as x, Designer(x, home, PROGRAM, start=False, XDG_STATE_HOME=state) as designer:
            procs = designer.procs
            # 1. Three keys placed, then the designer is killed.
            designer.start()
            app = atspi.application("Kestrova Form Designer")
            main_window(app)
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
            designer.start()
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


run()
finish("recovery")
