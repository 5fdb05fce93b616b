"""The train bought and placed and the loan taken: the saved game out.kvd
holds a train in slot 10 that stands on the track (section 12's type code and
on-track bytes) and one payment record of 200,000,000 (section 6)."""
import sys

from savedgame import FREE_SLOT, loans, train_slot

SLOT = 10
LOAN = 200000000

path = sys.argv[1] + "/out.kvd"
type_code, on_track = train_slot(path, SLOT)
records = loans(path)
print("out.kvd: slot %d type code %d, on the track %d; payment records %s" % (SLOT, type_code, on_track, records))
ok = type_code != FREE_SLOT and on_track == 1 and records == [LOAN]
sys.exit(0 if ok else 1)
