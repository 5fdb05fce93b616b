/*
 * Builds the language data files of the install tree from readable text sources. Each language
 * takes the same path: its sources are parsed into one map from key to text, the map is packed
 * into a text table and a saved-game message table, and these are written to a staging path,
 * committed, then encoded and parsed once more for comparison. A failure in one language makes the
 * result false but does not stop the others.
 */
#include "tools/kvdata/LanguageFiles.h"

#include "app/GameApp.h"
#include "text/LanguageText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace kvdata {

namespace {

constexpr int kLanguageCount = 9;
constexpr int kEnglish = 1; // the source every other language falls back to

bool ReadSource(const fs::path& path, LanguageTextSource& out) {
    // Binary mode hands the parser the file's bytes as they are, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kvdata: cannot read %s\n", path.c_str());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!ParseLanguageTextSource(text, out, &error)) {
        std::fprintf(stderr, "kvdata: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Fills the map in one or two layers: language 0 and English each read only their own file, the
// others read English first and lay their own file over it.
bool WriteLanguage(const Context& ctx, int language) {
    const std::string name = GetLanguageFileName(language);
    const fs::path folder = ctx.source / "lang";
    LanguageTextSource source;
    if (language != 0) {
        if (!ReadSource(folder / (std::string(GetLanguageFileName(kEnglish)) + ".txt"), source)) return false;
    }
    if (language == 0 || language != kEnglish) {
        LanguageTextSource own;
        if (!ReadSource(folder / (name + ".txt"), own)) return false;
        // insert_or_assign lets the language's own text replace the English one under the same
        // key; a plain insert would keep the English.
        for (auto& [key, value] : own) source.insert_or_assign(key, std::move(value));
    }
    if (language != 0) {
        // The merged map is checked, so an English message also counts for a translation. Language
        // 0 is exempt: its message table starts from the built-in one.
        for (std::uint32_t i = 0; i < kSaveLoadMessageCount; ++i) {
            if (!source.count(LanguageTextKey{'F', 34, i})) {
                std::fprintf(stderr, "kvdata: %s: saved-game message 34.%u is missing\n", name.c_str(), i);
                return false;
            }
        }
    }

    auto tables = std::make_unique<TextTableData>();
    auto messages = std::make_unique<SaveLoadMessageTable>(GetBuiltInSaveLoadMessages());
    std::string error;
    if (!PackLanguageTextSource(source, *tables, *messages, &error)) {
        std::fprintf(stderr, "kvdata: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    const fs::path target = ctx.root / "Data" / (name + ".dat");
    if (!WriteLanguageTextFile(StagingPath(target).string(), *tables, *messages)) {
        std::fprintf(stderr, "kvdata: cannot write %s\n", target.c_str());
        return false;
    }
    if (!CommitStaged(target)) return false;
    // Read it back as the game will.
    auto check = std::make_unique<TextTableData>();
    auto checkMessages = std::make_unique<SaveLoadMessageTable>();
    std::vector<std::uint8_t> image = WriteLanguageTextImage(*tables, *messages);
    if (!ParseLanguageTextImage(image, *check, *checkMessages, &error) || !(*check == *tables) ||
        *checkMessages != *messages) {
        std::fprintf(stderr, "kvdata: %s does not read back: %s\n", target.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WriteLanguageTextFiles(const Context& ctx) {
    std::error_code ec;
    fs::create_directories(ctx.root / "Data", ec);
    bool ok = true;
    // The call stands left of &&, so it runs even after an earlier language has failed.
    for (int language = 0; language < kLanguageCount; ++language) ok = WriteLanguage(ctx, language) && ok;
    return ok;
}

} // namespace kvdata
