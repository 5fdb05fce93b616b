"""The options changed through the windows: the title in each of the nine
languages (the main bar's captions and date match the language's golden
crop, and no two languages look alike), English kept in the option file, the company
window's shortcut on K in the shortcut file, the movie window's options in
the option file and the settings file, and the movie window's option rows
showing them (their golden crop)."""
import sys

from options import LANGUAGES, MOVIE_OPTION_ROWS, language_crop, saved_as_changed
from pictures import matches_golden, read_png

folder = sys.argv[1]
ok = True
crops = []
for n in range(len(LANGUAGES)):
    crop = language_crop(read_png("%s/options_language_%d.png" % (folder, n)))
    crops.append(crop)
    ok = matches_golden(crop, "options_language_%d" % n) and ok
alike = [(a, b) for a in range(len(crops)) for b in range(a + 1, len(crops)) if crops[a] == crops[b]]
print("the main bar in %d languages; alike: %s" % (len(crops), alike))
ok = ok and not alike
ok = matches_golden(read_png(folder + "/options_capture.png").crop(*MOVIE_OPTION_ROWS), "options_movie_rows") and ok
ok = saved_as_changed(folder) and ok
sys.exit(0 if ok else 1)
