// The string table files of the language modules.
#include "platform/os/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTableTest, ParsesIdsTextsAndEscapes) {
    auto table = os::StringTable::Parse(
        "\xEF\xBB\xBFKVSTRINGS 1\r\n# comment\n\n128=Kelvoria\n143=line one\\nline two \\\\ \\t end\n7=\n");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Size(), 3u);
    EXPECT_EQ(*table->Find(128), "Kelvoria");
    EXPECT_EQ(*table->Find(143), "line one\nline two \\ \t end");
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
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(os::StringTable::Parse(text, &error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos) << text;
    }
}

TEST(StringTableTest, SerializeRoundTrips) {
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

} // namespace
