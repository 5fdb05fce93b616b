#include "world/Coastline.h"

#include "core/GamePaths.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

// A coastline file holds one record per cell shape; far fewer than this.
// Anything larger is not a coastline file and is not read into memory.
constexpr std::size_t kMaxCoastlineFileSize = 16u << 20;

} // namespace

void CCoastlineTable::Clear() {
    records_.clear();
    for (auto& bucket : buckets_) bucket.clear();
    loaded_ = false;
}

void CCoastlineTable::LoadFromBytes(std::span<const uint8_t> bytes) {
    Clear();
    const std::size_t count = bytes.size() / kCoastlineRecordSize;
    records_.reserve(count);
    os::ByteReader in(bytes.first(count * kCoastlineRecordSize));
    for (std::size_t i = 0; i < count; ++i) {
        CoastlineRecord record;
        record.key = in.u32();
        in.skip(8);
        record.coastValue1 = in.u8();
        record.coastValue2 = in.u8();
        record.texture = in.u16();
        records_.push_back(record);
    }

    for (uint32_t i = 0; i < uint32_t(count); ++i) {
        const CoastlineRecord& record = records_[i];
        // The texture table has one slot per record; a number past it
        // would be drawn from a slot that does not exist.
        if (record.texture >= count) continue;
        std::vector<IndexEntry>& bucket = buckets_[Bucket(record.key)];
        IndexEntry* found = nullptr;
        for (IndexEntry& entry : bucket)
            if (entry.key == record.key) {
                found = &entry;
                break;
            }
        if (found)
            found->record = i;
        else
            bucket.push_back(IndexEntry{record.key, record.key / 16, i});
    }
    loaded_ = true;
}

int CCoastlineTable::Load(std::string_view path) {
    if (loaded_) return 1;
    std::string native;
    if (!ResolveGameFile(path, native) || !os::FileExists(native)) {
        os::Log(os::LogLevel::Error, "land", "coastline file %.*s not found", int(path.size()), path.data());
        return 0;
    }
    std::ifstream file(native, std::ios::binary | std::ios::ate);
    if (!file) {
        os::Log(os::LogLevel::Error, "land", "cannot open the coastline file %s", native.c_str());
        return 0;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || std::size_t(size) > kMaxCoastlineFileSize) {
        os::Log(os::LogLevel::Error, "land", "the coastline file %s is not readable or too large", native.c_str());
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        os::Log(os::LogLevel::Error, "land", "cannot read the coastline file %s", native.c_str());
        return 0;
    }
    LoadFromBytes(bytes);
    return 1;
}

const CoastlineRecord* CCoastlineTable::Find(uint32_t key) const {
    const uint32_t quick = key / 16;
    for (const IndexEntry& entry : buckets_[Bucket(key)])
        if (entry.keyDiv16 == quick && entry.key == key) return &records_[entry.record];
    return nullptr;
}
