/*
 * Writes and reads a compact list of named values that describes the program's version. The
 * builder collects values in memory and Build serialises them behind a 12-byte header; the query
 * functions walk such bytes again and answer with views into them, so the caller must keep the
 * block alive while using a result. The program's own block is put together once from the build's
 * version macros, and a file gets a copy of it only if it proves to be the running executable.
 */
#include "platform/os/VersionBlock.h"
#include "platform/os/AsciiText.h"

#include "platform/os/ByteIO.h"
#include "platform/os/Path.h"

#include <cstdio>
#include <sys/stat.h>

#if !defined(KV_VERSION_MAJOR) || !defined(KV_VERSION_MINOR) || !defined(KV_VERSION_PATCH) || !defined(KV_VERSION_TWEAK)
#error "the build passes the project version as KV_VERSION_MAJOR/MINOR/PATCH/TWEAK"
#endif

namespace os {
namespace {

constexpr std::uint32_t kBlockMagic = 0x4256564Bu; // "KVVB"
constexpr std::uint16_t kBlockFormat = 1;
// Magic 4, format 2, value count 2 and total size 4 bytes; the first value starts right after
// them.
constexpr std::size_t kHeaderSize = 12;
constexpr std::string_view kRootName = "\\";
constexpr std::string_view kTranslationName = "\\VarFileInfo\\Translation";


// Zero bytes needed to reach the next multiple of 4: 3 for a length of 5, 0 for a length of 8.
std::size_t Padding(std::size_t n) { return (4 - n % 4) % 4; }

// The terminating zero is stored as part of the value, since QueryVersionString accepts only text
// whose zero lies inside its data.
std::vector<std::uint8_t> TextBytes(std::string_view text) {
    std::vector<std::uint8_t> v(text.begin(), text.end());
    v.push_back(0);
    return v;
}

constexpr std::uint32_t kMajor = KV_VERSION_MAJOR;
constexpr std::uint32_t kMinor = KV_VERSION_MINOR;
constexpr std::uint32_t kPatch = KV_VERSION_PATCH;
constexpr std::uint32_t kTweak = KV_VERSION_TWEAK;
// Two parts share one 32-bit number, so a minor of 65536 would spill into the bits of the major.
static_assert(kMajor <= 0xFFFF && kMinor <= 0xFFFF && kPatch <= 0xFFFF && kTweak <= 0xFFFF,
    "each part of the version must fit 16 bits");

std::vector<std::uint8_t> BuildProgramBlock() {
    VersionFixedInfo fixed;
    fixed.fileVersionMS = (kMajor << 16) | kMinor;
    fixed.fileVersionLS = (kPatch << 16) | kTweak;
    fixed.productVersionMS = fixed.fileVersionMS;
    fixed.productVersionLS = fixed.fileVersionLS;
    fixed.flagsMask = 0x3F;

    // Four parts of at most five digits, three dots and the zero take 24 bytes at most.
    char version[48];
    std::snprintf(version, sizeof version, "%u.%u.%u.%u", static_cast<unsigned>(kMajor), static_cast<unsigned>(kMinor),
        static_cast<unsigned>(kPatch), static_cast<unsigned>(kTweak));

    // The same entry goes into the translation list and into every string name, so a reader can
    // form the names from the list. Its value is 0x04B00411.
    const std::uint32_t tr = MakeVersionTranslation(kVersionLanguageJapanese, kVersionCodePageUnicode);
    VersionBlockBuilder b;
    b.SetFixedInfo(fixed);
    b.AddTranslation(tr);
    b.AddString(tr, "CompanyName", "TORNIKA");
    b.AddString(tr, "FileDescription", "Kelvoria");
    b.AddString(tr, "FileVersion", version);
    b.AddString(tr, "InternalName", "Kelvoria");
    b.AddString(tr, "OriginalFilename", "kelvoria");
    b.AddString(tr, "ProductName", "Kelvoria");
    b.AddString(tr, "ProductVersion", version);
    return b.Build();
}

} // namespace

std::string VersionStringName(std::uint32_t translation, std::string_view key) {
    char prefix[40];
    // The language comes first although it sits in the low half: 0x04B00411 gives
    // "\StringFileInfo\041104b0\". The prefix takes 26 bytes with its zero.
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", static_cast<unsigned>(translation & 0xFFFF),
        static_cast<unsigned>(translation >> 16));
    std::string name(prefix);
    name += key;
    return name;
}

