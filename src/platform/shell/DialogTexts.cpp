/*
 * Gives the shell's dialogs their texts: GetDialogText asks the installed object first and falls
 * back to the fixed English list.
 */
#include "platform/shell/DialogTexts.h"

#include <atomic>

namespace shell {

namespace {

// One entry for each DialogText, in the order of the enumeration, whose value is the index.
constexpr const char* kEnglish[kDialogTextCount] = {
    "Open",
    "Save As",
    "Look in:",
    "Up",
    "File name:",
    "Files of type:",
    "The folder does not exist. Check the path and try again.",
    "This is not a file. Choose another name.",
    "The file was not found. Check the file name and try again.",
    "The file is read-only. Use another name.",
    "This file already exists.\nDo you want to replace it?",
    "Print",
    "Printer:",
    "Type the name of the PDF file to print to.",
    "This is not a file name.",
};

std::atomic<DialogTexts*> g_texts{nullptr};

} // namespace

void SetDialogTexts(DialogTexts* texts) { g_texts = texts; }

const char* EnglishDialogText(DialogText which) {
    const int n = int(which);
    return n >= 0 && n < kDialogTextCount ? kEnglish[n] : "";
}

std::string GetDialogText(DialogText which) {
    // Loaded once, so the null test and the call see the same object.
    DialogTexts* texts = g_texts.load();
    std::string text = texts ? texts->Text(which) : std::string();
    return text.empty() ? std::string(EnglishDialogText(which)) : text;
}

} // namespace shell
