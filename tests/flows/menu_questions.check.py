"""The game menu's rows clicked with the pointer: each click gave its command
once and asked once. The save row's file dialog came up once (cancelled); the
close row asked whether to save first once, answered Cancel; the new-game row
asked once, answered No. A question raised while the clicked button was still
down was once asked again on every frame drawn after it."""
import sys

# Each row's command and the answer its one question got (None: the row
# brings the file dialog, which the log names instead of a question).
ROWS = ((733, None), (732, "answer Cancel (2)"), (730, "answer No (7)"))

folder = sys.argv[1]
with open(folder + "/../log.txt", encoding="utf-8", errors="replace") as f:
    lines = f.read().splitlines()
ok = True
for command, _ in ROWS:
    count = sum(1 for line in lines if line.endswith("[ui]: command %d" % command))
    print("command %d: given %d times" % (command, count))
    ok = ok and count == 1
dialogs = [line for line in lines if "[filedialog]" in line]
print("file dialogs: %d" % len(dialogs))
ok = ok and len(dialogs) == 1 and dialogs[0].endswith(": cancelled")
questions = [line for line in lines if "[msgbox]" in line]
answers = [answer for _, answer in ROWS if answer]
print("question boxes: %d" % len(questions))
ok = ok and len(questions) == len(answers)
ok = ok and all("buttons Yes/No/Cancel" in box and box.endswith(answer) for box, answer in zip(questions, answers))
sys.exit(0 if ok else 1)