std::vector<std::uint8_t> EncodeVersionFixedInfo(const VersionFixedInfo& info) {
    ByteWriter w;
    // Thirteen 32-bit fields make the 52 bytes. DecodeVersionFixedInfo reads them back by
    // position, so the order must stay the same in both.
    for (std::uint32_t v : {info.signature, info.structVersion, info.fileVersionMS, info.fileVersionLS,
             info.productVersionMS, info.productVersionLS, info.flagsMask, info.flags, info.os, info.type, info.subtype,
             info.dateMS, info.dateLS})
        w.u32(v);
    return w.take();
}

bool DecodeVersionFixedInfo(std::span<const std::uint8_t> bytes, VersionFixedInfo& out) {
    if (bytes.size() != kVersionFixedInfoSize) return false;
    ByteReader r(bytes);
    VersionFixedInfo v;
    v.signature = r.u32();
    v.structVersion = r.u32();
    v.fileVersionMS = r.u32();
    v.fileVersionLS = r.u32();
    v.productVersionMS = r.u32();
    v.productVersionLS = r.u32();
    v.flagsMask = r.u32();
    v.flags = r.u32();
    v.os = r.u32();
    v.type = r.u32();
    v.subtype = r.u32();
    v.dateMS = r.u32();
    v.dateLS = r.u32();
    if (!r.ok() || v.signature != kVersionFixedSignature) return false;
    // Assigned only after all checks, so a failed decode leaves the caller's structure untouched.
    out = v;
    return true;
}

void VersionBlockBuilder::SetFixedInfo(const VersionFixedInfo& info) {
    std::vector<std::uint8_t> bytes = EncodeVersionFixedInfo(info);
    // A second call replaces the earlier data in place. The other Add functions append without
    // looking for the name, and a query then finds the first of two equal names.
    for (auto& [name, data] : values_) {
        if (name == kRootName) {
            data = std::move(bytes);
            return;
        }
    }
    values_.emplace_back(std::string(kRootName), std::move(bytes));
}

void VersionBlockBuilder::AddTranslation(std::uint32_t entry) {
    hasTranslations_ = true;
    // Entries are gathered low byte first into one array, which Build writes as a single value
    // after all the others.
    for (int i = 0; i < 4; ++i) translations_.push_back(static_cast<std::uint8_t>(entry >> (8 * i)));
}

void VersionBlockBuilder::AddString(std::uint32_t translation, std::string_view key, std::string_view value) {
    values_.emplace_back(VersionStringName(translation, key), TextBytes(value));
}

void VersionBlockBuilder::AddValue(std::string_view subBlock, std::span<const std::uint8_t> data) {
    values_.emplace_back(std::string(subBlock), std::vector<std::uint8_t>(data.begin(), data.end()));
}

