#include "platform/gpux/XFileCounts.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace gpux {

namespace {

// The file's header: "xof ", the version, the form and the size of its
// floating-point numbers.
constexpr std::size_t kHeaderBytes = 16;
constexpr std::string_view kMagic = "xof ";
constexpr std::size_t kFormAt = 8;
constexpr std::size_t kFloatSizeAt = 12;
constexpr std::string_view kTextForm = "txt ";
constexpr std::string_view kBinaryForm = "bin ";
constexpr std::string_view kDoubleFloats = "0064";

// The fewest bytes one number of an array takes: in text a digit and the
// separator before it, in binary a 32-bit word of a list.
constexpr uint64_t kTextNumberBytes = 2;
constexpr uint64_t kBinaryNumberBytes = 4;

// Binary tokens: a 16-bit id, then what the id says follows.
enum BinaryToken : uint16_t {
    kTokenName = 1,        // 32-bit length, characters
    kTokenString = 2,      // 32-bit length, characters, terminator
    kTokenInteger = 3,     // 32-bit value
    kTokenGuid = 5,        // 16 bytes
    kTokenIntegerList = 6, // 32-bit count, 32-bit values
    kTokenFloatList = 7,   // 32-bit count, floats of the header's size
    kTokenOpenBrace = 10,
    kTokenCloseBrace = 11,
    kTokenFirstPunctuation = 12, // parentheses, brackets, angles, dot, comma, semicolon
    kTokenLastPunctuation = 20,
    kTokenFirstKeyword = 31, // template, the type names, array
    kTokenLastKeyword = 52,
};

struct Token {
    enum Kind { kEnd, kName, kString, kOpen, kClose, kNumber, kOther };
    Kind kind = kEnd;
    std::string_view name;
    uint64_t value = 0;    // a number's whole part, saturated; 0 for a float of a binary list
    bool negative = false; // a number below zero
    std::size_t end = 0;   // where the token ends
};

uint32_t U32At(std::span<const uint8_t> data, std::size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, data.data() + at, sizeof v);
    return v;
}

// Text tokens. Separators (spaces, commas, semicolons) and comments are
// skipped; a number is its sign, digits and what may follow them in a
// floating-point number, and counts by its whole part.
class TextTokens {
public:
    explicit TextTokens(std::span<const uint8_t> data) : data_(data), at_(kHeaderBytes) {}

    Token Next() {
        SkipSpace();
        Token t;
        if (at_ >= data_.size()) {
            t.end = at_;
            return t;
        }
        const char c = Char(at_);
        const std::size_t start = at_++;
        if (c == '{') {
            t.kind = Token::kOpen;
        } else if (c == '}') {
            t.kind = Token::kClose;
        } else if (c == '"') {
            while (at_ < data_.size() && Char(at_) != '"') ++at_;
            at_ += at_ < data_.size() ? 1 : 0;
            t.kind = Token::kString;
        } else if (c == '<') {
            while (at_ < data_.size() && Char(at_) != '>') ++at_;
            at_ += at_ < data_.size() ? 1 : 0;
            t.kind = Token::kOther; // a GUID
        } else if (IsDigit(c) ||
            ((c == '-' || c == '+' || c == '.') && at_ < data_.size() && IsNumberChar(Char(at_)))) {
            t.kind = Token::kNumber;
            t.negative = c == '-';
            bool whole = c != '.';
            uint64_t value = 0;
            for (std::size_t i = start; i < data_.size() && IsNumberChar(Char(i)); ++i) {
                at_ = i + 1;
                const char d = Char(i);
                if (!IsDigit(d)) {
                    whole = whole && (i == start && (d == '-' || d == '+'));
                    continue;
                }
                if (!whole) continue;
                const uint64_t digit = uint64_t(d - '0');
                constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
                value = value > (kMost - digit) / 10 ? kMost : value * 10 + digit;
            }
            t.value = value;
        } else if (IsNameChar(c)) {
            // A name may go on with dots ("Box.001").
            while (at_ < data_.size() && (IsNameChar(Char(at_)) || Char(at_) == '.')) ++at_;
            t.kind = Token::kName;
            t.name = std::string_view(reinterpret_cast<const char*>(data_.data()) + start, at_ - start);
        } else {
            t.kind = Token::kOther;
        }
        t.end = at_;
        return t;
    }

private:
    char Char(std::size_t at) const { return char(data_[at]); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsNumberChar(char c) { return IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }
    static bool IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-' ||
            uint8_t(c) >= 0x80;
    }
    void SkipSpace() {
        while (at_ < data_.size()) {
            const char c = Char(at_);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\0') {
                ++at_;
            } else if (c == '#' || (c == '/' && at_ + 1 < data_.size() && Char(at_ + 1) == '/')) {
                while (at_ < data_.size() && Char(at_) != '\n') ++at_;
            } else {
                return;
            }
        }
    }

    std::span<const uint8_t> data_;
    std::size_t at_;
};

