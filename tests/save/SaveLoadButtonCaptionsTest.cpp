// The message boxes' buttons take Yes, No and Cancel from the saved-game
// message table, so they speak the language of the texts that name them.
#include "text/SaveLoadMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

void Put(SaveLoadMessageText& field, std::u16string_view text) {
    field.fill(0);
    std::copy(text.begin(), text.end(), field.begin());
}

TEST(SaveLoadButtonCaptionsTest, TheCaptionsFollowTheMessageTable) {
    const SaveLoadMessageTable kept = GetSaveLoadMessageTable();
    shell::MessageBoxCaptions& captions = SaveLoadButtonCaptions();
    struct Case {
        int id;
        const char* japanese;
        const char* german;
    };
    const Case cases[] = {
        {shell::kMessageBoxIdYes, "はい", "Ja"}, {shell::kMessageBoxIdNo, "いいえ", "Nein"},
        {shell::kMessageBoxIdCancel, "キャンセル", "Abbrechen"},
        {shell::kMessageBoxIdOk, "", ""}, // no text names it: the box shows "OK"
    };
    GetSaveLoadMessageTable() = GetBuiltInSaveLoadMessages();
    for (const Case& c : cases) EXPECT_EQ(captions.Caption(c.id), c.japanese) << c.id;

    SaveLoadMessageTable& table = GetSaveLoadMessageTable();
    Put(table[5], u"Ja");
    Put(table[6], u"Nein");
    Put(table[7], u"Abbrechen");
    for (const Case& c : cases) EXPECT_EQ(captions.Caption(c.id), c.german) << c.id;
    GetSaveLoadMessageTable() = kept;
}

} // namespace
