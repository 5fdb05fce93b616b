/*
 * Checks reading and writing of INI files through the profile functions, and the os::IniDocument
 * parser with its loader. Most tests put exact text into one file, make a call, and compare either
 * the value returned or the whole file afterwards, so that a change to an unrelated line also
 * fails. The base fixture supplies the file path, its folder and the helpers that write and fetch
 * the text. Reads ignore the case of names and clean up values, and writes have to produce lines
 * that survive this.
 */
#include "platform/os/ProfileFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class ProfileFileTest : public kvtest::OneFileTest {
protected:
    ProfileFileTest() : OneFileTest("ini", "test.ini") {}
    // The default "<def>" is a marker that no test file contains, so an absent entry can be told
    // from one with an empty value.
    std::string Read(const char* section, const char* key, const char* def = "<def>") const {
        return os::ReadProfileString(path_, section, key, def);
    }
};

TEST_F(ProfileFileTest, ReadsNamesCaseInsensitivelyTrimmedAndUnquoted) {
    // Blanks around names and values are dropped, then one matching pair of quotes, which is why
    // the blanks inside Name survive. Mixed opens and closes with different quotes and keeps both.
    // Of two equal keys the first one counts.
    Write("; settings\n"
          "top=outside any section\n"
          "[Window]\n"
          "  PosX =  12  \n"
          "Name = \"  spaced  \"\n"
          "Single='x'\n"
          "Mixed=\"abc'\n"
          "Empty=\n"
          "Dup=first\n"
          "Dup=second\n"
          "[window]\n"
          "PosY=99\n"
          "[Other]\n"
          "PosX=7\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"WINDOW", "posx", "12"},
        {"Window", "Name", "  spaced  "},
        {"window", "SINGLE", "x"},
        {"Window", "Mixed", "\"abc'"},
        {"Window", "Empty", ""},
        {"Window", "Dup", "first"},
        // Only the first section of a name counts.
        {"Window", "PosY", "<def>"},
        {"Other", "PosX", "7"},
        {"Missing", "PosX", "<def>"},
        {"Window", "top", "<def>"},
        {" Window ", " PosX ", "12"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;

    // The flag tells an entry that exists but is empty from one that is missing; the returned text
    // alone cannot always do that.
    bool found = true;
    os::ReadProfileString(path_, "Window", "Empty", "d", os::kProfileBufferChars, &found);
    EXPECT_TRUE(found);
    os::ReadProfileString(path_, "Window", "Nope", "d", os::kProfileBufferChars, &found);
    EXPECT_FALSE(found);
}

// The default -99 comes back only when nothing is left after trimming and unquoting. Text without
// a leading number gives 0, and digits count up to the first other character, so "12abc" is 12.
// Decimal values out of range stop at INT_MAX or INT_MIN, but 0xFFFFFFFF keeps its 32 bits and
// reads as -1.
TEST_F(ProfileFileTest, ParsesInts) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {"  42  ", 42},
        {"0x1F", 31},
        {"0XfF", 255},
        {"0xFFFFFFFF", -1},
        {"-0x10", -16},
        {"abc", 0},
        {"12abc", 12},
        {"-", 0},
        {"0x", 0},
        {"\"42\"", 42},
        {"", -99},
        {"   ", -99},
        {"\"\"", -99},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(os::ParseProfileInt(c.text, -99), c.expected) << '"' << c.text << '"';
}

TEST_F(ProfileFileTest, IntReadUsesDefaultOnlyWhenAbsentOrEmpty) {
    Write("[S]\nNum=17\nText=abc\nBlank=\n");
    EXPECT_EQ(os::ReadProfileInt(path_, "S", "Num", 5), 17);
    // Text that is present but not a number gives 0, not the default.
    EXPECT_EQ(os::ReadProfileInt(path_, "S", "Text", 5), 0);
    EXPECT_EQ(os::ReadProfileInt(path_, "S", "Blank", 5), 5);
    EXPECT_EQ(os::ReadProfileInt(path_, "S", "Absent", 5), 5);
    EXPECT_EQ(os::ReadProfileInt(dir_ + "/missing.ini", "S", "Num", 5), 5);
}

TEST_F(ProfileFileTest, LongValuesAreCutToTheBuffer) {
    Write("[S]\nLong=" + std::string(5000, 'a') + "\nKana=あいう\n");
    // One place of the buffer is kept for a terminator, so a size of n returns at most n - 1
    // characters. Size 3 below returns two kana, which are six bytes in UTF-8.
    EXPECT_EQ(Read("S", "Long"), std::string(os::kProfileBufferChars - 1, 'a'));
    // The cut counts characters and never splits one.
    EXPECT_EQ(os::ReadProfileString(path_, "S", "Kana", "", 3), "あい");
    // The default is cut by the same rule: size 9 leaves the eight characters of "defaults".
    EXPECT_EQ(os::ReadProfileString(path_, "S", "Absent", "defaults too", 9), "defaults");
    // Size 0 has no room even for the terminator and must give an empty string.
    EXPECT_EQ(os::ReadProfileString(path_, "S", "Kana", "", 0), "");
}

TEST_F(ProfileFileTest, FirstWriteCreatesTheFile) {
    ASSERT_FALSE(fs::exists(path_));
    EXPECT_EQ(Read("S", "K"), "<def>");
    EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";
    ASSERT_TRUE(os::WriteProfileString(path_, "S", "K", "v"));
    // A section that starts the file gets no blank line before it, unlike one added after other
    // text.
    EXPECT_EQ(Text(), "[S]\nK=v\n");
    EXPECT_EQ(Read("s", "k"), "v");
}

TEST_F(ProfileFileTest, WritesChangeOnlyTheirLines) {
    // CRLF line endings, comments, blank lines, other sections and a missing
    // final line ending must all survive.
    Write("; top comment\r\n"
          "[A]\r\n"
          "One = 1\r\n"
          "; inside A\r\n"
          "Two=2\r\n"
          "\r\n"
          "; before B\r\n"
          "[B]\r\n"
          "Keep=yes");
    ASSERT_TRUE(os::WriteProfileString(path_, "a", "ONE", "100")); // in place, the file's spelling kept
    ASSERT_TRUE(os::WriteProfileString(path_, "A", "Three", "3")); // after A's last entry
    ASSERT_TRUE(os::WriteProfileString(path_, "B", "New", "n"));   // B's last line had no line ending
    ASSERT_TRUE(os::WriteProfileString(path_, "C", "Key", "c"));   // a new section at the end
    // Added lines take over the file's CRLF. Three lands above the blank line and the comment that
    // lead into B, Keep=yes first gets the line ending it lacked, and a blank line separates the
    // new section C.
    EXPECT_EQ(Text(),
        "; top comment\r\n"
        "[A]\r\n"
        "One=100\r\n"
        "; inside A\r\n"
        "Two=2\r\n"
        "Three=3\r\n"
        "\r\n"
        "; before B\r\n"
        "[B]\r\n"
        "Keep=yes\r\n"
        "New=n\r\n"
        "\r\n"
        "[C]\r\n"
        "Key=c\r\n");
}

TEST_F(ProfileFileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
    Write("[A]\nx=1\ny=2\nx=3\n[B]\nz=1\n[a]\nw=1\n");
    // Deleting removes both x lines of the first [A]. The later [a] is a section of its own here
    // and stays.
    ASSERT_TRUE(os::WriteProfileString(path_, "A", "X", nullptr));
    EXPECT_EQ(Text(), "[A]\ny=2\n[B]\nz=1\n[a]\nw=1\n");
    // Deleting a section, in contrast, removes each one whose name matches without regard to case,
    // so both [A] and [a] go.
    ASSERT_TRUE(os::WriteProfileString(path_, "a", nullptr, nullptr));
    EXPECT_EQ(Text(), "[B]\nz=1\n");
    // Deleting what is not there succeeds and leaves the file alone.
    EXPECT_TRUE(os::WriteProfileString(path_, "Q", "q", nullptr));
    EXPECT_EQ(Text(), "[B]\nz=1\n");
    // Deleting from a file that does not exist succeeds too, and must not create it.
    EXPECT_TRUE(os::DeleteProfileSection(dir_ + "/none.ini", "B"));
    EXPECT_FALSE(fs::exists(dir_ + "/none.ini"));
}

TEST_F(ProfileFileTest, ValuesReadBackExactly) {
    // A plain read would trim the outer blanks and strip a matching pair of quotes, so the writer
    // has to protect such values. Each pass overwrites the same key.
    for (const char* v : {"  leading", "trailing  ", "\"quoted\"", "'single'", "a=b", "フォルダ/名前", "\"", ""}) {
        ASSERT_TRUE(os::WriteProfileString(path_, "S", "K", v)) << v;
        EXPECT_EQ(Read("S", "K"), v);
    }
}

TEST_F(ProfileFileTest, RefusesWhatALineCannotHold) {
    // Each refused write would change how the line is read back: a line break starts another line,
    // "a=b" would split at its first equals sign, "[K" would look like a section header, and "S]"
    // would close its header early. The file must stay as it was.
    Write("[S]\nK=v\n");
    EXPECT_FALSE(os::WriteProfileString(path_, "S", "K", "two\nlines"));
    EXPECT_FALSE(os::WriteProfileString(path_, "S", "a=b", "v"));
    EXPECT_FALSE(os::WriteProfileString(path_, "S", "[K", "v"));
    EXPECT_FALSE(os::WriteProfileString(path_, "S", "", "v"));
    EXPECT_FALSE(os::WriteProfileString(path_, "S]", "K", "v"));
    EXPECT_FALSE(os::WriteProfileString(path_, "", "K", "v"));
    EXPECT_EQ(Text(), "[S]\nK=v\n");
}

TEST_F(ProfileFileTest, ReadOnlyFileRefusesWrites) {
    Write("[S]\nK=v\n");
    // Replacing a file by renaming needs write access only to its folder, so the refusal has to
    // come from the file's own mode. It covers deletion as well as change.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(os::WriteProfileString(path_, "S", "K", "new"));
    EXPECT_FALSE(os::WriteProfileString(path_, "S", "K", nullptr));
    EXPECT_EQ(Text(), "[S]\nK=v\n");
}

TEST_F(ProfileFileTest, SafeReplaceKeepsModeAndLeavesNoTemporaryFiles) {
    Write("[S]\nK=v\n");
    ::chmod(path_.c_str(), 0640);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(os::WriteProfileString(path_, "S", "K", std::to_string(i).c_str()));
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits, so 0640 must have survived
    // five replacements.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Lists the whole folder, so a temporary file left by one of the five writes would show up
    // here.
    EXPECT_EQ(names, std::vector<std::string>{"test.ini"});
}

TEST_F(ProfileFileTest, WritesThroughTheCaseInsensitiveResolver) {
    Write("[S]\nK=v\n");
    // The name differs from test.ini only in case, so the write must land in the existing file and
    // not create a second one beside it.
    ASSERT_TRUE(os::WriteProfileString(dir_ + "/TEST.INI", "S", "K", "w"));
    EXPECT_EQ(Text(), "[S]\nK=w\n");
    EXPECT_FALSE(fs::exists(dir_ + "/TEST.INI"));
}

TEST_F(ProfileFileTest, KeepsAByteOrderMark) {
    // The mark stands directly before "[S]". If the parser took it as part of the line, the
    // section header would not be recognized.
    Write("\xEF\xBB\xBF[S]\nK=v\n");
    EXPECT_EQ(Read("S", "K"), "v");
    ASSERT_TRUE(os::WriteProfileString(path_, "S", "K", "w"));
    EXPECT_EQ(Text(), "\xEF\xBB\xBF[S]\nK=w\n");
}

TEST_F(ProfileFileTest, StructEntriesRoundTripWithChecksum) {
    const std::uint8_t data[] = {0x01, 0xAB, 0xFF};
    ASSERT_TRUE(os::WriteProfileStruct(path_, "S", "Bin", data));
    // 0x01 + 0xAB + 0xFF = 0x1AB: checksum byte 0xAB.
    EXPECT_EQ(Text(), "[S]\nBin=01ABFFAB\n");

    std::uint8_t out[3] = {};
    ASSERT_TRUE(os::ReadProfileStruct(path_, "s", "bin", out));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 3), std::vector<std::uint8_t>(data, data + 3));
    // The vector form takes its size from the stored value, while the array form above demands an
    // exact match.
    std::vector<std::uint8_t> any;
    ASSERT_TRUE(os::ReadProfileStruct(path_, "S", "Bin", any));
    EXPECT_EQ(any, std::vector<std::uint8_t>(data, data + 3));

    // An empty struct is just its checksum.
    ASSERT_TRUE(os::WriteProfileStruct(path_, "S", "Empty", {}));
    EXPECT_TRUE(os::ReadProfileStruct(path_, "S", "Empty", std::span<std::uint8_t>()));
}

