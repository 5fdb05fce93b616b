"""The reopened game shows the part of the map the saved one was left on:
reopened.png (check.txt) matches saved.png (save_reopen.txt) in place, and
not after a shift as large as the map drag of save_reopen.txt (which tells a
view put back from one left where the new game starts). The PNG reader and
the comparison are map_drag.check.py's."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
# map_drag.check.py compares its own pictures when run; only its functions
# are wanted here.
source = open(os.path.join(here, "map_drag.check.py")).read().split("\nfolder = sys.argv[1]")[0]
png = {}
exec(compile(source, "map_drag.check.py", "exec"), png)

folder = sys.argv[1]
saved = png["read_png"](folder + "/saved.png")
reopened = png["read_png"](folder + "/reopened.png")
same = png["share_equal"](saved, reopened, 0, 0)
shifted = png["share_equal"](saved, reopened, png["SHIFT_X"], png["SHIFT_Y"])
print("reopened.png matches saved.png in place at %.1f%%, shifted by the drag at %.1f%%"
      % (100 * same, 100 * shifted))
sys.exit(0 if same >= 0.9 and shifted < 0.5 else 1)
