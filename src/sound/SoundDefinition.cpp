/*
 * Holds the fixed data that describes the game's waves: where each file lies, how it is played and
 * what the music pieces are called. The definition table is writable and ends with a row whose id
 * is -1. Its rows are ordered by id, but ids 177 and 178 have no row, so position and id agree
 * only up to 176; id 179 stands at position 177, and a wave is therefore to be found by its id
 * field. The titles are kept in a separate constant table, and a small helper turns the percent
 * volume of a row into a linear factor.
 */
#include "sound/SoundDefinition.h"

#include <algorithm>
#include <string_view>

namespace {

// Turns a literal into a fixed array of UTF-16 units, so that the titles lie in the table itself
// and need no allocation or later setup. The array is returned by value and does not refer to the
// literal afterwards. The length that counts is in char16_t units, not bytes: the longest title in
// the table below, the one marked 177, takes 18 of them.
constexpr std::array<char16_t, kMusicTitleUnits> MusicTitle(std::u16string_view text) {
    // The braces set every unit to zero. Whatever the copy does not reach stays zero, which both
    // ends the title and pads it; a title of two characters fills units 0 and 1 and leaves zeros
    // from unit 2 on. Evaluation in a constant expression also relies on the array having a value
    // before it is returned.
    std::array<char16_t, kMusicTitleUnits> out{};
    // The copy takes its length from the text alone and does not look at the size of the array. A
    // title must therefore have fewer than kMusicTitleUnits units, so that it fits and at least
    // one zero remains behind it. Check this when adding a longer title, or raise the constant
    // along with it.
    std::copy(text.begin(), text.end(), out.begin());
    return out;
}

// Volumes in the definition table are whole percentages, from 50 to 100 in its real rows.
// Multiplying by this constant brings them to the linear scale in which 1.0 is full level.
constexpr float kPercent = 0.01f;

} // namespace

