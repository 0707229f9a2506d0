"""Works the real designer as a person would: real X input in a real X server,
controls found by their visible text. Loads a known form, places one key by a
click and one as a box, saves; then saves an unknown image under a new custom
key through the selection dialog."""
import os
import shutil
import subprocess
import time

import atspi
import xsession
from checks import arguments, check, finish, read
from person import Designer, Person, image_origin, main_window, new_config, open_image, present, seeded_home

PROGRAM, SHOT = arguments("laid-out-form.png")


def run():
    with seeded_home() as home:
        forms = xsession.forms_folder(home)
        nz = os.path.join(forms, "New Zealand")
        shutil.copy(os.path.join(nz, "Example Form.png"), os.path.join(nz, "My Scan.png"))
        with xsession.XServer() as x, Designer(x, home, PROGRAM) as designer:
            session(x, home, forms, nz)
            closing(x, designer)


def session(x, home, forms, nz):
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    main_window(app)

    # 1. A form the catalogue knows.
    check(open_image(person, app, os.path.join(nz, "Example Form.png")), "the file dialog opens the form")
    time.sleep(1)
    ix, iy = image_origin(app)

    person.pick(atspi.find(app, "Surname,Family name of the person", "list item"))
    person.move(ix + 100, iy + 255)
    person.move(ix + 102, iy + 258)
    person.click_at(ix + 102, iy + 258)
    person.pick(atspi.find(app, "Notes,Free notes", "list item"))
    person.drag(ix + 100, iy + 645, ix + 700, iy + 900, 3, shot_during=SHOT.replace(".png", "-box-drag.png"))
    person.move(ix + 400, iy + 400)
    x.screenshot(x.find_window("Kestrova Form Designer"), SHOT)

    person.click(atspi.find(app, "Save Config", "push button"))
    time.sleep(0.5)
    cfg = os.path.join(nz, "Example Form.cfg")
    check(os.path.exists(cfg), "the layout file is written")
    if os.path.exists(cfg):
        lines = read(cfg).decode("cp1252").split("\r\n")
        check(lines == ["Surname,115,252", "Notes,113,639,587,261", ""],
              f"the layout file holds the click and the box: {lines}")
    # The notice draws its text as a picture: its close button is what shows.
    check(present(app, "X", "push button", timeout=3) is not None, "the notice appears")
    custom = read(os.path.join(forms, "CustomFormAliases.ini")).decode("cp1252")
    check("ExampleForm=Example Form" in custom, "the user's catalogue holds the form's line")

    # 2. An image the catalogue does not know: saved under a new custom key.
    check(open_image(person, app, os.path.join(nz, "My Scan.png")), "the file dialog opens the unknown image")
    time.sleep(1)
    # The key comes from the keyboard: the row above it clicked, then Down.
    person.pick(atspi.find(app, "Address,Street, suburb and city on several lines", "list item"))
    person.key("Down")
    person.click_at(ix + 650, iy + 358)
    person.click(atspi.find(app, "Save Config", "push button"))
    message = present(app, "The Form is not yet available in the Configuration file.", startswith=True)
    lines = atspi.text_of(message).replace("\r\n", "\n").split("\n") if message else []
    check(lines == ["The Form is not yet available in the Configuration file.",
                    "Please select which Kestrova Form this from the list,",
                    "or make a NEW entry for this Form."],
          f"the three-line message appears: {lines}")
    new_config(person, app)
    custom = read(os.path.join(forms, "CustomFormAliases.ini")).decode("cp1252")
    check("CustomForm-0=My Scan" in custom, "the unknown image is saved under CustomForm-0")
    layout = read(os.path.join(nz, "My Scan.cfg")).decode("cp1252")
    check(layout == "Phone,663,352\r\n", f"its layout file holds the key chosen by the keyboard: {layout!r}")


def closing(x, designer):
    """Closing the main window ends the program with the debug and help
    windows open; a new start then runs."""
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    procs = designer.procs
    person.click(atspi.find(app, "Debug", "push button"))
    person.click(atspi.find(app, "Help", "push button"))
    check(x.find_window("^DebugForm$", timeout=10) is not None, "the debug window is open")
    # Lines logged while it was hidden show once it opens.
    try:
        memo = atspi.find(atspi.find(app, "DebugForm"), None, "text")
        shown = atspi.text_of(memo)
    except RuntimeError as e:
        shown = str(e)
    check("DEBUG3: Master file loaded" in shown, f"the debug window shows the start-up's log lines: {shown[:200]!r}")
    check(x.find_window("^Kestrova Help$", timeout=10) is not None, "the help window is open")
    win = x.find_window("^Kestrova Form Designer v2.2$")
    check(win is not None, "the main window is found to close")
    if win is None:
        return
    x.close_window(win)
    try:
        procs[0].wait(timeout=15)
        check(procs[0].returncode == 0, f"closing the main window ends the program (exit {procs[0].returncode})")
    except subprocess.TimeoutExpired:
        check(False, "closing the main window ends the program (it still runs)")
        return
    designer.start()
    again = x.find_window("^Kestrova Form Designer v2.2$", timeout=30)
    check(again is not None and procs[1].poll() is None, "a new start shows its main window")
    if again is not None:
        x.close_window(again)
        try:
            procs[1].wait(timeout=15)
        except subprocess.TimeoutExpired:
            pass
        check(procs[1].returncode == 0, "which closes as well")


run()
finish("e2e")
