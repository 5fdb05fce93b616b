#pragma once
// CTextTable: a comma-separated text table read line by line, as the model
// test viewer reads its list of models.
//
// Lines are read with a 1,024-byte buffer, so a longer line is split into
// several rows. The column count comes from the first line alone (its commas
// plus one); later lines may hold more or fewer fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTextTable {
public:
    static constexpr std::size_t kLineBufferSize = 1024;

    CTextTable();
    virtual ~CTextTable();
    CTextTable(const CTextTable&) = default;
    CTextTable& operator=(const CTextTable&) = default;

    // 1 when the file was read and held at least one line; 0 for a missing
    // or empty file (the table is then empty).
    [[nodiscard]] int Load(const char* path);
    void Clear();

    // Copies the cell into the buffer (at most bufferSize − 1 characters and
    // a terminating zero) and returns the buffer; null when the row or column
    // is outside the table or the row's line ends before the field.
    char* GetCell(char* buffer, std::size_t bufferSize, int row, int column) const;
    // 1 when the cell exists and equals the text byte for byte.
    [[nodiscard]] int CellEquals(int row, int column, const char* text) const;
    // 1 after converting the cell as a decimal number; 0 when it does not
    // exist (out is then unchanged).
    [[nodiscard]] int GetDouble(int row, int column, double& out) const;
    [[nodiscard]] int GetInt(int row, int column, int& out) const;
    // 1 with the first cell, rows first, equal to the text.
    [[nodiscard]] int FindCell(int& row, int& column, const char* text) const;

    std::int32_t GetRowCount() const { return m_rowCount; }
    std::int32_t GetColumnCount() const { return m_columnCount; }

private:
    std::vector<std::string> m_lines; // each at most kLineBufferSize − 1 bytes
    std::int32_t m_rowCount = 0;
    std::int32_t m_columnCount = 0;
};
