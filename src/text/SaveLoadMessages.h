#pragma once
// The message table of the saved-game controller: 28 texts of at most 250
// UTF-16 units (251 with the terminator), 14,056 bytes in all. It starts with
// the built-in Japanese texts; loading a language text file copies that
// language's table over it.
#include "platform/shell/MessageBox.h"

#include <array>
#include <cstddef>
#include <string>

inline constexpr int kSaveLoadMessageCount = 28;
inline constexpr std::size_t kSaveLoadMessageUnits = 251;
using SaveLoadMessageText = std::array<char16_t, kSaveLoadMessageUnits>;
using SaveLoadMessageTable = std::array<SaveLoadMessageText, kSaveLoadMessageCount>;
static_assert(sizeof(SaveLoadMessageTable) == 14'056);

// The live table (the language loader writes into it).
SaveLoadMessageTable& GetSaveLoadMessageTable();
// The built-in Japanese table.
const SaveLoadMessageTable& GetBuiltInSaveLoadMessages();
// Text n (always terminated), or null outside 0 to 27.
const char16_t* GetSaveLoadMessage(int n);

// The message boxes' Yes, No and Cancel in the table's language (texts 5 to
// 7, the words the questions name); OK keeps its name.
shell::MessageBoxCaptions& SaveLoadButtonCaptions();
