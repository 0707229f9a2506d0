"""Runs the real designer once in German, as a German user of the companion
would: the toolbar and the instruction strip from the German catalogue, and
the Yes/No buttons of a question (Qt's own texts) in German too. Saves a
screenshot of the main window with the question open."""
import os
import re
import subprocess
import time

import atspi
import xsession
from checks import arguments, check, finish
from person import Designer, Person, present, seeded_home

PROGRAM, SHOT = arguments("german-designer.png")


def set_language(home, code):
    ini = os.path.join(home, ".config", "Kestrova", "Kestrova.ini")
    with open(ini, "rb") as f:
        text = f.read().decode("utf-8")
    text = re.sub(r"(?m)^Language=.*$", "Language=" + code, text)
    with open(ini, "wb") as f:
        f.write(text.encode("utf-8"))


def session(x, home):
    app = atspi.application("Kestrova Form Designer")
    person = Person(x)
    main = atspi.find(app, "Kestrova Form Designer v2.2", "frame", timeout=30)
    check(main is not None, "the main window shows")
    for name in ["Bild laden", "Rückgängig", "Konfiguration leeren", "Konfiguration bearbeiten", "Land", "Hilfe"]:
        check(present(app, name, "push button", timeout=5) is not None, f"the toolbar shows {name!r}")
    check(present(app, "Load Image", "push button", timeout=0.5) is None, "no English toolbar name is left")
    strip = present(app, "EINMAL auf einen Eintrag", startswith=True, timeout=5)
    check(strip is not None, "the instruction strip is German")

    # A question: its Yes and No are Qt's own texts, from the catalogue.
    person.click(atspi.find(app, "Konfiguration leeren", "push button"))
    yes = present(app, "Ja", "push button", timeout=10)
    no = present(app, "Nein", "push button", timeout=2)
    check(yes is not None and no is not None, "the question offers Ja and Nein")
    check(present(app, "Yes", "push button", timeout=0.5) is None, "no English Yes is left")
    # The screen around the main window: the box is a window of its own on top.
    mx, my, mw, mh = atspi.rect(main)
    subprocess.run(["import", "-window", "root", "-crop", f"{mw}x{mh}+{mx}+{my}", "+repage", SHOT],
                   env=x.env(), check=True)
    if no is not None:
        person.click(no)
        time.sleep(0.5)
        check(present(app, "Nein", "push button", timeout=0.5) is None, "Nein answers the question")

    log = os.path.join(xsession.forms_folder(home), "FormDesigner-debug.txt")
    with open(log, "rb") as f:
        lines = f.read().decode("utf-8").split("\r\n")
    at = lines.index("DEBUG4: Using language de") if "DEBUG4: Using language de" in lines else -1
    check(at >= 0 and lines[at + 1] == "DEBUG3: Loading language: German",
          "the log names the language, then its English name")
    check(not any(line.startswith("ERROR: ") for line in lines), "nothing is logged as an error")


def run():
    with seeded_home() as home:
        set_language(home, "de")
        with xsession.XServer() as x, Designer(x, home, PROGRAM):
            session(x, home)


run()
finish("german")
