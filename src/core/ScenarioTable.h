#pragma once
// The built-in scenarios: their names and the calendar start of each. A game
// whose scenario number is below kScenarioCount is looked up here by its
// name when its session starts; the shipped new games carry these names.
#include <array>
#include <string_view>

struct ScenarioRow {
    std::string_view name; // UTF-8; compared byte for byte with the game's name
    int startYear;
    int startMonth;
    int startDay;
    int startHour;
};

inline constexpr int kScenarioCount = 9;
// The row a name that matches no row is given.
inline constexpr int kFallbackScenarioRow = 8;

inline constexpr std::array<ScenarioRow, kScenarioCount> ScenarioTable = {{
    {"田園風景を持つ臨海都市", 2005, 3, 1, 7},
    {"温泉郷からリゾート都市へ", 2005, 4, 1, 7},
    {"運河が隔てた二つの都", 2006, 1, 1, 14},
    {"平野マップ", 2005, 4, 1, 7},
    {"明るい農村（ＫＲ復刻マップ）", 2005, 4, 1, 7},
    {"ベイエリア（ＫＲ復刻マップ）", 2005, 7, 1, 12},
    {"テストコース１", 2005, 7, 1, 7},
    {"テストコース２", 2005, 7, 1, 7},
    {"テストコース３", 2005, 7, 1, 7},
}};

// The first row whose name equals the game's name; kFallbackScenarioRow
// when none does.
[[nodiscard]] constexpr int FindScenarioRow(std::string_view gameName) {
    for (int row = 0; row < kScenarioCount; ++row)
        if (ScenarioTable[std::size_t(row)].name == gameName) return row;
    return kFallbackScenarioRow;
}
