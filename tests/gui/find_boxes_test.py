"""Finds the printed boxes in the real designer with real X input: turns on
Find Boxes, places a key in an outlined box with a click, snaps another with
Ctrl + right click, saves, and checks the layout file's bytes. Keeps a
screenshot of the form with its boxes outlined."""
import os
import time

import atspi
import xsession
from checks import arguments, check, finish, read
from person import Designer, Person, image_origin, main_window, new_zealand, open_image, seeded_home

PROGRAM, SHOT = arguments("found-boxes.png")


def session(x, nz):
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    main_window(app)
    check(open_image(person, app, os.path.join(nz, "Example Form.png")), "the file dialog opens the form")
    time.sleep(1)
    ix, iy = image_origin(app)  # the image area's top-left (toolbar and border above)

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
    with seeded_home() as home:
        nz = new_zealand(home)
        with xsession.XServer() as x, Designer(x, home, PROGRAM):
            session(x, nz)


run()
finish("find boxes")
