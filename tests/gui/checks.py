"""What every real-window test keeps: its arguments, the checks it has made
and the closing summary. No accessibility bindings here, so that a test run by
any interpreter can use it."""
import os
import sys

failures = []


def arguments(shot_name):
    """The program to start, and where its screenshot goes (the working folder
    unless given)."""
    program = sys.argv[1]
    shot = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.getcwd(), shot_name)
    return program, shot


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def finish(name=None):
    """Ends the run: failed when any check failed."""
    if name is not None:
        print("%s: %d failed" % (name, len(failures)))
    sys.exit(1 if failures else 0)
