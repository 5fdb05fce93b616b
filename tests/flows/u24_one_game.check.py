"""One game through the windows: the game saved through the file dialog
("u24 line.kvd") and the same game saved again after it was opened through
the dialog (reopened.kvd) each hold the train in slot 10 on the track, the
one loan of 200,000,000, the one marked day and the company's typed name."""
import sys

from savedgame import FREE_SLOT, calendar_marks, company_name, loans, train_slot

SLOT = 10
LOAN = 200000000
MARK = (2005, 7, 19, 0)
COMPANY = "Hokubu Rail"

ok = True
for name in ("u24 line.kvd", "reopened.kvd"):
    path = sys.argv[1] + "/" + name
    type_code, on_track = train_slot(path, SLOT)
    records = loans(path)
    marks = calendar_marks(path)
    company = company_name(path)
    print("%s: slot %d type code %d, on the track %d; payment records %s; marks %s; company %r"
          % (name, SLOT, type_code, on_track, records, marks, company))
    ok = ok and type_code != FREE_SLOT and on_track == 1 and records == [LOAN] and marks == [MARK]
    ok = ok and company == COMPANY
sys.exit(0 if ok else 1)
