// The string table files of the language modules.
#include "platform/os/StringTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(StringTableTest, ParsesIdsTextsAndEscapes) {
    auto table = os::StringTable::Parse(
        "\xEF\xBB\xBFKVSTRINGS 1\r\n# comment\n\n128=Kelvoria\n143=line one\\nline two \\\\ \\t end\n7=\n");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Size(), 3u);
    EXPECT_EQ(*table->Find(128), "Kelvoria");
    EXPECT_EQ(*table->Find(143), "line one\nline two \\ \t end");
    // An empty text is still an entry: Find returns a pointer to an empty string, and null only
    // for an unknown id.
    EXPECT_EQ(*table->Find(7), "");
    EXPECT_EQ(table->Find(8), nullptr);
}

TEST(StringTableTest, MalformedFilesAreRefusedWithTheLine) {
    const char* bad[] = {
        "",                                // no magic line
        "KVSTRINGS 2\n1=a\n",              // another version
        "KVSTRINGS 1\nabc=x\n",            // id not a number
        "KVSTRINGS 1\n=x\n",               // no id
        "KVSTRINGS 1\n70000=x\n",          // id too large
        "KVSTRINGS 1\n1234567=x\n",        // id too long
        "KVSTRINGS 1\n1=a\n1=b\n",         // id twice
        "KVSTRINGS 1\n1=bad \\q escape\n", // unknown escape
        "KVSTRINGS 1\n1=ends in \\",       // escape cut off
        "KVSTRINGS 1\nno equals sign\n",
    };
    // One malformed line refuses the whole table, and the message must name a line, even for empty
    // input.
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(os::StringTable::Parse(text, &error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos) << text;
    }
}

TEST(StringTableTest, SerializeRoundTrips) {
    // Unescaped, the line break in entry 1 would leave "b" as a line without an equals sign, which
    // Parse refuses. 65535 is accepted, while the test above refuses 70000.
    const std::map<uint32_t, std::string> strings = {{1, "a\nb"}, {2, "back\\slash\ttab"}, {65535, "末尾"}};
    auto table = os::StringTable::Parse(os::StringTable::Serialize(strings));
    ASSERT_TRUE(table);
    for (const auto& [id, text] : strings) EXPECT_EQ(*table->Find(id), text);
}

TEST(StringTableTest, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(os::StringTable::Load("/nonexistent/kelvoria/gtjpn.dll", &error));
    EXPECT_FALSE(error.empty());
}

// Unlike a malformed line, a damaged text does not refuse the table: Parse drops that entry, keeps
// the others and reports the reason through Damage.
TEST(StringTableTest, AnEntryCutShortIsRefusedAndTheTableIsDamaged) {
    // "と" is E3 81 A8 in UTF-8.
    struct Case {
        const char* name;
        std::string text;
        std::map<uint32_t, std::string> kept;
        const char* damage;
    };
    const Case cases[] = {
        {"cut inside a character", "KVSTRINGS 1\n1=a\n147=Kelvoria \xE3\x81", {{1, "a"}},
            "line 3: text is not valid UTF-8 (cut inside a character)"},
        {"cut inside a line", "KVSTRINGS 1\n1=a\n147=Kelvoria and", {{1, "a"}},
            "line 3: the file ends inside this entry"},
        {"a stray continuation byte", "KVSTRINGS 1\n1=\x81x\n2=b\n", {{2, "b"}},
            "line 2: text is not valid UTF-8 (cut inside a character)"},
        {"an overlong slash", "KVSTRINGS 1\n1=\xC0\xAF\n", {},
            "line 2: text is not valid UTF-8 (cut inside a character)"},
        {"a surrogate", "KVSTRINGS 1\n1=\xED\xA0\x80\n", {},
            "line 2: text is not valid UTF-8 (cut inside a character)"},
        {"whole", "KVSTRINGS 1\n1=a\n147=Kelvoria \xE3\x81\xA8\n2=\xF0\x9F\x9A\x82\n",
            {{1, "a"}, {147, "Kelvoria \xE3\x81\xA8"}, {2, "\xF0\x9F\x9A\x82"}}, ""},
        {"cut after a line end", "KVSTRINGS 1\n1=a\n", {{1, "a"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = os::StringTable::Parse(c.text);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->Damage(), c.damage);
        // An empty damage text in the table of cases stands for an undamaged table.
        EXPECT_EQ(table->Damaged(), *c.damage != 0);
        EXPECT_EQ(table->Size(), c.kept.size());
        for (const auto& [id, text] : c.kept) {
            ASSERT_NE(table->Find(id), nullptr) << id;
            EXPECT_EQ(*table->Find(id), text);
        }
        // A cut entry must be absent altogether, not present with a shortened text.
        EXPECT_EQ(table->Find(147) != nullptr, c.kept.count(147) == 1);
    }
}

} // namespace
