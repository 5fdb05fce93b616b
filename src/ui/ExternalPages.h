#pragma once
// The system menu's outside pages: the manual shipped with the game and the
// maker's two web pages, opened by the desktop's opener ("xdg-open") with an
// argument vector, never through a shell. A run without a display records
// the request instead of starting anything.
#include <string>
#include <string_view>

// The maker's pages.
inline constexpr std::string_view kMakerHomePage = "https://kelvoria.example.org/";
inline constexpr std::string_view kMakerUserPage = "https://kelvoria.example.org/user/";
// The manual, under the game's folder.
inline constexpr std::string_view kManualPath = "Document\\Manual\\Manual.html";
// The desktop's opener, looked for in the absolute folders of PATH.
inline constexpr std::string_view kOpenerName = "xdg-open";

// Opens a page or a file (a native path). True when the opener started (or
// the request was recorded).
[[nodiscard]] bool OpenExternalTarget(std::string_view target);
// Opens the manual; false when it is not installed.
[[nodiscard]] bool OpenManual();

// While set, requests are recorded, not started (headless runs and tests).
void SetExternalOpenRecordOnly(bool recordOnly);
// The last request's target (empty: none since the start or the last clear).
const std::string& LastExternalOpenRequest();
void ClearExternalOpenRequest();
