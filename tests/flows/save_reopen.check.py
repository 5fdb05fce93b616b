"""The speed knob's drag reached the knob: the saved game out.kvd holds the
setting the drag left (section 2's speed setting, control 179's x), 40
pixels right of the new game's 10."""
import struct
import sys

from savedgame import CLOCK_SECTION, read_section

CLOCK_SECTION_SIZE = 1432
SPEED_SETTING_OFFSET = 348
START_SETTING = 10
DRAG_PIXELS = 40

folder = sys.argv[1]
clock = read_section(folder + "/out.kvd", CLOCK_SECTION)
if len(clock) != CLOCK_SECTION_SIZE:
    print("out.kvd: section 2 has %d bytes" % len(clock))
    sys.exit(1)
setting = struct.unpack_from("<i", clock, SPEED_SETTING_OFFSET)[0]
print("out.kvd holds speed setting %d (the new game's %d dragged %d pixels right)"
      % (setting, START_SETTING, DRAG_PIXELS))
sys.exit(0 if setting == START_SETTING + DRAG_PIXELS else 1)
