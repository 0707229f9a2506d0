"""Edits a demo form in the real designer with real keys and pointer: every
shortcut pressed where a user's last click leaves the focus (the field list,
the picture, the filter box), zoom, selection, nudging, resizing, deleting
and undoing, each checked in the bytes saved."""
import os
import time

import atspi
import xsession
from checks import arguments, check, finish, read
from person import Designer, Person, image_origin, new_zealand, open_image, present, seeded_home

PROGRAM, SHOT = arguments("zoomed-out-form.png")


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
    ix, iy = image_origin(app)  # the image area's inside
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
    with seeded_home() as home:
        nz = new_zealand(home)
        with xsession.XServer() as x, Designer(x, home, PROGRAM):
            session(x, nz)


run()
finish("editing keys")