// Binary tokens; a list is handed out one number at a time. A list that
// runs past the end of the file is a count the bytes cannot hold.
class BinaryTokens {
public:
    BinaryTokens(std::span<const uint8_t> data, uint64_t floatBytes)
        : data_(data), floatBytes_(floatBytes), at_(kHeaderBytes) {}

    bool Overrun() const { return overrun_; }

    Token Next() {
        Token t;
        if (listLeft_ > 0) {
            --listLeft_;
            t.kind = Token::kNumber;
            t.value = listFloats_ ? 0 : U32At(data_, at_);
            at_ += listFloats_ ? floatBytes_ : kBinaryNumberBytes;
            t.end = at_;
            return t;
        }
        if (Left() < 2) return t;
        uint16_t id = 0;
        std::memcpy(&id, data_.data() + at_, sizeof id);
        at_ += 2;
        switch (id) {
        case kTokenName: {
            if (Left() < 4 || U32At(data_, at_) > Left() - 4) return Overran();
            const uint32_t length = U32At(data_, at_);
            t.kind = Token::kName;
            t.name = std::string_view(reinterpret_cast<const char*>(data_.data()) + at_ + 4, length);
            at_ += 4 + std::size_t(length);
            break;
        }
        case kTokenInteger:
            if (Left() < 4) return Overran();
            t.kind = Token::kNumber;
            t.value = U32At(data_, at_);
            at_ += 4;
            break;
        case kTokenGuid:
            if (Left() < 16) return Overran();
            t.kind = Token::kOther;
            at_ += 16;
            break;
        case kTokenIntegerList:
        case kTokenFloatList: {
            if (Left() < 4) return Overran();
            const uint64_t count = U32At(data_, at_);
            listFloats_ = id == kTokenFloatList;
            at_ += 4;
            if (count > Left() / (listFloats_ ? floatBytes_ : kBinaryNumberBytes)) return Overran();
            listLeft_ = count;
            return Next();
        }
        case kTokenOpenBrace: t.kind = Token::kOpen; break;
        case kTokenCloseBrace: t.kind = Token::kClose; break;
        default:
            // A string's terminator is not followed here: the walk ends at
            // the first string.
            if ((id >= kTokenFirstPunctuation && id <= kTokenLastPunctuation) ||
                (id >= kTokenFirstKeyword && id <= kTokenLastKeyword)) {
                t.kind = Token::kOther;
                break;
            }
            at_ = data_.size();
            return t;
        }
        t.end = at_;
        return t;
    }

private:
    std::size_t Left() const { return data_.size() - at_; }
    Token Overran() {
        overrun_ = true;
        at_ = data_.size();
        return {};
    }

    std::span<const uint8_t> data_;
    uint64_t floatBytes_;
    std::size_t at_;
    uint64_t listLeft_ = 0;
    bool listFloats_ = false;
    bool overrun_ = false;
};

// Why an object's checks stopped.
enum class Verdict { kFits, kShort, kLost };

template<typename Tokens>
class CountWalk {
public:
    CountWalk(Tokens& tokens, std::size_t size, uint64_t numberBytes)
        : tokens_(tokens), size_(size), numberBytes_(numberBytes) {}

    bool Fits() {
        // A data object begins with its template's name, maybe its own
        // name and a GUID, then a brace.
        std::string_view pending;
        for (Token t = tokens_.Next(); t.kind != Token::kEnd; t = tokens_.Next()) {
            if (t.kind == Token::kName) {
                if (pending.empty()) pending = t.name;
            } else if (t.kind == Token::kOpen) {
                if (Object(pending) == Verdict::kShort) return false;
                pending = {};
            } else if (t.kind != Token::kOther || pending.empty()) {
                pending = {};
            }
        }
        return true;
    }

private:
    struct Count {
        Verdict verdict;
        uint64_t value = 0;
    };