TEST_F(ProfileFileTest, StructEntriesWithWrongSizeOrChecksumAreRefused) {
    // Good holds three data bytes and a checksum byte, so buffers of two and four bytes are both
    // refused. BadSum ends in AC where the sum gives AB, Odd has seven digits, NotHex contains ZZ
    // and Short is not even one byte.
    Write("[S]\nGood=01ABFFAB\nLower=01abffab\nBadSum=01ABFFAC\nOdd=01ABFFA\nNotHex=01ZZFFAB\nShort=A\n");
    std::uint8_t two[2] = {7, 7};
    EXPECT_FALSE(os::ReadProfileStruct(path_, "S", "Good", two));
    EXPECT_EQ(two[0], 7);
    std::uint8_t four[4] = {};
    EXPECT_FALSE(os::ReadProfileStruct(path_, "S", "Good", four));
    std::uint8_t three[3] = {9, 9, 9};
    EXPECT_TRUE(os::ReadProfileStruct(path_, "S", "Lower", three));
    for (const char* key : {"BadSum", "Odd", "NotHex", "Short", "Absent"}) {
        std::uint8_t out[3] = {9, 9, 9};
        EXPECT_FALSE(os::ReadProfileStruct(path_, "S", key, out)) << key;
        // A refused read must leave the caller's buffer untouched.
        EXPECT_EQ(out[0], 9) << key;
        std::vector<std::uint8_t> any;
        EXPECT_FALSE(os::ReadProfileStruct(path_, "S", key, any)) << key;
    }
}

