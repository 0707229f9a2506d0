"""The test print in the real designer: real X input in a real X server,
controls found by their visible text. Opens the preview of a form, edits one
sample text, loads a CSV file and steps to its second row, exports the PDF and
reads it back with Poppler's tools."""
import os
import subprocess
import time

import atspi
import xsession
from checks import arguments, check, finish
from person import Designer, Person, enter_path, main_window, new_zealand, present, seeded_home

PROGRAM, SHOT = arguments("print-preview.png")


def file_dialog(app, timeout):
    """The open or save dialog showing, if any (the preview is a dialog too)."""
    end = time.time() + timeout
    while True:
        for node in atspi._walk(app, limit=2):
            try:
                if node.getRoleName() == "dialog" and not node.name.startswith("Print Preview") and \
                        node.getState().contains(atspi.pyatspi.STATE_SHOWING):
                    return node
            except Exception:
                continue
        if time.time() > end:
            return None
        time.sleep(0.2)


def type_into_file_dialog(person, app, path):
    """Types a path into the file dialog that is opening and takes it."""
    dialog = file_dialog(app, timeout=15)
    if dialog is None:
        return False
    return enter_path(person, dialog, path, lambda: file_dialog(app, timeout=0.1) is not None)


SAMPLES = ("FullName;LastSeenAt;Clothing;Colour\r\n"
           "Anna Muster;Bus stop, Queen Street;\"Red jacket,\r\nblue jeans\";x\r\n"
           "Bruno Beispiel;Botanic Garden gate;Grey coat and black boots;y\r\n")


def run():
    with seeded_home() as home:
        nz = new_zealand(home)
        with open(os.path.join(nz, "samples.csv"), "w", encoding="utf-8", newline="") as f:
            f.write(SAMPLES)
        with xsession.XServer() as x, Designer(x, home, PROGRAM):
            session(x, nz)


def session(x, nz):
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    main_window(app)
    person.click(atspi.find(app, "Load Image", "push button"))
    check(type_into_file_dialog(person, app, os.path.join(nz, "Missing Person Summary.png")),
          "the file dialog opens the form")
    time.sleep(1)

    # Ctrl+P in the main window opens the preview.
    main = atspi.find(app, "Kestrova Form Designer v2.2", "frame")
    mx, my, mw, mh = atspi.rect(main)
    # Keys reach the window once it has been clicked: the instruction strip.
    strip = atspi.find(app, "CLICK ONCE", "label", startswith=True)
    person.click(strip)
    person.key("ctrl+p")
    title = "Print Preview - Missing Person Summary"
    preview = present(app, title, "dialog", timeout=15)
    check(preview is not None, "Ctrl+P opens the preview titled " + title)
    if preview is None:
        return
    size = present(preview, "Page: 210.0 x 297.0 mm at 150 DPI", "label", startswith=True)
    check(size is not None, "the page is A4 at the 150 DPI default, and says so")
    check(present(preview, "Age in whole years", "table cell") is not None,
          "sample texts are the master list's descriptions")

    # One sample text edited in the table.
    cell = atspi.find(preview, "Height in centimetres", "table cell")
    cx, cy = atspi.centre(cell)
    person.move(cx, cy)
    x.xdotool("click", "--repeat", "2", "1")
    time.sleep(0.5)
    person.key("ctrl+a")
    person.type("183 cm")
    person.key("Return")
    check(present(preview, "183 cm", "table cell", timeout=5) is not None, "the edited text shows in the table")

    # Sample data: row 1, then row 2.
    person.click(atspi.find(preview, "Load Sample Data...", "push button"))
    check(type_into_file_dialog(person, app, os.path.join(nz, "samples.csv")), "the file dialog opens the CSV")
    check(present(preview, "Row 1 of 2", "label", timeout=15) is not None, "row 1 of 2 is shown")
    check(present(preview, "Anna Muster", "table cell", timeout=5) is not None, "row 1's values are the texts")
    check(present(preview, "Column that names no key: Colour", "list item") is not None,
          "the column naming no key is listed")
    check(present(preview, "Key with no column: Age", "list item") is not None,
          "a key without a column is listed")
    person.click(atspi.find(preview, "Next row", "push button"))
    check(present(preview, "Row 2 of 2", "label", timeout=5) is not None, "Next steps to row 2 of 2")
    check(present(preview, "Bruno Beispiel", "table cell", timeout=5) is not None, "row 2's values are the texts")

    # The form image and the outlines, for the look and the PDF.
    person.click(atspi.find(preview, "Data only", "check box"))
    person.click(atspi.find(preview, "Outline boxes", "check box"))
    time.sleep(0.5)
    win = x.find_window("^" + title + "$")
    if win is not None:
        x.screenshot(win, SHOT)

    # Export PDF through the save dialog.
    pdf = os.path.join(nz, "test print.pdf")
    person.click(atspi.find(preview, "Export PDF...", "push button"))
    check(type_into_file_dialog(person, app, pdf), "the save dialog takes the PDF's path")
    end = time.time() + 10
    while not os.path.exists(pdf) and time.time() < end:
        time.sleep(0.2)
    check(os.path.exists(pdf), "the PDF is written")
    if not os.path.exists(pdf):
        return
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    check("Page size:       595 x 842 pts" in info, "the PDF's page is A4: " +
          next((l for l in info.splitlines() if l.startswith("Page size")), "?"))
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    for t in ["Bruno Beispiel", "Botanic Garden gate", "183 cm", "Age in whole years"]:
        check(t in text, f"the PDF holds {t!r} as text")
    check("Anna Muster" not in text, "row 1's texts are not in the PDF")


run()
finish("print preview")
