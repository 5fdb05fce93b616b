#pragma once
// String resources: the start-up and device messages are looked up by
// number in the current resource module, which is the language module's
// string table when one is loaded and the program's own compiled-in table
// otherwise.
#include "platform/os/FileBytes.h"

#include <initializer_list>
#include <string>
#include <string_view>

// The start-up texts: the program cannot report its start-up errors without
// them, so a language module lacking one is damaged.
inline constexpr unsigned kStartupTextIds[] = {143, 147, 148, 149, 150, 151, 152};
// The program's own text for a language module that exists but cannot be
// used ("%s" the title, then the module's path).
inline constexpr unsigned kModuleDamagedText = 153;

// The texts of the shell's dialogs (shell::DialogText in order) from this
// id on.
inline constexpr unsigned kFirstDialogTextId = 160;

// The texts that say why a file could not be read or written, one for each
// os::FileFailureCause but Other, in its order, from this id on.
inline constexpr unsigned kFirstFileCauseTextId = 180;
inline constexpr unsigned kFileCauseTextCount = 6;

// The options and shortcut keys could be written neither into the install's
// Data folder nor into the user's configuration folder ("%s" the latter).
inline constexpr unsigned kSettingsNotSavedText = 186;

// The string of that id from the current resource module; empty when it
// has none.
std::string LoadResourceString(unsigned id);
// The string of that id from the program's own table.
std::string LoadOwnResourceString(unsigned id);
// Why a file could not be read or written, in the current language (the
// program's own text where the module has none); empty for Other.
std::string FileFailureCauseText(os::FileFailureCause cause);
// The product title: string 128 of the program's own table.
std::string GetAppTitle();

// Fills the "%s" inserts of a resource pattern in order ("%%" is a percent
// sign). Resource texts come from data files, so they are never used as a
// printf format: any other "%" sequence is copied as it stands, and a
// missing insert is empty.
std::string FormatResourceText(std::string_view pattern, std::initializer_list<std::string_view> inserts);

namespace os {
class StringTable;
}
#include <memory>

// The language module's table becomes the current resource module (null:
// the program's own table is current again). Set and cleared by the
// application object on the main thread; read by any thread.
void SetCurrentResourceTable(std::shared_ptr<const os::StringTable> table);
std::shared_ptr<const os::StringTable> GetCurrentResourceTable();

namespace shell {
class DialogTexts;
}
// The shell's dialog texts from the current resource module (kFirstDialogTextId
// on); where the module has none, the dialogs show their English texts.
shell::DialogTexts& ResourceDialogTexts();
