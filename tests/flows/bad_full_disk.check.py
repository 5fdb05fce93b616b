"""A full disk on save: the log holds two messages, the question whether to
save the running game before opening quit.kvd (answered No) and the save's
error with the exclamation icon; quit.kvd is byte for byte the file bad_quit_save left, and
the failed write left nothing else beside it."""
import os
import sys

folder = sys.argv[1]
original = os.path.join(folder, "..", "..", "..", "bad_quit_save", "run1", "game", "quit.kvd")
with open(folder + "/../log.txt", encoding="utf-8", errors="replace") as f:
    log = f.read().splitlines()
ok = True
boxes = [line for line in log if "[msgbox]" in line]
print("message boxes: %d" % len(boxes))
ok = ok and len(boxes) == 2 and "buttons Yes/No/Cancel, icon none, answer No" in boxes[0]
ok = ok and "buttons OK, icon exclamation, answer OK" in boxes[1]
with open(folder + "/quit.kvd", "rb") as f:
    kept = f.read()
with open(original, "rb") as f:
    saved = f.read()
print("quit.kvd: %d bytes, bad_quit_save's %d; the same: %s" % (len(kept), len(saved), kept == saved))
ok = ok and kept == saved
# The program's files are the install tree's executables, linked (or
# copied) into the run's folder; the run writes its settings beside them. A
# file the failed write left would be one more.
def written_here(name):
    path = os.path.join(folder, name)
    return os.path.isfile(path) and not os.path.islink(path) and not os.access(path, os.X_OK)


others = sorted(name for name in os.listdir(folder) if name not in ("quit.kvd", "Kelvoria.ini") and written_here(name))
print("other files beside it: %s" % others)
ok = ok and not others
sys.exit(0 if ok else 1)