TEST_F(ProfileFileTest, DocumentListsEntriesAndSections) {
    os::IniDocument doc;
    doc.Parse("[One]\na=1\n; c\nb = \"2\"\n[Two]\n[one]\nc=3\n");
    // Sections are listed as written and in file order, without merging One and one.
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"One", "Two", "one"}));
    auto entries = doc.Entries("ONE");
    // Only the first section that matches is listed, so c=3 from the later [one] is not among the
    // entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[1].key, "b");
    EXPECT_EQ(entries[1].value, "\"2\"");
    EXPECT_EQ(entries[1].line, 3u);
    EXPECT_EQ(doc.LineText(3), "b = \"2\"");
    EXPECT_EQ(doc.LineText(99), "");
}

TEST_F(ProfileFileTest, FolderIsNotAProfileFile) {
    fs::create_directory(path_);
    os::IniDocument doc;
    // Error and Missing must stay distinct: a missing file may be created by the first write, but
    // a path that cannot be read as a file has to make the write fail.
    EXPECT_EQ(os::LoadIniFile(path_, doc), os::IniLoadResult::Error);
    EXPECT_FALSE(os::WriteProfileString(path_, "S", "K", "v"));
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(os::LoadIniFile(dir_ + "/absent.ini", doc), os::IniLoadResult::Missing);
}

} // namespace
