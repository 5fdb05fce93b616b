#pragma once
// Reads the US English language source of data/lang into the live language
// text, as the program reads a language file (the golden pictures in
// English use it).
#include "GoldenImage.h"

#include "text/SaveLoadMessages.h"
#include "support/TempFolder.h"
#include "text/LanguageText.h"
#include "text/TextTables.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace kvtest {

inline bool ReadUsEnglishLanguage(std::string& error) {
    std::ifstream in(std::string(KV_GOLDEN_DIR) + "/../../data/lang/gtusa.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::size_t begin = s.find('\n'), end = s.rfind(")KVLANG");
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        error = "cannot read the US English source";
        return false;
    }
    LanguageTextSource source;
    auto tables = std::make_unique<TextTableData>();
    SaveLoadMessageTable messages = GetBuiltInSaveLoadMessages();
    if (!ParseLanguageTextSource(s.substr(begin + 1, end - begin - 1), source, &error) ||
        !PackLanguageTextSource(source, *tables, messages, &error))
        return false;
    TempFolder tmp("golden-lang");
    return WriteLanguageTextFile(tmp.File("gtusa.dat"), *tables, messages) == 1 &&
        ReadLanguageTextFile(tmp.File("gtusa.dat"), &error) == 1;
}

} // namespace kvtest
