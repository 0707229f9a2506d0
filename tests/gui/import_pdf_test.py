"""Imports a PDF form as a person would: Ctrl+I in the real designer, the PDF
chosen in the file dialog, 150 DPI and "All pages" chosen in the "Import PDF"
dialog. Both pages become form images that say 150 DPI; the first loads as a
form; a key placed on it is saved into its layout file."""
import os
import struct
import time
import zlib

import atspi
import xsession
from checks import arguments, check, finish
from person import Designer, Person, enter_path, image_origin, main_window, new_config, present, seeded_home

PROGRAM, SHOT = arguments("import-pdf.png")


def two_page_pdf():
    """Two US Letter pages, each with a black box 2 inches from the left and 1
    inch down (2 by 1 inches) and a line of text; written by hand with a correct
    cross-reference table."""
    def stream(data):
        data = zlib.compress(data)
        return b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream"

    content = [b"0 g 144 648 144 72 re f BT /F1 14 Tf 36 492 Td (Page %d: Name of the applicant) Tj ET" % n
               for n in (1, 2)]
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
        stream(content[0]),
        stream(content[1]),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = b"%PDF-1.7\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def png_facts(path):
    """Width, height and the stored resolution in DPI (None without one)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    width, height = struct.unpack(">II", data[16:24])
    dpi = None
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"pHYs":
            x, y, unit = struct.unpack(">IIB", data[at + 8:at + 17])
            if unit == 1 and x == y:
                dpi = round(x * 0.0254)
        at += 12 + length
    return width, height, dpi


def run():
    with seeded_home() as home:
        forms = xsession.forms_folder(home)
        nz = os.path.join(forms, "New Zealand")
        pdf = os.path.join(home, "Downloads", "Permit.pdf")
        os.makedirs(os.path.dirname(pdf))
        with open(pdf, "wb") as f:
            f.write(two_page_pdf())
        with xsession.XServer() as x, Designer(x, home, PROGRAM):
            session(x, forms, nz, pdf)


def session(x, forms, nz, pdf):
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    main = main_window(app)
    if main is None:
        return
    # At the window's design width the controls added after the described
    # ones wait in the toolbar's overflow: its button at the right end shows them.
    mx, my, mw, mh = atspi.rect(main)
    button = present(app, "Import PDF", "push button", timeout=3)
    if button is None or atspi.rect(button)[2] == 0:
        person.click_at(mx + mw - 6, my + 9)
        button = present(app, "Import PDF", "push button", timeout=5)
        shown = button is not None and atspi.rect(button)[2] > 0
        person.click_at(mx + mw - 6, my + 9)  # folded away again
    else:
        shown = True
    check(shown, "the toolbar has \"Import PDF\"")

    # Ctrl+I once the window has the keyboard: a click on the instruction
    # strip, which does nothing else.
    mx, my, mw, mh = atspi.rect(main)
    person.click_at(mx + mw // 2, my + mh - 8)
    person.key("ctrl+i")
    files = present(app, "Import PDF", "dialog", timeout=15)
    check(files is not None, "Ctrl+I opens the file dialog")
    if files is None:
        return
    # The import dialog: its "Import" button tells it from the file dialog.
    importer = enter_path(person, files, pdf, lambda: present(app, "Import", "push button", timeout=0.1) is None,
                          tries=30)
    check(importer, "the \"Import PDF\" dialog opens")
    if not importer:
        return
    dialog = present(app, "Import PDF", "dialog", timeout=5)
    dx, dy, dw, dh = atspi.rect(dialog)
    person.move(dx + dw // 2, dy + 10)
    name = present(dialog, "File name", "text", timeout=5)
    check(name is not None and atspi.text_of(name) == "Permit-p1",
          f"the proposed name is Permit-p1: {atspi.text_of(name) if name else None!r}")

    # 150 DPI from the drop-down list, then "All pages".
    # A combo box is known by the text it shows: 300 DPI, the default.
    person.click(atspi.find(dialog, "300 DPI", "combo box"))
    person.click(atspi.find(app, "150 DPI", "list item", timeout=5))
    person.click(atspi.find(dialog, "All pages", "check box"))
    x.screenshot(x.find_window("^Import PDF$"), SHOT.replace(".png", "-dialog.png"))
    person.click(atspi.find(dialog, "Import", "push button"))
    time.sleep(2)

    for n in (1, 2):
        path = os.path.join(nz, f"Permit-p{n}.png")
        facts = png_facts(path) if os.path.exists(path) else None
        check(facts == (1275, 1650, 150), f"page {n} is written as a 1275 x 1650 image saying 150 DPI: {facts}")

    log = open(os.path.join(forms, "FormDesigner-debug.txt"), "rb").read().decode("cp1252", "replace")
    for n in (1, 2):
        line = f"DEBUG3: ImportPdf: {os.path.join(nz, f'Permit-p{n}.png')}, page {n}, 1275 x 1650 pixels, 150 DPI"
        check(line in log, f"the debug log has page {n}'s line")
    check("DEBUG3: ConfigName=Permit-p1" in log, "the first page is loaded as the form Permit-p1")

    # A key on it, saved under a new custom key: the layout file is the form's.
    ix, iy = image_origin(app)
    person.pick(atspi.find(app, "Surname,Family name of the person", "list item"))
    person.move(ix + 100, iy + 255)
    person.move(ix + 102, iy + 258)
    person.click_at(ix + 102, iy + 258)
    person.move(ix + 500, iy + 400)
    x.screenshot(x.find_window("^Kestrova Form Designer v2.2$"), SHOT)
    person.click(atspi.find(app, "Save Config", "push button"))
    message = present(app, "The Form is not yet available in the Configuration file.", startswith=True)
    check(message is not None, "saving the new form asks for its catalogue key")
    if message is None:
        return
    new_config(person, app)
    cfg = os.path.join(nz, "Permit-p1.cfg")
    layout = open(cfg, "rb").read().decode("cp1252") if os.path.exists(cfg) else None
    check(layout == "Surname,115,252\r\n", f"the imported form's layout holds the placed key: {layout!r}")


if __name__ == "__main__":
    run()
    finish("import_pdf")
