#pragma once
// The language menu (window 122): one button per language the player can
// choose, the current one pressed. A language is offered when this build
// offers it and its language text file is installed (else choosing it
// would fall back to the Japanese texts without a word).
//
// Main thread only, inside the frame's scene.
#include <array>
#include <cstdint>

inline constexpr int kLanguageMenuWidth = 223;
inline constexpr int kLanguageMenuBaseHeight = 56;
inline constexpr int kLanguageMenuRowStep = 20;
// The languages this build offers: all nine.
inline constexpr std::array<std::uint8_t, 9> LanguageOffered = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// Whether the language shows in the menu.
bool IsLanguageOffered(int language);
void DrawLanguageMenu(int x, int y, int alpha);
