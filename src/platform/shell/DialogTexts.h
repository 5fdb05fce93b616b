#pragma once
// The texts of the shell's own dialogs (the file and print dialogs and the
// boxes they raise) in the player's language. The game's texts sit above
// this floor and answer through DialogTexts; where they give none, the
// English text shows.
#include <string>

namespace shell {

// In the order of their numbers in the language texts.
enum class DialogText : int {
    OpenTitle,
    SaveTitle,
    LookIn,
    Up,
    FileName,
    FilesOfType,
    FolderMissing,
    NotAFile,
    FileMissing,
    ReadOnly,
    ReplaceFile, // below the path of the file that would be replaced
    PrintTitle,
    Printer,
    PdfNameMissing,
    NotAFileName,
    Count
};
inline constexpr int kDialogTextCount = int(DialogText::Count);

class DialogTexts {
public:
    virtual ~DialogTexts() = default;
    // The text in the player's language (UTF-8); empty: none.
    virtual std::string Text(DialogText which) = 0;
};
// Installs the texts (null: English). The object outlives its use.
void SetDialogTexts(DialogTexts* texts);

// The English text ("" outside the list).
const char* EnglishDialogText(DialogText which);
// What a dialog shows: the installed text, else the English one.
std::string GetDialogText(DialogText which);

} // namespace shell
