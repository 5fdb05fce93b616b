#pragma once
// The user's message locale and the game language it stands for. One build
// serves all nine languages, so on a first start (no option file yet) the
// locale chooses the language the way the installed edition would.
#include <string>
#include <string_view>

namespace os {

// The locale messages are shown in: LC_ALL, else LC_MESSAGES, else LANG, the
// first that is set and not empty (whether or not the locale is installed);
// empty when none is.
std::string UserMessageLocale();

// The game's language index (0 Japanese ... 8 Traditional Chinese) of a
// locale name "language[_TERRITORY][.codeset][@modifier]": ja 0; en_US and
// en 1; other en_* 2; fr 3; de 4; es 5; it 6; zh_CN, zh_SG and zh 7; zh_TW,
// zh_HK and zh_MO 8; C, POSIX, an empty name and anything else 0.
int LanguageIndexOfLocale(std::string_view locale);

} // namespace os