std::vector<std::uint8_t> VersionBlockBuilder::Build() const {
    // Views into the builder's own storage, which stays unchanged during this const call.
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> all;
    for (const auto& [name, data] : values_) all.emplace_back(name, data);
    if (hasTranslations_) all.emplace_back(kTranslationName, translations_);

    ByteWriter w;
    w.u32(kBlockMagic);
    w.u16(kBlockFormat);
    w.u16(static_cast<std::uint16_t>(all.size()));
    w.u32(0); // total size, filled in below
    for (const auto& [name, data] : all) {
        w.u16(static_cast<std::uint16_t>(name.size()));
        w.u16(0);
        w.u32(static_cast<std::uint32_t>(data.size()));
        w.bytes(name.data(), name.size());
        w.bytes(data.data(), data.size());
        // Name and data are padded together, with nothing between them. A fixed information value
        // has 1 + 52 = 53 bytes, so 3 zeros follow; with its 8-byte head it takes 64, and the next
        // value starts on a multiple of 4.
        w.zeros(Padding(name.size() + data.size()));
    }
    std::vector<std::uint8_t> out = w.take();
    const std::uint32_t total = static_cast<std::uint32_t>(out.size());
    // The size field is at offset 8, after the magic, format and count. It counts the header too.
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    return out;
}

std::span<const std::uint8_t> GetProgramVersionBlock() {
    // Built on the first call and kept for the rest of the program, so the returned span does not
    // dangle between calls.
    static const std::vector<std::uint8_t> block = BuildProgramBlock();
    return block;
}

bool GetFileVersionBlock(const char* path, std::vector<std::uint8_t>& out) {
    out.clear();
    bool own = path == nullptr;
    if (!own) {
        // The program's own file, under whatever name it is given.
        std::string native;
        struct stat self {
        }, other{};
        // Device and inode are compared instead of names, so a symbolic or hard link to the
        // executable also counts as the program's own file. A path that cannot be resolved or
        // examined counts as another file.
        own = ResolvePath(path, native) && ::stat("/proc/self/exe", &self) == 0 &&
            ::stat(native.c_str(), &other) == 0 && self.st_dev == other.st_dev && self.st_ino == other.st_ino;
    }
    if (!own) return false;
    std::span<const std::uint8_t> block = GetProgramVersionBlock();
    out.assign(block.begin(), block.end());
    return true;
}

bool QueryVersionValue(
    std::span<const std::uint8_t> block, std::string_view subBlock, std::span<const std::uint8_t>& out) {
    out = {};
    ByteReader r(block);
    const std::uint32_t magic = r.u32();
    const std::uint16_t format = r.u16();
    const std::uint16_t count = r.u16();
    const std::uint32_t total = r.u32();
    // The block may be longer than its stated total; the bytes beyond it are ignored. A total
    // larger than the block means it was cut short.
    if (!r.ok() || magic != kBlockMagic || format != kBlockFormat || total < kHeaderSize || total > block.size())
        return false;

    // Walk every value before answering, so a damaged block answers nothing.
    ByteReader values(block.subspan(kHeaderSize, total - kHeaderSize));
    std::span<const std::uint8_t> found;
    // Kept apart from the view because a value that is present may have no data.
    bool hit = false;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t nameLen = values.u16();
        const std::uint16_t reserved = values.u16();
        const std::uint32_t dataLen = values.u32();
        std::span<const std::uint8_t> name = values.view(nameLen);
        std::span<const std::uint8_t> data = values.view(dataLen);
        values.skip(Padding(static_cast<std::size_t>(nameLen) + dataLen));
        if (!values.ok() || reserved != 0) return false;
        std::string_view nameText(reinterpret_cast<const char*>(name.data()), name.size());
        if (!hit && EqualsNoCase(nameText, subBlock)) {
            found = data;
            hit = true;
        }
    }
    // The counted values must fill the stated total exactly, so a count that is too small is
    // refused even when the name was found.
    if (!values.atEnd() || !hit) return false;
    out = found;
    return true;
}

bool QueryVersionString(std::span<const std::uint8_t> block, std::string_view subBlock, const char*& out) {
    out = nullptr;
    std::span<const std::uint8_t> data;
    if (!QueryVersionValue(block, subBlock, data)) return false;
    // Searches within the value only, so text without a zero of its own cannot run on into the
    // bytes of the next value.
    for (std::uint8_t b : data) {
        if (b == 0) {
            out = reinterpret_cast<const char*>(data.data());
            return true;
        }
    }
    return false;
}

} // namespace os
