"""The options survive a restart: the title of the second start is in
English (the main bar's captions and date match the English golden crop),
the movie window shows the options set before (its rows match their golden
crop), and the files still hold what was changed. The shortcut itself is
checked by the flow's expect lines: K opens the company window, 2 does not."""
import sys

from options import KEPT_LANGUAGE, MOVIE_OPTION_ROWS, language_crop, saved_as_changed
from pictures import matches_golden, read_png

folder = sys.argv[1]
ok = matches_golden(language_crop(read_png(folder + "/options_restart_language.png")),
                    "options_language_%d" % KEPT_LANGUAGE)
capture = read_png(folder + "/options_restart_capture.png").crop(*MOVIE_OPTION_ROWS)
ok = matches_golden(capture, "options_movie_rows") and ok
ok = saved_as_changed(folder) and ok
print("the restart shows the language and the movie options: %s" % ok)
sys.exit(0 if ok else 1)