    // The next number as a count of elements of `numbersEach` numbers each.
    Count ReadCount(uint64_t numbersEach) {
        const Token t = tokens_.Next();
        if (t.kind != Token::kNumber) return {Verdict::kLost};
        if (t.negative && t.value != 0) return {Verdict::kShort};
        const uint64_t most = uint64_t(size_ - t.end) / (numbersEach * numberBytes_);
        return {t.value <= most ? Verdict::kFits : Verdict::kShort, t.value};
    }

    Verdict Skip(uint64_t numbers) {
        for (uint64_t i = 0; i < numbers; ++i)
            if (tokens_.Next().kind != Token::kNumber) return Verdict::kLost;
        return Verdict::kFits;
    }

    // A count of lists, each its own count and that many numbers.
    Verdict Lists(uint64_t leading) {
        const Count lists = ReadCount(leading + 1);
        for (uint64_t i = 0; lists.verdict == Verdict::kFits && i < lists.value; ++i) {
            if (const Verdict v = Skip(leading); v != Verdict::kFits) return v;
            const Count each = ReadCount(1);
            if (each.verdict != Verdict::kFits) return each.verdict;
            if (const Verdict v = Skip(each.value); v != Verdict::kFits) return v;
        }
        return lists.verdict;
    }

    // Checks of a count of elements and, unless `andSkip` is false, a
    // skip over them.
    Verdict Array(uint64_t numbersEach, bool andSkip = true) {
        const Count c = ReadCount(numbersEach);
        if (c.verdict != Verdict::kFits || !andSkip) return c.verdict;
        return Skip(c.value * numbersEach);
    }

    Verdict Object(std::string_view kind) {
        if (kind == "Mesh" || kind == "MeshNormals") {
            // Vectors, then faces: each its count of corners and their indices.
            if (const Verdict v = Array(3); v != Verdict::kFits) return v;
            return Lists(0);
        }
        if (kind == "MeshTextureCoords") return Array(2, false);
        if (kind == "MeshVertexColors") return Array(5, false);
        if (kind == "MeshFaceWraps") return Array(2, false);
        if (kind == "MeshMaterialList") {
            if (const Verdict v = Array(1, false); v != Verdict::kFits) return v;
            return Array(1, false);
        }
        if (kind == "SkinWeights") {
            // The bone's name, then indices and weights.
            if (tokens_.Next().kind != Token::kString) return Verdict::kLost;
            return Array(2, false);
        }
        if (kind == "AnimationKey") {
            // The kind of key, then keys: each its time and its values.
            if (const Verdict v = Skip(1); v != Verdict::kFits) return v;
            return Lists(1);
        }
        if (kind == "FVFData") {
            if (const Verdict v = Skip(1); v != Verdict::kFits) return v;
            return Array(1, false);
        }
        if (kind == "DeclData") {
            if (const Verdict v = Array(4); v != Verdict::kFits) return v;
            return Array(1, false);
        }
        return Verdict::kFits;
    }

    Tokens& tokens_;
    std::size_t size_;
    uint64_t numberBytes_;
};

} // namespace

bool XFileCountsFit(std::span<const uint8_t> data) {
    if (data.size() < kHeaderBytes) return true;
    const auto field = [&](std::size_t at, std::size_t length) {
        return std::string_view(reinterpret_cast<const char*>(data.data()) + at, length);
    };
    if (field(0, kMagic.size()) != kMagic) return true;
    const std::string_view form = field(kFormAt, 4);
    if (form == kTextForm) {
        TextTokens tokens(data);
        return CountWalk(tokens, data.size(), kTextNumberBytes).Fits();
    }
    if (form == kBinaryForm) {
        BinaryTokens tokens(data, field(kFloatSizeAt, 4) == kDoubleFloats ? 8 : 4);
        const bool fits = CountWalk(tokens, data.size(), kBinaryNumberBytes).Fits();
        return fits && !tokens.Overrun();
    }
    return true; // compressed forms are not looked into
}

} // namespace gpux
