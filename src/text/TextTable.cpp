/*
 * Reads a comma-separated text file into memory as raw lines and cuts out cells on demand. Loading
 * stores the lines and fixes the row and column counts; each later query walks its line from the
 * start to find the field. The comparing, converting and searching methods all go through the one
 * method that copies a cell, so they share its rules on what exists. There is no quoting: every
 * comma separates.
 */
#include "text/TextTable.h"

#include "platform/os/FileBytes.h"
#include "platform/os/Path.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The terminating zero counts as an end, which keeps the scans in GetCell inside the line.
bool EndsField(char c) { return c == ',' || c == '\r' || c == '\n' || c == '\0'; }
bool EndsLine(char c) { return c == '\r' || c == '\n' || c == '\0'; }

} // namespace

CTextTable::CTextTable() = default;

CTextTable::~CTextTable() { Clear(); }

void CTextTable::Clear() {
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_rowCount = 0;
    m_columnCount = 0;
}

int CTextTable::Load(const char* path) {
    // Clearing first means that any failure below leaves an empty table, not the old contents.
    Clear();
    if (!path) return 0;
    std::string native;
    if (!os::ResolvePath(path, native)) return 0;
    // Only a regular file is read, and the open never waits (a pipe in its
    // place is refused).
    int fd = -1;
    if (os::OpenRegularFile(native, fd) != os::FileReadResult::Ok) return 0;
    // On success the stream owns the descriptor and closes it; on failure it is still ours, hence
    // the close below.
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "r"));
    if (!file) {
        ::close(fd);
        return 0;
    }

    char buffer[kLineBufferSize];
    // The size limit keeps the row count within 32 bits. Each stored line keeps its line break,
    // which the cell scan treats as an end.
    while (m_lines.size() < static_cast<std::size_t>(INT32_MAX) &&
        std::fgets(buffer, static_cast<int>(sizeof buffer), file.get()))
        m_lines.emplace_back(buffer, std::strlen(buffer));
    if (m_lines.empty()) return 0;

    m_rowCount = static_cast<std::int32_t>(m_lines.size());
    std::int32_t commas = 0;
    for (char c : m_lines.front())
        if (c == ',') ++commas;
    m_columnCount = commas + 1;
    return 1;
}

char* CTextTable::GetCell(char* buffer, std::size_t bufferSize, int row, int column) const {
    if (!buffer || bufferSize == 0) return nullptr;
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount) return nullptr;
    const std::string& line = m_lines[static_cast<std::size_t>(row)];
    const char* p = line.c_str();
    // For column 2 of "a,b,c" this passes two commas and stops at "c". In "a,,c" column 1 exists
    // and is empty.
    for (int skip = 0; skip < column; ++skip) {
        while (!EndsField(*p)) ++p;
        if (EndsLine(*p)) return nullptr; // the line ends before the field
        ++p;                              // past the ','
    }
    std::size_t n = 0;
    // Leaves room for the terminator, so a cell too long for the buffer is cut without notice.
    while (!EndsField(p[n]) && n + 1 < bufferSize) {
        buffer[n] = p[n];
        ++n;
    }
    buffer[n] = '\0';
    return buffer;
}

int CTextTable::CellEquals(int row, int column, const char* text) const {
    // A cell can be as long as a line, so the whole cell is compared.
    char cell[kLineBufferSize];
    if (!text || !GetCell(cell, sizeof cell, row, column)) return 0;
    return std::strcmp(cell, text) == 0 ? 1 : 0;
}

int CTextTable::GetDouble(int row, int column, double& out) const {
    char cell[kLineBufferSize];
    if (!GetCell(cell, sizeof cell, row, column)) return 0;
    // Text that is no number converts to 0 and still returns 1.
    out = std::strtod(cell, nullptr);
    return 1;
}

int CTextTable::GetInt(int row, int column, int& out) const {
    char cell[kLineBufferSize];
    if (!GetCell(cell, sizeof cell, row, column)) return 0;
    // Like atoi, but a number beyond the int range is clamped rather than
    // left undefined.
    errno = 0;
    long v = std::strtol(cell, nullptr, 10);
    // For example, "3000000000" gives 2147483647 where long has 64 bits.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    out = static_cast<int>(v);
    return 1;
}

int CTextTable::FindCell(int& row, int& column, const char* text) const {
    if (!text) return 0;
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c = 0; c < m_columnCount; ++c) {
            if (CellEquals(r, c, text)) {
                row = r;
                column = c;
                return 1;
            }
        }
    }
    // Without a match, row and column keep the caller's values.
    return 0;
}
