"""A checker's claims: each is printed as it is judged ("ok:" or "FAILED:"
and what it claims), and the checker ends with the status of them all."""
import sys

_all_held = True


def check(claim, text):
    global _all_held
    print(("ok:     " if claim else "FAILED: ") + text)
    _all_held = _all_held and bool(claim)


def finish():
    """Ends the checker: 0 when every claim held, else 1."""
    sys.exit(0 if _all_held else 1)
