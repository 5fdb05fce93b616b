/*
 * Keeps the saved-game messages twice: a constant built-in set in Japanese, and a live table that
 * starts as a copy of it and can be overwritten in place. Readers fetch a text from the live table
 * by number. The captions of the message-box buttons come from that same table at the moment they
 * are asked for, so the words on the buttons match the words the questions insert.
 */
#include "text/SaveLoadMessages.h"

#include "platform/os/TextCodec.h"

#include <string_view>

namespace {

// The position in this list is the message number, so a text may be reworded but not moved, and
// the inserts it uses must keep their numbers.
constexpr std::u16string_view kBuiltIn[kSaveLoadMessageCount] = {
    u"保存",
    u"開く",
    u"新規",
    u"閉じる",
    u"終了",
    u"はい",
    u"いいえ",
    u"キャンセル",
    u"%1",
    u"現在のマップを閉じる前に保存を行いますか？%n%n    %1 ボタンで保存して閉じます。%n    %2 "
    u"ボタンで保存せずに閉じます。%n    %3 ボタンでゲームに戻ります。",
    u"終了する前に保存を行いますか？%n%n    %1 ボタンで保存して終了します。%n    %2 ボタンで保存せずに終了します。%n   "
    u" %3 ボタンでゲームに戻ります。",
    u"終了してよろしいですか？",
    u"%1",
    u"保存が終了しました。",
    u"%1 エラー",
    u"データの書き込み処理",
    u"データの読み出し処理",
    u"メモリ不足のため%1に失敗しました。",
    u"内部エラー発生のため%1に失敗しました。%n%n    FILE (%2)%n    LINE (%3!d!)",
    u"ドライブの容量不足のため%1に失敗しました。%"
    u"n十分に容量のあるドライブを選択するか、不要なファイルを削除して十分なドライブ容量を確保してください。",
    u"一時ファイルの作成失敗のため%1に失敗しました。%n現在の Windows の設定では%n    "
    u"%2%nに一時ファイルを作成する指定となっています。%n不要なファイルを削除して十分なドライブ容量を確保してください。",
    u"ファイル \"%1\" のオープンに失敗しました。%n他のアプリケーションでファイルが開かれている可能性があります。",
    u"ファイル \"%1\" のデータに不備があります。%nKelvoriaのセーブファイルでは無いか、ファイルが壊れています。",
    u"ファイル \"%1\" のデータに不備があります。%nファイルが壊れているか、データのバージョンが古い可能性があります。",
    u"ファイル  \"%1\" への%2に失敗しました。",
    u"地形作成終了",
    u"現在のマップを閉じる前に保存を行いますか？%n%n    %1 ボタンで保存して閉じます。%n    %2 "
    u"ボタンで保存せずに閉じます。%n    %3 ボタンで地形作成に戻ります。",
    u"終了する前に保存を行いますか？%n%n    %1 ボタンで保存して終了します。%n    %2 ボタンで保存せずに終了します。%n   "
    u" %3 ボタンで地形作成に戻ります。",
};

SaveLoadMessageTable MakeBuiltInMessages() {
    SaveLoadMessageTable table{};
    for (int n = 0; n < kSaveLoadMessageCount; ++n) {
        const auto text = kBuiltIn[n];
        // Copies at most 250 units, which leaves the last unit at the zero that table{} put there;
        // a longer text would be cut, not refused.
        for (std::size_t i = 0; i < text.size() && i + 1 < kSaveLoadMessageUnits; ++i) table[n][i] = text[i];
    }
    return table;
}

} // namespace

const SaveLoadMessageTable& GetBuiltInSaveLoadMessages() {
    static const SaveLoadMessageTable table = MakeBuiltInMessages();
    return table;
}

SaveLoadMessageTable& GetSaveLoadMessageTable() {
    // This is a copy, so writing into the live table leaves the built-in one as it was.
    static SaveLoadMessageTable table = GetBuiltInSaveLoadMessages();
    return table;
}

const char16_t* GetSaveLoadMessage(int n) {
    if (n < 0 || n >= kSaveLoadMessageCount) return nullptr;
    auto& text = GetSaveLoadMessageTable()[n];
    text[kSaveLoadMessageUnits - 1] = 0; // a loaded table might not end its field
    // The pointer leads into the live table, so a later load changes the text under it.
    return text.data();
}

namespace {

// The texts of the buttons a question's text names.
constexpr int kYesText = 5;
constexpr int kNoText = 6;
constexpr int kCancelText = 7;

class TableButtonCaptions final : public shell::MessageBoxCaptions {
public:
    std::string Caption(int buttonId) override {
        const int n = buttonId == shell::kMessageBoxIdYes ? kYesText
            : buttonId == shell::kMessageBoxIdNo          ? kNoText
            : buttonId == shell::kMessageBoxIdCancel      ? kCancelText
                                                          : -1;
        // Any id but these three gives an empty caption.
        const char16_t* text = n >= 0 ? GetSaveLoadMessage(n) : nullptr;
        return text ? os::Utf16ToUtf8(text) : std::string();
    }
};

} // namespace

shell::MessageBoxCaptions& SaveLoadButtonCaptions() {
    static TableButtonCaptions captions;
    return captions;
}
