/*
 * Checks CTextTable, which loads a comma-separated text file and hands out single cells by row and
 * column. The tests write a small file, load it and read it back through the Cell helper or
 * through the compare, convert and find calls. Load and those calls report success as 1 and
 * failure as 0. A cell that does not exist is kept apart from one that is present but empty.
 */
#include "text/TextTable.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextTableTest : public kvtest::OneFileTest {
protected:
    TextTableTest() : OneFileTest("table", "models.csv") {}
    // Returns "<null>" for a missing cell, so that it compares differently from an empty one. The
    // '#' filling makes a missing terminator visible as trailing characters, and a result that is
    // not null must point to the caller's own buffer.
    std::string Cell(const CTextTable& t, int row, int column, std::size_t size = 64) const {
        std::string buf(size, '#');
        const char* r = t.GetCell(buf.data(), size, row, column);
        if (!r) return "<null>";
        EXPECT_EQ(r, buf.data());
        return r;
    }
};

TEST_F(TextTableTest, ColumnsComeFromTheFirstLine) {
    // The first line fixes three columns, so "extra" cannot be reached. Both line endings are
    // mixed, and "scale" must come back without a carriage return.
    Write("name,file,scale\r\n"
          "train,a.x,1.5,extra\r\n"
          "short\n"
          "two,b.x\n"
          ",,\n");
    CTextTable t;
    ASSERT_EQ(t.Load(path_.c_str()), 1);
    EXPECT_EQ(t.GetRowCount(), 5);
    EXPECT_EQ(t.GetColumnCount(), 3);
    struct Case {
        int row, column;
        const char* expected;
    } cases[] = {
        {0, 0, "name"},
        {0, 2, "scale"},
        {1, 2, "1.5"},
        {1, 3, "<null>"}, // beyond the column count
        {2, 0, "short"},
        {2, 1, "<null>"},
        {2, 2, "<null>"}, // the line ends first
        {3, 1, "b.x"},
        {3, 2, "<null>"},
        {4, 0, ""},
        {4, 2, ""},
        {5, 0, "<null>"},
        {-1, 0, "<null>"},
        {0, -1, "<null>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Cell(t, c.row, c.column), c.expected) << c.row << "," << c.column;
}

TEST_F(TextTableTest, LongFieldsAreCutToTheBuffer) {
    Write("abcdefghij,x\n");
    CTextTable t;
    ASSERT_EQ(t.Load(path_.c_str()), 1);
    // The size includes the terminator: 5 leaves room for four characters, 1 for none, and 0 gives
    // null.
    EXPECT_EQ(Cell(t, 0, 0, 5), "abcd");
    EXPECT_EQ(Cell(t, 0, 0, 1), "");
    EXPECT_EQ(t.GetCell(nullptr, 5, 0, 0), nullptr);
    char buf[4];
    EXPECT_EQ(t.GetCell(buf, 0, 0, 0), nullptr);
}

TEST_F(TextTableTest, LinesLongerThanTheBufferAreSplit) {
    const std::string longLine(1500, 'x');
    Write("a,b\n" + longLine + "\nlast,1\n");
    CTextTable t;
    ASSERT_EQ(t.Load(path_.c_str()), 1);
    EXPECT_EQ(t.GetRowCount(), 4);
    // A row takes at most kLineBufferSize - 1 characters of a line and the rest becomes the next
    // row. Three lines therefore make four rows, and "last" moves from row 2 to row 3.
    EXPECT_EQ(Cell(t, 1, 0, 2048), std::string(CTextTable::kLineBufferSize - 1, 'x'));
    EXPECT_EQ(Cell(t, 2, 0, 2048), std::string(1500 - (CTextTable::kLineBufferSize - 1), 'x'));
    EXPECT_EQ(Cell(t, 3, 1), "1");
}

TEST_F(TextTableTest, MissingOrEmptyFileLeavesAnEmptyTable) {
    CTextTable t;
    Write("a,b\n");
    ASSERT_EQ(t.Load(path_.c_str()), 1);
    // A failed load also discards the table loaded before it.
    EXPECT_EQ(t.Load((dir_ + "/missing.csv").c_str()), 0);
    EXPECT_EQ(t.GetRowCount(), 0);
    EXPECT_EQ(t.GetColumnCount(), 0);
    EXPECT_EQ(Cell(t, 0, 0), "<null>");
    Write("");
    EXPECT_EQ(t.Load(path_.c_str()), 0);
    EXPECT_EQ(t.GetRowCount(), 0);
    EXPECT_EQ(t.Load(nullptr), 0);
}

TEST_F(TextTableTest, ComparesConvertsAndFinds) {
    Write("id,speed,name\n1,12.5,alpha\n2,-3,beta\n99999999999,x,alpha\n");
    CTextTable t;
    ASSERT_EQ(t.Load(path_.c_str()), 1);
    EXPECT_EQ(t.CellEquals(1, 2, "alpha"), 1);
    EXPECT_EQ(t.CellEquals(1, 2, "alph"), 0);
    EXPECT_EQ(t.CellEquals(1, 2, "ALPHA"), 0);
    EXPECT_EQ(t.CellEquals(9, 2, "alpha"), 0);
    EXPECT_EQ(t.CellEquals(1, 2, nullptr), 0);

    double d = -1;
    EXPECT_EQ(t.GetDouble(1, 1, d), 1);
    EXPECT_DOUBLE_EQ(d, 12.5);
    // The cell holds "x": it exists, so the call succeeds, but the value becomes 0.
    EXPECT_EQ(t.GetDouble(3, 1, d), 1);
    EXPECT_DOUBLE_EQ(d, 0.0);
    int i = -1;
    EXPECT_EQ(t.GetInt(2, 1, i), 1);
    EXPECT_EQ(i, -3);
    // 99999999999 does not fit an int and is clamped to the largest one.
    EXPECT_EQ(t.GetInt(3, 0, i), 1);
    EXPECT_EQ(i, 2147483647);
    i = 5;
    // A missing cell fails and leaves the output variable as it was.
    EXPECT_EQ(t.GetInt(1, 7, i), 0);
    EXPECT_EQ(i, 5);

    int row = -1, column = -1;
    // "alpha" stands in rows 1 and 3; the search reports the earlier row.
    EXPECT_EQ(t.FindCell(row, column, "alpha"), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(t.FindCell(row, column, "-3"), 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(t.FindCell(row, column, "gamma"), 0);
}

} // namespace