// wave id, {path, streamed, looped, volume, flag, reserved, fade-in, fade-out,
// bank index, title}
SoundDefinition SoundDefinitionTable[kSoundDefinitionCount + 1] = {
    {0, {"SoundData\\se_s\\se_s01.wav", 0, 0, 100, 0, 0, 0, 100, 0, nullptr}},
    {1, {"SoundData\\se_s\\se_s02.wav", 0, 0, 100, 0, 0, 0, 100, 1, nullptr}},
    {2, {"SoundData\\se_s\\se_s03.wav", 0, 0, 100, 0, 0, 0, 100, 2, nullptr}},
    {3, {"SoundData\\se_s\\se_s04.wav", 0, 0, 100, 0, 0, 0, 100, 3, nullptr}},
    {4, {"SoundData\\se_s\\se_s05.wav", 0, 0, 100, 0, 0, 0, 100, 4, nullptr}},
    {5, {"SoundData\\se_s\\se_s06.wav", 0, 0, 100, 0, 0, 0, 100, 5, nullptr}},
    {6, {"SoundData\\se_s\\se_s07.wav", 0, 0, 100, 0, 0, 0, 100, 6, nullptr}},
    {7, {"SoundData\\se_s\\se_s12.wav", 0, 0, 100, 0, 0, 0, 100, 7, nullptr}},
    {8, {"SoundData\\se_s\\se_s13.wav", 0, 0, 100, 0, 0, 0, 100, 8, nullptr}},
    {9, {"SoundData\\se_s\\se_s14.wav", 0, 0, 100, 0, 0, 0, 100, 9, nullptr}},
    {10, {"SoundData\\se_s\\se_s15.wav", 0, 0, 100, 0, 0, 0, 100, 10, nullptr}},
    {11, {"SoundData\\se_c\\se_c01.wav", 0, 1, 100, 0, 0, 0, 100, 11, nullptr}},
    {12, {"SoundData\\se_c\\se_c02.wav", 0, 1, 100, 0, 0, 0, 100, 12, nullptr}},
    {13, {"SoundData\\se_c\\se_c11.wav", 0, 0, 100, 0, 0, 0, 100, 13, nullptr}},
    {14, {"SoundData\\se_c\\se_c12.wav", 0, 0, 100, 0, 0, 0, 100, 14, nullptr}},
    {15, {"SoundData\\se_c\\se_c13.wav", 0, 0, 100, 0, 0, 0, 100, 15, nullptr}},
    {16, {"SoundData\\se_c\\se_c14.wav", 0, 0, 100, 0, 0, 0, 100, 16, nullptr}},
    {17, {"SoundData\\se_c\\se_c15.wav", 0, 0, 100, 0, 0, 0, 100, 17, nullptr}},
    {18, {"SoundData\\se_c\\se_c16.wav", 0, 0, 100, 0, 0, 0, 100, 18, nullptr}},
    {19, {"SoundData\\se_c\\se_c17.wav", 0, 0, 100, 0, 0, 0, 100, 19, nullptr}},
    {20, {"SoundData\\se_c\\se_c18.wav", 0, 0, 100, 0, 0, 0, 100, 20, nullptr}},
    {21, {"SoundData\\se_c\\se_c19.wav", 0, 0, 100, 0, 0, 0, 100, 21, nullptr}},
    {22, {"SoundData\\se_c\\se_c20.wav", 0, 0, 100, 0, 0, 0, 100, 22, nullptr}},
    {23, {"SoundData\\se_c\\se_c22.wav", 0, 0, 100, 0, 0, 0, 100, 23, nullptr}},
    {24, {"SoundData\\se_c\\se_c23.wav", 0, 0, 100, 0, 0, 0, 100, 24, nullptr}},
    {25, {"SoundData\\se_t\\se_t01.wav", 0, 0, 100, 0, 0, 0, 100, 25, nullptr}},
    {26, {"SoundData\\se_t\\se_t01b.wav", 0, 0, 100, 0, 0, 0, 100, 26, nullptr}},
    {27, {"SoundData\\se_t\\se_t01c.wav", 0, 0, 100, 0, 0, 0, 100, 27, nullptr}},
    {28, {"SoundData\\se_t\\se_t02.wav", 0, 1, 100, 0, 0, 0, 100, 28, nullptr}},
    {29, {"SoundData\\se_t\\se_t02b.wav", 0, 1, 100, 0, 0, 0, 100, 29, nullptr}},
    {30, {"SoundData\\se_t\\se_t02c.wav", 0, 1, 100, 0, 0, 0, 100, 30, nullptr}},
    {31, {"SoundData\\se_t\\se_t03.wav", 0, 0, 100, 0, 0, 0, 100, 31, nullptr}},
    {32, {"SoundData\\se_t\\se_t03b.wav", 0, 0, 100, 0, 0, 0, 100, 32, nullptr}},
    {33, {"SoundData\\se_t\\se_t03c.wav", 0, 0, 100, 0, 0, 0, 100, 33, nullptr}},
    {34, {"SoundData\\se_t\\se_t07.wav", 0, 0, 100, 0, 0, 0, 100, 34, nullptr}},
    {35, {"SoundData\\se_t\\se_t07b.wav", 0, 0, 100, 0, 0, 0, 100, 35, nullptr}},
    {36, {"SoundData\\se_t\\se_t07c.wav", 0, 0, 100, 0, 0, 0, 100, 36, nullptr}},
    {37, {"SoundData\\se_t\\se_t08.wav", 0, 1, 100, 0, 0, 0, 100, 37, nullptr}},
    {38, {"SoundData\\se_t\\se_t08b.wav", 0, 1, 100, 0, 0, 0, 100, 38, nullptr}},
    {39, {"SoundData\\se_t\\se_t08c.wav", 0, 1, 100, 0, 0, 0, 100, 39, nullptr}},
    {40, {"SoundData\\se_t\\se_t09.wav", 0, 0, 100, 0, 0, 0, 100, 40, nullptr}},
    {41, {"SoundData\\se_t\\se_t09b.wav", 0, 0, 100, 0, 0, 0, 100, 41, nullptr}},
    {42, {"SoundData\\se_t\\se_t09c.wav", 0, 0, 100, 0, 0, 0, 100, 42, nullptr}},
    {43, {"SoundData\\se_t\\se_t21.wav", 0, 0, 100, 0, 0, 0, 100, 43, nullptr}},
    {44, {"SoundData\\se_t\\se_t21b.wav", 0, 0, 100, 0, 0, 0, 100, 44, nullptr}},
    {45, {"SoundData\\se_t\\se_t21c.wav", 0, 0, 100, 0, 0, 0, 100, 45, nullptr}},
    {46, {"SoundData\\se_t\\se_t22.wav", 0, 1, 100, 0, 0, 0, 100, 46, nullptr}},
    {47, {"SoundData\\se_t\\se_t22b.wav", 0, 1, 100, 0, 0, 0, 100, 47, nullptr}},
    {48, {"SoundData\\se_t\\se_t22c.wav", 0, 1, 100, 0, 0, 0, 100, 48, nullptr}},
    {49, {"SoundData\\se_t\\se_t23.wav", 0, 0, 100, 0, 0, 0, 100, 49, nullptr}},
    {50, {"SoundData\\se_t\\se_t23b.wav", 0, 0, 100, 0, 0, 0, 100, 50, nullptr}},
    {51, {"SoundData\\se_t\\se_t23c.wav", 0, 0, 100, 0, 0, 0, 100, 51, nullptr}},
    {52, {"SoundData\\se_t\\se_t41.wav", 0, 0, 80, 0, 0, 0, 100, 52, nullptr}},
    {53, {"SoundData\\se_t\\se_t41b.wav", 0, 0, 90, 0, 0, 0, 100, 53, nullptr}},
    {54, {"SoundData\\se_t\\se_t41c.wav", 0, 0, 100, 0, 0, 0, 100, 54, nullptr}},
    {55, {"SoundData\\se_t\\se_t42.wav", 0, 1, 80, 0, 0, 0, 100, 55, nullptr}},
    {56, {"SoundData\\se_t\\se_t42b.wav", 0, 1, 90, 0, 0, 0, 100, 56, nullptr}},
    {57, {"SoundData\\se_t\\se_t42c.wav", 0, 1, 100, 0, 0, 0, 100, 57, nullptr}},
    {58, {"SoundData\\se_t\\se_t43.wav", 0, 0, 80, 0, 0, 0, 100, 58, nullptr}},
    {59, {"SoundData\\se_t\\se_t43b.wav", 0, 0, 90, 0, 0, 0, 100, 59, nullptr}},
    {60, {"SoundData\\se_t\\se_t43c.wav", 0, 0, 100, 0, 0, 0, 100, 60, nullptr}},
    {61, {"SoundData\\se_t\\se_t44.wav", 0, 0, 70, 0, 0, 0, 100, 61, nullptr}},
    {62, {"SoundData\\se_t\\se_t44b.wav", 0, 0, 50, 0, 0, 0, 100, 62, nullptr}},
    {63, {"SoundData\\se_t\\se_t44c.wav", 0, 0, 80, 0, 0, 0, 100, 63, nullptr}},
    {64, {"SoundData\\se_t\\se_t45.wav", 0, 1, 70, 0, 0, 0, 100, 64, nullptr}},
    {65, {"SoundData\\se_t\\se_t45b.wav", 0, 1, 50, 0, 0, 0, 100, 65, nullptr}},
    {66, {"SoundData\\se_t\\se_t45c.wav", 0, 1, 80, 0, 0, 0, 100, 66, nullptr}},
    {67, {"SoundData\\se_t\\se_t46.wav", 0, 0, 70, 0, 0, 0, 100, 67, nullptr}},
    {68, {"SoundData\\se_t\\se_t46b.wav", 0, 0, 50, 0, 0, 0, 100, 68, nullptr}},
    {69, {"SoundData\\se_t\\se_t46c.wav", 0, 0, 80, 0, 0, 0, 100, 69, nullptr}},
    {70, {"SoundData\\se_t\\se_t71.wav", 0, 1, 100, 0, 0, 0, 100, 70, nullptr}},
    {71, {"SoundData\\se_t\\se_th01.wav", 0, 0, 100, 0, 0, 0, 100, 71, nullptr}},
    {72, {"SoundData\\se_t\\se_th02.wav", 0, 0, 100, 0, 0, 0, 100, 72, nullptr}},
    {73, {"SoundData\\se_t\\se_th03.wav", 0, 0, 100, 0, 0, 0, 100, 73, nullptr}},
    {74, {"SoundData\\se_t\\se_th04.wav", 0, 0, 100, 0, 0, 0, 100, 74, nullptr}},
    {75, {"SoundData\\se_t\\se_ts01.wav", 0, 1, 100, 0, 0, 0, 100, 75, nullptr}},
    {76, {"SoundData\\se_t\\se_ts01b.wav", 0, 1, 100, 0, 0, 0, 100, 76, nullptr}},
    {77, {"SoundData\\se_t\\se_ts01c.wav", 0, 1, 100, 0, 0, 0, 100, 77, nullptr}},
    {78, {"SoundData\\se_t\\se_ts02.wav", 0, 0, 100, 0, 0, 0, 100, 78, nullptr}},
    {79, {"SoundData\\se_t\\se_ts03.wav", 0, 0, 100, 0, 0, 0, 100, 79, nullptr}},
    {80, {"SoundData\\se_t\\se_ts04.wav", 0, 0, 100, 0, 0, 0, 100, 80, nullptr}},
    {81, {"SoundData\\se_t\\se_ts05.wav", 0, 0, 100, 0, 0, 0, 100, 81, nullptr}},
    {82, {"SoundData\\se_t\\se_ts06.wav", 0, 0, 100, 0, 0, 0, 100, 82, nullptr}},
    {83, {"SoundData\\se_t\\se_t01p.wav", 0, 0, 100, 0, 0, 0, 50, 83, nullptr}},
    {84, {"SoundData\\se_t\\se_t01bp.wav", 0, 0, 100, 0, 0, 0, 50, 84, nullptr}},
    {85, {"SoundData\\se_t\\se_t01cp.wav", 0, 0, 100, 0, 0, 0, 50, 85, nullptr}},
    {86, {"SoundData\\se_t\\se_t02p.wav", 0, 1, 100, 0, 0, 0, 50, 86, nullptr}},
    {87, {"SoundData\\se_t\\se_t02bp.wav", 0, 1, 100, 0, 0, 0, 50, 87, nullptr}},
    {88, {"SoundData\\se_t\\se_t02cp.wav", 0, 1, 100, 0, 0, 0, 50, 88, nullptr}},
    {89, {"SoundData\\se_t\\se_t03p.wav", 0, 0, 100, 0, 0, 0, 50, 89, nullptr}},
    {90, {"SoundData\\se_t\\se_t03bp.wav", 0, 0, 100, 0, 0, 0, 50, 90, nullptr}},
    {91, {"SoundData\\se_t\\se_t03cp.wav", 0, 0, 100, 0, 0, 0, 50, 91, nullptr}},
    {92, {"SoundData\\se_t\\se_t07p.wav", 0, 0, 100, 0, 0, 0, 50, 92, nullptr}},
    {93, {"SoundData\\se_t\\se_t07bp.wav", 0, 0, 100, 0, 0, 0, 50, 93, nullptr}},
    {94, {"SoundData\\se_t\\se_t07cp.wav", 0, 0, 100, 0, 0, 0, 50, 94, nullptr}},
    {95, {"SoundData\\se_t\\se_t08p.wav", 0, 1, 100, 0, 0, 0, 50, 95, nullptr}},
    {96, {"SoundData\\se_t\\se_t08bp.wav", 0, 1, 100, 0, 0, 0, 50, 96, nullptr}},
    {97, {"SoundData\\se_t\\se_t08cp.wav", 0, 1, 100, 0, 0, 0, 50, 97, nullptr}},
    {98, {"SoundData\\se_t\\se_t09p.wav", 0, 0, 100, 0, 0, 0, 50, 98, nullptr}},
    {99, {"SoundData\\se_t\\se_t09bp.wav", 0, 0, 100, 0, 0, 0, 50, 99, nullptr}},
    {100, {"SoundData\\se_t\\se_t09cp.wav", 0, 0, 100, 0, 0, 0, 50, 100, nullptr}},
    {101, {"SoundData\\se_t\\se_t21p.wav", 0, 0, 100, 0, 0, 0, 50, 101, nullptr}},
    {102, {"SoundData\\se_t\\se_t21bp.wav", 0, 0, 100, 0, 0, 0, 50, 102, nullptr}},
    {103, {"SoundData\\se_t\\se_t21cp.wav", 0, 0, 100, 0, 0, 0, 50, 103, nullptr}},
    {104, {"SoundData\\se_t\\se_t22p.wav", 0, 1, 100, 0, 0, 0, 50, 104, nullptr}},
    {105, {"SoundData\\se_t\\se_t22bp.wav", 0, 1, 100, 0, 0, 0, 50, 105, nullptr}},
    {106, {"SoundData\\se_t\\se_t22cp.wav", 0, 1, 100, 0, 0, 0, 50, 106, nullptr}},
    {107, {"SoundData\\se_t\\se_t23p.wav", 0, 0, 100, 0, 0, 0, 50, 107, nullptr}},
    {108, {"SoundData\\se_t\\se_t23bp.wav", 0, 0, 100, 0, 0, 0, 50, 108, nullptr}},
    {109, {"SoundData\\se_t\\se_t23cp.wav", 0, 0, 100, 0, 0, 0, 50, 109, nullptr}},
    {110, {"SoundData\\se_t\\se_t41p.wav", 0, 0, 80, 0, 0, 0, 50, 110, nullptr}},
    {111, {"SoundData\\se_t\\se_t41bp.wav", 0, 0, 90, 0, 0, 0, 50, 111, nullptr}},
    {112, {"SoundData\\se_t\\se_t41cp.wav", 0, 0, 100, 0, 0, 0, 50, 112, nullptr}},
    {113, {"SoundData\\se_t\\se_t42p.wav", 0, 1, 80, 0, 0, 0, 50, 113, nullptr}},
    {114, {"SoundData\\se_t\\se_t42bp.wav", 0, 1, 90, 0, 0, 0, 50, 114, nullptr}},
    {115, {"SoundData\\se_t\\se_t42cp.wav", 0, 1, 100, 0, 0, 0, 50, 115, nullptr}},
    {116, {"SoundData\\se_t\\se_t43p.wav", 0, 0, 80, 0, 0, 0, 50, 116, nullptr}},
    {117, {"SoundData\\se_t\\se_t43bp.wav", 0, 0, 90, 0, 0, 0, 50, 117, nullptr}},
    {118, {"SoundData\\se_t\\se_t43cp.wav", 0, 0, 100, 0, 0, 0, 50, 118, nullptr}},
    {119, {"SoundData\\se_t\\se_t44p.wav", 0, 0, 70, 0, 0, 0, 50, 119, nullptr}},
    {120, {"SoundData\\se_t\\se_t44bp.wav", 0, 0, 50, 0, 0, 0, 50, 120, nullptr}},
    {121, {"SoundData\\se_t\\se_t44cp.wav", 0, 0, 80, 0, 0, 0, 50, 121, nullptr}},
    {122, {"SoundData\\se_t\\se_t45p.wav", 0, 1, 70, 0, 0, 0, 50, 122, nullptr}},
    {123, {"SoundData\\se_t\\se_t45bp.wav", 0, 1, 50, 0, 0, 0, 50, 123, nullptr}},
    {124, {"SoundData\\se_t\\se_t45cp.wav", 0, 1, 80, 0, 0, 0, 50, 124, nullptr}},
    {125, {"SoundData\\se_t\\se_t46p.wav", 0, 0, 70, 0, 0, 0, 50, 125, nullptr}},
    {126, {"SoundData\\se_t\\se_t46bp.wav", 0, 0, 50, 0, 0, 0, 50, 126, nullptr}},
    {127, {"SoundData\\se_t\\se_t46cp.wav", 0, 0, 80, 0, 0, 0, 50, 127, nullptr}},
    {128, {"SoundData\\se_t\\se_t71p.wav", 0, 1, 100, 0, 0, 0, 50, 128, nullptr}},
    {129, {"SoundData\\se_t\\se_th01p.wav", 0, 0, 100, 0, 0, 0, 50, 129, nullptr}},
    {130, {"SoundData\\se_t\\se_th02p.wav", 0, 0, 100, 0, 0, 0, 50, 130, nullptr}},
    {131, {"SoundData\\se_t\\se_th03p.wav", 0, 0, 100, 0, 0, 0, 50, 131, nullptr}},
    {132, {"SoundData\\se_t\\se_th04p.wav", 0, 0, 100, 0, 0, 0, 50, 132, nullptr}},
    {133, {"SoundData\\se_t\\se_ts01p.wav", 0, 1, 100, 0, 0, 0, 50, 133, nullptr}},
    {134, {"SoundData\\se_t\\se_ts01bp.wav", 0, 1, 100, 0, 0, 0, 50, 134, nullptr}},
    {135, {"SoundData\\se_t\\se_ts01cp.wav", 0, 1, 100, 0, 0, 0, 50, 135, nullptr}},
    {136, {"SoundData\\se_t\\se_ts02p.wav", 0, 0, 100, 0, 0, 0, 50, 136, nullptr}},
    {137, {"SoundData\\se_t\\se_ts03p.wav", 0, 0, 100, 0, 0, 0, 50, 137, nullptr}},
    {138, {"SoundData\\se_t\\se_ts04p.wav", 0, 0, 100, 0, 0, 0, 50, 138, nullptr}},
    {139, {"SoundData\\se_t\\se_ts05p.wav", 0, 0, 100, 0, 0, 0, 50, 139, nullptr}},
    {140, {"SoundData\\se_t\\se_ts06p.wav", 0, 0, 100, 0, 0, 0, 50, 140, nullptr}},
    {141, {"SoundData\\se_z\\se_z01.wav", 0, 0, 100, 0, 0, 0, 100, 141, nullptr}},
    {142, {"SoundData\\se_z\\se_z02.wav", 0, 1, 100, 0, 0, 0, 100, 142, nullptr}},
    {143, {"SoundData\\se_z\\se_z04.wav", 0, 0, 100, 0, 0, 0, 100, 143, nullptr}},
    {144, {"SoundData\\se_z\\se_z05.wav", 0, 0, 100, 0, 0, 0, 100, 144, nullptr}},
    {145, {"SoundData\\se_z\\se_z06.wav", 0, 0, 100, 0, 0, 0, 100, 145, nullptr}},
    {146, {"SoundData\\se_z\\se_z07.wav", 0, 0, 100, 0, 0, 0, 100, 146, nullptr}},
    {147, {"SoundData\\se_z\\se_z08.wav", 0, 0, 100, 0, 0, 0, 100, 147, nullptr}},
    {148, {"SoundData\\se_z\\se_z09.wav", 0, 1, 100, 0, 0, 0, 100, 148, nullptr}},
    {149, {"SoundData\\se_z\\se_z10.wav", 0, 1, 100, 0, 0, 0, 100, 149, nullptr}},
    {150, {"SoundData\\se_z\\se_z11.wav", 0, 1, 100, 0, 0, 0, 100, 150, nullptr}},
    {151, {"SoundData\\se_z\\se_z12.wav", 0, 0, 100, 0, 0, 0, 100, 151, nullptr}},
    {152, {"SoundData\\se_z\\se_z13.wav", 0, 0, 100, 0, 0, 0, 100, 152, nullptr}},
    {153, {"SoundData\\se_z\\se_z14.wav", 0, 1, 100, 0, 0, 0, 100, 153, nullptr}},
    {154, {"SoundData\\se_z\\se_z15.wav", 0, 1, 100, 0, 0, 0, 100, 154, nullptr}},
    {155, {"SoundData\\se_z\\se_z16.wav", 0, 0, 100, 0, 0, 0, 100, 155, nullptr}},
    {156, {"SoundData\\se_z\\se_z17.wav", 0, 0, 100, 0, 0, 0, 100, 156, nullptr}},
    {157, {"SoundData\\se_z\\se_z18.wav", 0, 0, 100, 0, 0, 0, 100, 157, nullptr}},
    {158, {"SoundData\\Whip 06b.wav", 0, 0, 100, 0, 0, 0, 100, 158, nullptr}},
    {159, {"SoundData\\bgm\\bgm00.wav", 1, 0, 95, 0, 0, 0, 500, 159, nullptr}},
    {160, {"SoundData\\bgm\\bgm01.wav", 1, 0, 95, 0, 0, 0, 500, 160, nullptr}},
    {161, {"SoundData\\bgm\\bgm02.wav", 1, 0, 95, 0, 0, 0, 500, 161, nullptr}},
    {162, {"SoundData\\bgm\\bgm03.wav", 1, 0, 95, 0, 0, 0, 500, 162, nullptr}},
    {163, {"SoundData\\bgm\\bgm04.wav", 1, 0, 95, 0, 0, 0, 500, 163, nullptr}},
    {164, {"SoundData\\bgm\\bgm05.wav", 1, 0, 95, 0, 0, 0, 500, 164, nullptr}},
    {165, {"SoundData\\bgm\\bgm06.wav", 1, 0, 95, 0, 0, 0, 500, 165, nullptr}},
    {166, {"SoundData\\bgm\\bgm07.wav", 1, 0, 95, 0, 0, 0, 500, 166, nullptr}},
    {167, {"SoundData\\bgm\\bgm08.wav", 1, 0, 95, 0, 0, 0, 500, 167, nullptr}},
    {168, {"SoundData\\bgm\\bgm09.wav", 1, 0, 95, 0, 0, 0, 500, 168, nullptr}},
    {169, {"SoundData\\bgm\\bgm10.wav", 1, 0, 95, 0, 0, 0, 500, 169, nullptr}},
    {170, {"SoundData\\bgm\\bgm11.wav", 1, 0, 95, 0, 0, 0, 500, 170, nullptr}},
    {171, {"SoundData\\bgm\\bgm12.wav", 1, 0, 95, 0, 0, 0, 500, 171, nullptr}},
    {172, {"SoundData\\bgm\\bgm13.wav", 1, 0, 95, 0, 0, 0, 500, 172, nullptr}},
    {173, {"Works_Loco\\Sound\\bgm14.wav", 1, 0, 95, 0, 0, 0, 500, -1, nullptr}},
    {174, {"Works_Loco\\Sound\\bgm15.wav", 1, 0, 95, 0, 0, 0, 500, -1, nullptr}},
    {175, {"Works_Land\\Sound\\bgm16.wav", 1, 0, 95, 0, 0, 0, 500, -1, nullptr}},
    {176, {"Works_Land\\Sound\\bgm17.wav", 1, 0, 95, 0, 0, 0, 500, -1, nullptr}},
    {179, {"Works_Schedule\\Sound\\bgm20.wav", 1, 0, 95, 0, 0, 0, 500, -1, nullptr}},
    {180, {"Works_Schedule\\Sound\\bgm21.wav", 1, 0, 95, 0, 0, 0, 500, -1, nullptr}},
    {-1, {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}},
};

