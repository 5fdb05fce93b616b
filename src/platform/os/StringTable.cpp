#include "platform/os/StringTable.h"

#include <fstream>
#include <iterator>

namespace os {

namespace {

constexpr std::string_view kMagicLine = "KVSTRINGS 1";
constexpr size_t kMaxFileBytes = 4u << 20;

bool Fail(std::string* error, size_t line, const char* why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i == in.size()) return false;
        switch (in[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    return true;
}

} // namespace

std::optional<StringTable> StringTable::Parse(std::string_view contents, std::string* error) {
    if (contents.size() > kMaxFileBytes) {
        Fail(error, 0, "file too large");
        return std::nullopt;
    }
    StringTable table;
    size_t lineNumber = 0;
    size_t pos = 0;
    bool sawMagic = false;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        if (end == std::string_view::npos) end = contents.size();
        std::string_view line = contents.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!sawMagic) {
            // A byte-order mark before the first line is allowed.
            if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
            if (line != kMagicLine) {
                Fail(error, lineNumber, "not a string table");
                return std::nullopt;
            }
            sawMagic = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        if (eq == 0 || eq == std::string_view::npos || eq > 5) {
            Fail(error, lineNumber, "expected id=text");
            return std::nullopt;
        }
        uint32_t id = 0;
        for (size_t i = 0; i < eq; ++i) {
            if (line[i] < '0' || line[i] > '9') {
                Fail(error, lineNumber, "id is not a number");
                return std::nullopt;
            }
            id = id * 10 + uint32_t(line[i] - '0');
        }
        if (id > 0xFFFF) {
            Fail(error, lineNumber, "id out of range");
            return std::nullopt;
        }
        std::string text;
        if (!Unescape(line.substr(eq + 1), text)) {
            Fail(error, lineNumber, "bad escape");
            return std::nullopt;
        }
        if (!table.strings_.emplace(id, std::move(text)).second) {
            Fail(error, lineNumber, "id given twice");
            return std::nullopt;
        }
    }
    if (!sawMagic) {
        Fail(error, lineNumber, "not a string table");
        return std::nullopt;
    }
    return table;
}

std::optional<StringTable> StringTable::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::string contents;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        contents.append(buffer, size_t(in.gcount()));
        if (contents.size() > kMaxFileBytes) {
            if (error) *error = "file too large";
            return std::nullopt;
        }
    }
    return Parse(contents, error);
}

const std::string* StringTable::Find(uint32_t id) const {
    auto it = strings_.find(id);
    return it == strings_.end() ? nullptr : &it->second;
}

std::string StringTable::Serialize(const std::map<uint32_t, std::string>& strings) {
    std::string out(kMagicLine);
    out.push_back('\n');
    for (const auto& [id, text] : strings) {
        out += std::to_string(id);
        out.push_back('=');
        for (char c : text) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\\')
                out += "\\\\";
            else if (c == '\r')
                continue;
            else
                out.push_back(c);
        }
        out.push_back('\n');
    }
    return out;
}

} // namespace os
