// Damaged install files at start-up and later: each is named in one log line
// with what is wrong, and the game stops with its start-up error or runs on
// without the file, as the file's kind requires.
#include "app/GameFixture.h"

#include "app/GameApp.h"
#include "gfx/BitmapFont.h"
#include "platform/shell/MessageBox.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The module the fixture installs, whole.
constexpr const char* kWholeModule =
    "KVSTRINGS 1\n128=Kelvoria\n143=%s: 16 bits or more\n"
    "147=Kelvoria とワークスシリーズは同時に起動することは出来ません。\n"
    "148=%s起動エラー\n149=多重起動エラー\n150=%s起動エラー\n151=%s: %s missing\n152=%s: no world\n";

// The lines of a log that name the file, leaving out the headless shell's
// record of the message box (the start-up error itself, checked apart).
std::vector<std::string> LinesNaming(const std::string& log, const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(file) != std::string::npos && line.find("[msgbox]") == std::string::npos) out.push_back(line);
    return out;
}

// The whole module cut after `bytes` bytes.
std::string CutModule(size_t bytes) { return std::string(kWholeModule).substr(0, bytes); }
// Where in the module a text starts ("147=" → its first byte after '=').
size_t TextStart(const char* idAndEquals) {
    return std::string(kWholeModule).find(idAndEquals) + std::string(idAndEquals).size();
}

class InstallDataTest : public kvtest::GameAppFixture {};

TEST_F(InstallDataTest, ADamagedStartUpModuleStopsWithTheDamagedTextNotTheMissingOne) {
    const std::string notFound = "Kelvoriaの起動に失敗しました。必要なDLL(data\\gtjpn.dll)が見つかりませんでした。";
    const std::string damaged = "Kelvoriaの起動に失敗しました。必要なDLL(data\\gtjpn.dll)が壊れています。";
    const std::string line = "kelvoria: error [lang]: language module data\\gtjpn.dll ";
    struct Case {
        const char* name;
        std::function<void(const std::string& native)> make;
        std::string logged;
        const std::string& box;
    };
    const auto write = [](std::string text) {
        return [text](const std::string& p) { ASSERT_TRUE(kvtest::WriteFile(p, text)); };
    };
    const Case cases[] = {
        // 147 cut inside "と" (3 bytes), 148 to 152 gone.
        {"cut inside a character", write(CutModule(TextStart("147=") + 10)),
            "is damaged: line 4: text is not valid UTF-8 (cut inside a character)", damaged},
        {"cut inside a line", write(CutModule(TextStart("147=") + 5)),
            "is damaged: line 4: the file ends inside this entry", damaged},
        {"cut at a line end", write(CutModule(TextStart("148=") - 4)), "is damaged: start-up text 148 is missing",
            damaged},
        {"not a string table", write("MZ\x90\x01garbage"), "is damaged: line 1: not a string table", damaged},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
            "is damaged: is not a regular file", damaged},
        {"missing", [](const std::string&) {}, "not found", notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string native = tmp_.File("Data/gtjpn.dll");
        std::filesystem::remove_all(native);
        c.make(native);
        app_ = MakeApp();
        const int before = shell::MessageBoxCount();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app_->InitInstance(), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(LinesNaming(log, "gtjpn"), std::vector<std::string>{line + c.logged});
        ASSERT_EQ(shell::MessageBoxCount(), before + 1);
        EXPECT_EQ(shell::LastMessageBox().request.caption, "Kelvoria起動エラー");
        EXPECT_EQ(shell::LastMessageBox().request.text, c.box);
        EXPECT_EQ(app_->languageModule, nullptr);
        (void)app_->ExitInstance(); // the shutdown; its exit code is not what is tested here
        app_.reset();
    }
}

TEST_F(InstallDataTest, ADamagedChosenLanguageModuleIsLoggedAndTheCurrentOneStays) {
    ASSERT_EQ(app_->LoadLanguageDll("data\\gtjpn.dll"), 1);
    const auto module = app_->languageModule;
    ASSERT_TRUE(kvtest::WriteFile(tmp_.File("Data/gtusa.dll"), "KVSTRINGS 1\n128=Kelvoria\n143=%s cannot st"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_->LoadLanguageDll("data\\gtusa.dll"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "kelvoria: error [lang]: language module data\\gtusa.dll is damaged: line 3: the file ends inside this "
        "entry\n");
    EXPECT_EQ(app_->languageModule, module);
    EXPECT_EQ(app_->languageModuleName, "gtjpn");
    app_->FreeLanguageDll();
}

TEST(InstallFontImage, AMissingOrDamagedFontImageIsLoggedAndTheFontGoesWithoutIt) {
    kvtest::GameFolder folder("fontimage");
    struct Case {
        const char* name;
        std::function<void(const std::string& native)> make;
        const char* line;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, "kelvoria: warning [font]: font image Font\\myriad.tga not found\n"},
        {"garbage", [](const std::string& p) { ASSERT_TRUE(kvtest::WriteFile(p, "not a tga")); },
            "kelvoria: warning [font]: Font\\myriad.tga is damaged (font image: shorter than a TGA header)\n"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); },
            "kelvoria: warning [font]: font image Font\\myriad.tga is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string native = folder.Path("Font/myriad.tga");
        std::filesystem::remove_all(native);
        c.make(native);
        CBitmapFont font(0); // no font number: nothing loaded on construction
        testing::internal::CaptureStderr();
        EXPECT_EQ(font.LoadImage("Font\\myriad.tga"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

} // namespace
