// Every language file kvdata writes carries its own text for each notice
// the game raises: the English files read the US texts, the others their
// own translations, none falls back to English; and every line of a notice
// fits a row of the message windows, so no word is split across rows.
#include "ShippedInstall.h"

#include "text/LanguageText.h"
#include "ui/TextWidth.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <string>
#include <utility>

namespace {

using NoticeTexts = std::map<std::pair<int, int>, std::u16string>;

NoticeTexts ReadNotices(const std::string& file) {
    NoticeTexts texts;
    const std::string path = (kvtest::ShippedInstallTree() / "Data" / file).string();
    std::string error;
    EXPECT_EQ(ReadLanguageTextFile(path, &error), 1) << path << ": " << error;
    for (int g = 0; g < 8; ++g)
        for (int i = 0; i < 40; ++i) {
            const EventNoticeEntry* e = GetEventNotice(g, i);
            if (e && e->text && e->text[0] != 0) texts[{g, i}] = e->text;
        }
    return texts;
}

TEST(ShippedLanguageNotices, EveryLanguageHasItsOwnTextForEachNotice) {
    const NoticeTexts us = ReadNotices("gtusa.dat");
    const NoticeTexts japanese = ReadNotices("gtjpn.dat");
    EXPECT_GE(us.size(), 50u);
    for (const auto& [key, text] : us) EXPECT_TRUE(japanese.count(key)) << key.first << "," << key.second;
    for (const char* file :
        {"gteng.dat", "gtger.dat", "gtfra.dat", "gtita.dat", "gtspa.dat", "gtch1.dat", "gtch2.dat"}) {
        SCOPED_TRACE(file);
        const NoticeTexts own = ReadNotices(file);
        const bool english = std::string(file) == "gteng.dat";
        for (const auto& [key, text] : us) {
            const auto it = own.find(key);
            ASSERT_NE(it, own.end()) << key.first << "," << key.second;
            if (english)
                EXPECT_EQ(it->second, text) << key.first << "," << key.second;
            else
                EXPECT_NE(it->second, text) << key.first << "," << key.second << " is the US text";
        }
    }
    ResetLanguageText();
}

// The message windows wrap a line that is wider than a row (52 units: a
// letter below U+0080 is one, any other character two) wherever the row
// ends, in the middle of a word; the notices of the languages that part
// their words with spaces break their own lines between words instead. The
// Japanese and Chinese texts, without spaces, may wrap anywhere.
TEST(ShippedLanguageNotices, EveryLineOfASpacedLanguageFitsAMessageRow) {
    constexpr int kMessageRowUnits = 52;
    for (const char* file : {"gtusa.dat", "gteng.dat", "gtger.dat", "gtfra.dat", "gtita.dat", "gtspa.dat"}) {
        SCOPED_TRACE(file);
        for (const auto& [key, text] : ReadNotices(file)) {
            std::u16string_view rest = text;
            while (!rest.empty()) {
                const std::size_t feed = rest.find(u'\n');
                const std::u16string_view line = rest.substr(0, feed);
                EXPECT_LE(GetTextDisplayWidth(std::int32_t(line.size()), line.data()), kMessageRowUnits)
                    << key.first << "," << key.second;
                if (feed == std::u16string_view::npos) break;
                rest.remove_prefix(feed + 1);
            }
        }
    }
    ResetLanguageText();
}

} // namespace
