// The compiled-in tables of the development rules: the score bands, the walk
// down a build list, and entries of the rule table.
#include "sim/DevelopmentRuleTables.h"
#include "sim/DevelopmentRules.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// The cases sit on both sides of each edge: 5 and 6, 39 and 40, 49 and 50, 79 and 80, 109 and 110,
// 229 and 230. The outer bands are open, so -1000 still falls in band 0 and 100000 in band 6.
TEST(DevelopmentRuleTablesTest, ScoreBands) {
    struct Case {
        int score;
        int band;
    };
    const Case cases[] = {{-1000, 0}, {5, 0}, {6, 1}, {39, 1}, {40, 2}, {49, 2}, {50, 3}, {79, 3}, {80, 4}, {109, 4},
        {110, 5}, {229, 5}, {230, 6}, {100000, 6}};
    for (const Case& c : cases) EXPECT_EQ(ScoreBand(c.score), c.band) << c.score;
}

TEST(DevelopmentRuleTablesTest, BuildListWalkTakesTheFirstPairWhoseChanceBeatsItsDraw) {
    struct Case {
        int type;
        int band;
        std::vector<int> draws; // one per pair tried
        int category;
    };
    const std::vector<Case> cases = {
        {0, 0, {9}, 4},           // 10 tenths always
        {0, 1, {5, 4}, 11},       // 4:5 fails at 5, 11:5 takes 4
        {0, 1, {5, 5}, -1},       // nothing taken
        {0, 1, {15, 4}, 11},      // draws are taken mod 10: 15 is 5
        {4, 1, {4}, 11},          // type 4 lists houses first
        {3, 5, {2, 2, 0}, 19},    // 17:2, 18:2 fail; 19:1 takes 0
        {3, 6, {2, 2, 9, 0}, 20}, // band 6 is band 5
        {0, 6, {0}, 37},          // band 6 of type 0 is its band 5
        {4, 6, {1}, 37},          // types 4: bands 5 and 6 are band 4
        {1, 6, {5, 0}, 41},       // type 1's own band 6
        {6, 2, {3}, 21},
        {5, 5, {1}, 29},
        {2, 5, {9, 1}, 23},
    };
    for (const Case& c : cases) {
        std::size_t next = 0;
        // The draws are fed in order, and at() throws if the walk asks for more than the case
        // lists, so a walk that goes on too long fails the test.
        const int got = ChooseBuildCategory(c.type, c.band, [&] { return c.draws.at(next++); });
        EXPECT_EQ(got, c.category) << "type " << c.type << " band " << c.band;
        // Checks where the walk stopped. After a hit, exactly the listed draws were used: with 5
        // and 4 for type 0, band 1, the second pair takes and next is 2. After a miss, each pair
        // of the list must have drawn once.
        EXPECT_EQ(next, c.category == -1 ? DevelopmentBuildList(c.type, c.band).size() : c.draws.size());
    }
    // A draw of 0 beats the chance of a pair of even one tenth, so -1 here comes from the type or
    // band being out of range and not from bad luck.
    EXPECT_EQ(ChooseBuildCategory(7, 0, [] { return 0; }), -1);
    EXPECT_EQ(ChooseBuildCategory(0, 7, [] { return 0; }), -1);
}

// Compares chosen entries field by field. A listed entry without facing sides holds -1 in all four
// places, while an unlisted one holds zeros, so the facing array tells the two apart even when the
// cost is 0 in both.
TEST(DevelopmentRuleTablesTest, EntriesAsPrinted) {
    struct Case {
        int category, subtype, cost, grade, factor, brush;
        unsigned flags;
        int road;
        std::array<int, 4> facing;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, -1, 0x80, 0, {-1, -1, -1, -1}},
        {4, 4, 2, 1, 1, 0, 0x80, 0, {-1, -1, -1, -1}},
        {10, 0, 240, 0, 10, -1, 0x80, 0, {-1, -1, -1, -1}},
        {11, 2, 30, 2, 1, 1, 0x40, 0, {-1, -1, -1, -1}},
        {13, 1, 259, 0, 6, 1, 0x40, 0, {0, 1, 2, 3}},
        {15, 3, 251, 4, 6, 2, 0x1C, 0, {0, 1, 2, 3}},
        {17, 6, 105, 3, 5, 2, 0x0C, 0, {0, 1, 2, 3}},
        {18, 1, 112, 4, 6, 2, 0x08, 0, {2, 3, 0, 1}},
        {18, 3, 130, 4, 6, 2, 0x08, 1, {-1, -1, -1, -1}},
        {19, 11, 445, 5, 7, 3, 0x08, 1, {-1, -1, -1, -1}},
        {20, 7, 2083, 6, 8, 4, 0x08, 1, {0, 3, 0, 3}},
        {20, 10, 2513, 6, 8, 4, 0x08, 1, {0, 1, 0, 1}},
        {22, 0, 211, 3, 6, 3, 0x0C, 1, {1, 2, 3, 0}},
        {23, 2, 2325, 5, 7, 4, 0x3C, 0, {0, 1, 2, 3}},
        {24, 1, 40, 3, 3, 3, 0x10, 1, {-1, -1, -1, -1}},
        {34, 3, 0, 0, 10, -1, 0x80, 0, {-1, -1, -1, -1}},
        {36, 11, 0, 0, 10, 1, 0x02, 0, {-1, -1, -1, -1}},
        {41, 4, 100, 3, 8, 3, 0x0E, 0, {2, 3, 0, 1}},
        {43, 0, 0, 0, 10, -1, 0x80, 0, {-1, -1, -1, -1}},
        {44, 0, 0, 0, 0, 0, 0x00, 0, {0, 0, 0, 0}}, // not listed: all zero
        {4, 5, 0, 0, 0, 0, 0x00, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.subtype);
        const DevelopmentRuleEntry& e = GetDevelopmentRule(c.category, c.subtype);
        EXPECT_EQ(e.cost, c.cost);
        EXPECT_EQ(e.grade, c.grade);
        EXPECT_EQ(e.timerFactor, c.factor);
        EXPECT_EQ(e.densityBrush, c.brush);
        // The house entry 11/2 has 0x40, which is bit 6, and class 6 is the one that the share
        // check in DevelopmentRulesTest refuses houses for.
        EXPECT_EQ(e.shareFlags, c.flags);
        EXPECT_EQ(e.roadFlag, c.road);
        for (std::size_t d = 0; d < 4; ++d) EXPECT_EQ(e.facingSides[d], c.facing[d]);
    }
    // Categories outside the table, on either side, must yield an entry that reads as zeros, so
    // callers may look up a category without a range check of their own.
    EXPECT_EQ(GetDevelopmentRule(45, 0).cost, 0);
    EXPECT_EQ(GetDevelopmentRule(-1, 0).timerFactor, 0);
}

} // namespace
