/*
 * Finds texts by number, in the loaded language table or in a compiled-in one, and fills their
 * inserts. One shared pointer, guarded by a mutex, decides which table is current; a lookup takes
 * its own copy of that pointer and then reads without the lock. The product title and the fallback
 * for file failures go straight to the compiled-in table, so they do not depend on what a language
 * table holds.
 */
#include "text/StringResources.h"

#include "platform/os/StringTable.h"
#include "platform/shell/DialogTexts.h"

#include <array>
#include <mutex>
#include <utility>

namespace {

// The program's own string table: the texts that serve when no language
// module is loaded.
struct OwnString {
    unsigned id;
    const char* text;
};
// The search takes the first entry with the wanted id, so a repeated id would hide the later text.
constexpr std::array kOwnStrings = {
    OwnString{128, "Kelvoria"},
    OwnString{143, "現在の表示モードでは %sは起動できません。\nハイカラー以上で起動してください。"},
    OwnString{147, "Kelvoria とワークスシリーズは同時に起動することは出来ません。"},
    OwnString{148, "%s起動エラー"},
    OwnString{149, "多重起動エラー"},
    OwnString{150, "%s起動エラー"},
    OwnString{151, "%sの起動に失敗しました。必要なDLL(%s)が見つかりませんでした。"},
    OwnString{152, "%sの起動に失敗しました。ゲームのデータを準備できませんでした。"},
    OwnString{kModuleDamagedText, "%sの起動に失敗しました。必要なDLL(%s)が壊れています。"},
    OwnString{kFirstDialogTextId + 0, "開く"},
    OwnString{kFirstDialogTextId + 1, "名前を付けて保存"},
    OwnString{kFirstDialogTextId + 2, "ファイルの場所:"},
    OwnString{kFirstDialogTextId + 3, "上へ"},
    OwnString{kFirstDialogTextId + 4, "ファイル名:"},
    OwnString{kFirstDialogTextId + 5, "ファイルの種類:"},
    OwnString{kFirstDialogTextId + 6, "フォルダが存在しません。パスを確認してもう一度やり直してください。"},
    OwnString{kFirstDialogTextId + 7, "ファイルではありません。別の名前を選んでください。"},
    OwnString{kFirstDialogTextId + 8, "ファイルが見つかりません。ファイル名を確認してもう一度やり直してください。"},
    OwnString{kFirstDialogTextId + 9, "このファイルは読み取り専用です。別の名前を使ってください。"},
    OwnString{kFirstDialogTextId + 10, "このファイルは既に存在します。\n上書きしますか?"},
    OwnString{kFirstDialogTextId + 11, "印刷"},
    OwnString{kFirstDialogTextId + 12, "プリンタ:"},
    OwnString{kFirstDialogTextId + 13, "印刷先の PDF ファイルの名前を入力してください。"},
    OwnString{kFirstDialogTextId + 14, "ファイル名ではありません。"},
    OwnString{kFirstFileCauseTextId + 0, "ファイルが存在しません。"},
    OwnString{kFirstFileCauseTextId + 1, "保存先のフォルダが存在しません。"},
    OwnString{kFirstFileCauseTextId + 2, "保存先のフォルダは読み取り専用です。"},
    OwnString{kFirstFileCauseTextId + 3, "ファイルを読み込む権限がありません。"},
    OwnString{kFirstFileCauseTextId + 4, "ディスクの空き容量がありません。"},
    OwnString{kFirstFileCauseTextId + 5, "ファイルの場所にフォルダなどファイル以外のものがあります。"},
    OwnString{kSettingsNotSavedText,
        "設定を保存できませんでした。\nゲームの Data フォルダにも %s "
        "にも書き込めないため、変更はゲームを終了するまでしか有効になりません。"},
};
static_assert(shell::kDialogTextCount == 15, "every dialog text has its own string");
// Stops the build when NotAFile is no longer number 6, the value the id arithmetic in
// FileFailureCauseText rests on.
static_assert(unsigned(os::FileFailureCause::NotAFile) == kFileCauseTextCount, "every cause has its own string");

// A static inside a function exists from its first use, so the lock and the pointer also work
// while other static objects are being built.
std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<const os::StringTable>& CurrentTable() {
    static std::shared_ptr<const os::StringTable> table;
    return table;
}

} // namespace

std::string LoadOwnResourceString(unsigned id) {
    for (const OwnString& s : kOwnStrings)
        if (s.id == id) return s.text;
    return {};
}

std::string LoadResourceString(unsigned id) {
    // The copy keeps the table alive through the lookup, even when another thread replaces the
    // current one meanwhile.
    std::shared_ptr<const os::StringTable> table = GetCurrentResourceTable();
    if (!table) return LoadOwnResourceString(id);
    const std::string* text = table->Find(id);
    // A loaded table that lacks the id gives an empty string; the compiled-in text is not tried
    // here.
    return text ? *text : std::string();
}

std::string FileFailureCauseText(os::FileFailureCause cause) {
    if (cause == os::FileFailureCause::Other) return {};
    // Causes count from 1, so NotAFile gives 180 + 6 - 1 = 185, the last id before
    // kSettingsNotSavedText.
    const unsigned id = kFirstFileCauseTextId + unsigned(cause) - 1;
    // A module of an older install may lack these texts: the program's own
    // say it then.
    std::string text = LoadResourceString(id);
    return text.empty() ? LoadOwnResourceString(id) : text;
}

std::string GetAppTitle() { return LoadOwnResourceString(128); }

std::string FormatResourceText(std::string_view pattern, std::initializer_list<std::string_view> inserts) {
    std::string out;
    out.reserve(pattern.size() + 64);
    auto next = inserts.begin();
    // With the insert "A", the pattern "%s: 5%%" becomes "A: 5%". Inserted text is appended whole
    // and not scanned again, so a "%s" inside it stays as it is. Surplus inserts are ignored.
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A "%" at the very end has no partner and is copied below.
        if (c == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 's') {
                if (next != inserts.end()) out.append(*next++);
                ++i;
                continue;
            }
            if (pattern[i + 1] == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

namespace {

class ResourceTexts final : public shell::DialogTexts {
public:
    std::string Text(shell::DialogText which) override {
        const int n = int(which);
        return n >= 0 && n < shell::kDialogTextCount ? LoadResourceString(kFirstDialogTextId + unsigned(n))
                                                     : std::string();
    }
};

} // namespace

shell::DialogTexts& ResourceDialogTexts() {
    static ResourceTexts texts;
    return texts;
}

void SetCurrentResourceTable(std::shared_ptr<const os::StringTable> table) {
    std::lock_guard lock(TableMutex());
    // Gives up the previous table under the lock; it is destroyed here unless a reader still holds
    // a copy.
    CurrentTable() = std::move(table);
}

std::shared_ptr<const os::StringTable> GetCurrentResourceTable() {
    std::lock_guard lock(TableMutex());
    return CurrentTable();
}