// One title for each music wave, in order of id without gaps: by the numbers beside the rows, the
// index is the id less 159. Wave 163 has its title at index 4 and wave 180 at index 21, the last
// of 22 rows. Rows 177 and 178 are present although the definition table has no such ids; taking
// them out would move the titles of 179 and 180 down by two. A new title belongs at the end,
// together with a larger kMusicTitleCount, since surplus rows do not compile and missing ones
// would be empty titles.
const std::array<std::array<char16_t, kMusicTitleUnits>, kMusicTitleCount> MusicTitleTable = {
    MusicTitle(u"ＫＶ プロローグ"),                     // 159
    MusicTitle(u"ＫＶ エピローグ"),                     // 160
    MusicTitle(u"ＫＶ ファンファーレ"),                 // 161
    MusicTitle(u"ＫＵ ジオフロント"),                   // 162
    MusicTitle(u"ＫＵ 渓谷"),                           // 163
    MusicTitle(u"ハンモックとそよ風"),                  // 164
    MusicTitle(u"目覚め"),                              // 165
    MusicTitle(u"マルノウチウォーキン"),                // 166
    MusicTitle(u"カラーチェンジズ"),                    // 167
    MusicTitle(u"ＡＭ ９：００"),                       // 168
    MusicTitle(u"初雪"),                                // 169
    MusicTitle(u"街角の女"),                            // 170
    MusicTitle(u"神の御子は今宵しも"),                  // 171
    MusicTitle(u"ファンファーレ"),                      // 172
    MusicTitle(u"ロコ・ワークス オープニング"),         // 173
    MusicTitle(u"ロコ・ワークス"),                      // 174
    MusicTitle(u"ランド・ワークス オープニング"),       // 175
    MusicTitle(u"ランド・ワークス"),                    // 176
    MusicTitle(u"スケジュール・ワークス オープニング"), // 177
    MusicTitle(u"スケジュール・ワークス"),              // 178
    MusicTitle(u"シュプール"),                          // 179
    MusicTitle(u"隅田川のサンバ"),                      // 180
};

// Gives the linear factor by which a wave's own volume scales its playback. The result is never 0
// for the rows of the table: a missing entry or a zero volume yields 0.01, the same as a volume of
// 1. A caller thus needs no null check of its own, but it cannot silence a wave by setting its
// volume to 0. Nothing limits the upper end, so a volume of 150 would give 1.5.
float DefinitionVolumeFactor(const MusicListEntry* entry) {
    // The null test has to stand first, because the second half reads through the pointer. The
    // closing row of the definition table, with volume 0, would also take this path.
    if (!entry || entry->volume == 0) return kPercent;
    // The cast makes the whole product single precision. A music row with volume 95 gives 0.95, an
    // effect row with 50 gives 0.5, and 100 gives full level.
    return static_cast<float>(entry->volume) * kPercent;
}
