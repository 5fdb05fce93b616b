#pragma once
// The recipe table of the scrambled model container: one copy, read by the
// game's restorer and by the install-data writer that makes the containers.
// A recipe permutes the data bytes of one block and exclusive-ors the whole
// 32-bit words of the result with up to three values.
#include <array>
#include <cstdint>

namespace model_container {

inline constexpr uint32_t kRecipeCount = 94;
inline constexpr uint8_t kFirstSelector = 32; // selectors 32 to 125 name recipes
inline constexpr uint8_t kLastSelector = 125;
inline constexpr uint8_t kFirstEscape = 126;    // 126 to 255 escape
inline constexpr uint32_t kMaxBlockLength = 18; // the position table's room
inline constexpr uint32_t kRecipeSteps = 3;
inline constexpr uint32_t kStepExclusiveOr = 2;      // the one step type that changes bytes
inline constexpr uint32_t kShortestWrittenBlock = 4; // the table's lengths run from here...
inline constexpr uint32_t kLongestWrittenBlock = 16; // ...to here

struct Recipe {
    std::array<uint32_t, kRecipeSteps> stepType{};
    std::array<uint32_t, kRecipeSteps> stepValue{};
    uint16_t length = 0;
    // Output byte i of a block is data byte positions[i].
    std::array<int8_t, kMaxBlockLength> positions{};
};

namespace detail {

// A fixed linear congruential sequence, so the table is the same constant
// in every build.
struct TableRandom {
    uint32_t state;
    constexpr uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state;
    }
};

constexpr std::array<Recipe, kRecipeCount> MakeRecipes() {
    std::array<Recipe, kRecipeCount> table{};
    TableRandom random{0x4B564D31u};
    const uint32_t kSpan = kLongestWrittenBlock - kShortestWrittenBlock + 1;
    for (uint32_t r = 0; r < kRecipeCount; ++r) {
        Recipe& recipe = table[r];
        recipe.length = uint16_t(kShortestWrittenBlock + random.Next() % kSpan);
        for (uint32_t i = 0; i < recipe.length; ++i) recipe.positions[i] = int8_t(i);
        for (uint32_t i = recipe.length; i-- > 1;) {
            const uint32_t j = (random.Next() >> 8) % (i + 1);
            const int8_t t = recipe.positions[i];
            recipe.positions[i] = recipe.positions[j];
            recipe.positions[j] = t;
        }
        for (uint32_t s = 0; s < kRecipeSteps; ++s) {
            // Half the steps exclusive-or; the others are of types that do
            // nothing, which the restorer must skip.
            const uint32_t pick = random.Next() >> 16;
            recipe.stepType[s] = (pick & 1) ? kStepExclusiveOr : (pick >> 1) % 2 ? 1u : 3u;
            recipe.stepValue[s] = random.Next();
        }
    }
    // A few recipes with a known shape: a six-byte block with one
    // exclusive-or (its last two bytes are only permuted), exclusive-ors by
    // zero, and a recipe that only permutes.
    table[0].length = 6;
    table[0].positions = {};
    for (uint32_t i = 0; i < 6; ++i) table[0].positions[i] = int8_t((i + 2) % 6);
    table[0].stepType = {kStepExclusiveOr, 0, 1};
    table[1].stepType = {kStepExclusiveOr, kStepExclusiveOr, 0};
    table[1].stepValue = {0, 0, 0};
    table[2].stepType = {0, 1, 3};
    // The writer's last blocks need a recipe of the shortest length.
    table[3].length = uint16_t(kShortestWrittenBlock);
    table[3].positions = {3, 1, 0, 2};
    return table;
}

} // namespace detail

inline constexpr std::array<Recipe, kRecipeCount> kRecipes = detail::MakeRecipes();

// Every recipe's positions are a permutation of its block (so the writer can
// invert it) and its length lies in the writer's range.
constexpr bool RecipesAreSound() {
    for (const Recipe& r : kRecipes) {
        if (r.length < kShortestWrittenBlock || r.length > kLongestWrittenBlock) return false;
        bool seen[kMaxBlockLength] = {};
        for (uint32_t i = 0; i < r.length; ++i) {
            const int p = r.positions[i];
            if (p < 0 || p >= int(r.length) || seen[p]) return false;
            seen[p] = true;
        }
    }
    return true;
}
static_assert(RecipesAreSound());

} // namespace model_container
