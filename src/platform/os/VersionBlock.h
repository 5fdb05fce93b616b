#pragma once
// The version block: a program file's version information.
//
// Here the block of the program itself is compiled in from the project
// version; other files carry none. The block is a small binary format of our
// own, a list of named values:
//
//   u32 magic "KVVB", u16 format (1), u16 value count, u32 total size,
//   then per value: u16 name length, u16 0, u32 data length, the name, the
//   data, zero padding to a multiple of 4.
//
// Values are addressed by sub-block names:
//   "\"                                  the fixed information (52 bytes)
//   "\VarFileInfo\Translation"           32-bit entries: low 16 bits the
//                                        language, high 16 bits the code page
//   "\StringFileInfo\llllcccc\<key>"     a zero-terminated UTF-8 string of
//                                        language llll and code page cccc (hex)
// Names compare case-insensitively (ASCII letters). All numbers little-endian.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

inline constexpr std::uint32_t kVersionFixedSignature = 0x4946564Bu; // "KVFI"
inline constexpr std::uint32_t kVersionFixedStructVersion = 0x00010000u;
inline constexpr std::size_t kVersionFixedInfoSize = 52;
inline constexpr std::uint32_t kVersionFileTypeApp = 1;
// The program's first translation: Japanese (0x0411), UTF-16 code page (1200).
inline constexpr std::uint16_t kVersionLanguageJapanese = 0x0411;
inline constexpr std::uint16_t kVersionCodePageUnicode = 1200;

struct VersionFixedInfo {
    std::uint32_t signature = kVersionFixedSignature;
    std::uint32_t structVersion = kVersionFixedStructVersion;
    std::uint32_t fileVersionMS = 0; // (major << 16) | minor
    std::uint32_t fileVersionLS = 0; // (patch << 16) | tweak
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t flagsMask = 0;
    std::uint32_t flags = 0;
    std::uint32_t os = 0;
    std::uint32_t type = kVersionFileTypeApp;
    std::uint32_t subtype = 0;
    std::uint32_t dateMS = 0;
    std::uint32_t dateLS = 0;
};

// (language, code page) → a translation entry, and back.
constexpr std::uint32_t MakeVersionTranslation(std::uint16_t language, std::uint16_t codePage) {
    return static_cast<std::uint32_t>(language) | (static_cast<std::uint32_t>(codePage) << 16);
}
// "\StringFileInfo\%04x%04x\<key>" with the entry's language and code page.
std::string VersionStringName(std::uint32_t translation, std::string_view key);

// The fixed information as its 52 bytes, and back (false unless exactly 52
// bytes with the right signature).
std::vector<std::uint8_t> EncodeVersionFixedInfo(const VersionFixedInfo& info);
[[nodiscard]] bool DecodeVersionFixedInfo(std::span<const std::uint8_t> bytes, VersionFixedInfo& out);

// Builds blocks: the program's own, and in tests those of other versions or
// damaged ones.
class VersionBlockBuilder {
public:
    void SetFixedInfo(const VersionFixedInfo& info);
    void AddTranslation(std::uint32_t entry);
    void AddString(std::uint32_t translation, std::string_view key, std::string_view value);
    // Any value under any name, stored as given.
    void AddValue(std::string_view subBlock, std::span<const std::uint8_t> data);
    std::vector<std::uint8_t> Build() const;

private:
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> values_;
    std::vector<std::uint8_t> translations_;
    bool hasTranslations_ = false;
};

// The compiled-in block of this program.
std::span<const std::uint8_t> GetProgramVersionBlock();

// The version block of a file: a null path, or a path naming the program's own
// file, gives the program's block; any other file has none here (false).
[[nodiscard]] bool GetFileVersionBlock(const char* path, std::vector<std::uint8_t>& out);

// Looks a value up by sub-block name. False when the block is malformed (no
// value of a malformed block is answered) or the name is absent; out then
// stays empty. The answer is a view into the block.
[[nodiscard]] bool QueryVersionValue(
    std::span<const std::uint8_t> block, std::string_view subBlock, std::span<const std::uint8_t>& out);
// A string value: the text up to its terminating zero, which must lie within
// the value. The pointer points into the block.
[[nodiscard]] bool QueryVersionString(std::span<const std::uint8_t> block, std::string_view subBlock, const char*& out);

} // namespace os
