#pragma once
// The constant tables of the development rules: what each structure type
// costs the station that builds it, the grade of place it needs, its timer
// factor and density brush, the district shares it checks and the road it
// must face; and, per district type and score band, the categories the
// rules try to build.
#include <array>
#include <cstdint>
#include <span>

inline constexpr int kDevelopmentRuleCategories = 45;
inline constexpr int kDevelopmentRuleSubtypes = 32;
inline constexpr int kDistrictTypes = 7;
inline constexpr int kScoreBands = 7;
inline constexpr int kDevelopmentClasses = 7;

// Share flags: bit 7 set skips the share check; else bit k (1..6) asks for
// the check of class k.
inline constexpr std::uint8_t kNoShareCheck = 0x80;
// A facing side that is not there.
inline constexpr std::int8_t kNoFacingSide = -1;
// A density brush that is not there.
inline constexpr std::int8_t kNoDensityBrush = -1;
// The highest timer factor; it also marks types that are never replaced.
inline constexpr int kMaxTimerFactor = 10;

struct DevelopmentRuleEntry {
    std::int32_t cost = 0;  // passenger cost / 10
    std::int32_t grade = 0; // 0..6, for PassesGrade
    std::uint8_t timerFactor = 0;
    std::int8_t densityBrush = 0;
    std::uint8_t shareFlags = 0;
    std::uint8_t roadFlag = 0;                // 1: needs road access on some side when it has no facing side
    std::array<std::int8_t, 4> facingSides{}; // per direction: the probe that must be a through road
};

using DevelopmentRuleTableData =
    std::array<std::array<DevelopmentRuleEntry, kDevelopmentRuleSubtypes>, kDevelopmentRuleCategories>;
extern const DevelopmentRuleTableData DevelopmentRuleTable;

// The entry of (category, subtype); an all-zero entry outside the table.
[[nodiscard]] const DevelopmentRuleEntry& GetDevelopmentRule(int category, int subtype);
// The timer factor, values above 10 counted as 10.
[[nodiscard]] int DevelopmentTimerFactor(int category, int subtype);

// One pair of a build list: the category and its chance in tenths.
struct BuildChance {
    std::int8_t category = 0;
    std::int8_t chance = 0;
};
// The list of (district type, score band), tried in order.
[[nodiscard]] std::span<const BuildChance> DevelopmentBuildList(int districtType, int band);

// The band 0..6 of a cell score.
[[nodiscard]] int ScoreBand(int score);
