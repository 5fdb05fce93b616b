/*
 * Reads the coast shapes of land cells from a file into records kept in file order, and finds one
 * by its shape key through a hash index. Load reads the file, passes the bytes through CheckFile
 * and only then hands them to LoadFromBytes, which clears the old contents and builds the records
 * and the index. The index holds record numbers rather than pointers, so records and buckets have
 * to be built and cleared together. Find works on an empty table too: its buckets are empty and
 * the answer is null.
 */
#include "world/Coastline.h"

#include "core/GamePaths.h"
#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"

#include <algorithm>
#include <string>

void CCoastlineTable::Clear() {
    // Every change of the table begins here (loading clears first).
    changes_.Move();
    records_.clear();
    // The buckets are emptied one by one because the array itself has a fixed size, which lets
    // Find index it at any time.
    for (auto& bucket : buckets_) bucket.clear();
    loaded_ = false;
}

void CCoastlineTable::LoadFromBytes(std::span<const uint8_t> bytes) {
    Clear();
    // The division rounds down: 40 bytes give 2 records, and the reader below is handed just the
    // first 32 bytes.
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
        // A repeated key redirects its entry, so a bucket holds each key once. A repeat whose
        // texture number is too high was skipped above and leaves the earlier record in force.
        if (found)
            found->record = i;
        else
            bucket.push_back(IndexEntry{record.key, record.key / 16, i});
    }
    loaded_ = true;
}

bool CCoastlineTable::CheckFile(std::span<const uint8_t> bytes, std::string& problem) {
    if (bytes.empty()) {
        problem = "it is empty";
        return false;
    }
    if (bytes.size() % kCoastlineRecordSize != 0) {
        problem = "it is cut short (" + std::to_string(bytes.size()) + " bytes is not a whole number of " +
            std::to_string(kCoastlineRecordSize) + "-byte records)";
        return false;
    }
    // The limit is 167,042 records, one for each key from 0 to 167,041, or 2,672,672 bytes.
    if (bytes.size() > kMaxCoastlineFileSize) {
        problem = "it holds more records than there are shape keys";
        return false;
    }
    os::ByteReader in(bytes);
    for (std::size_t i = 0; i < bytes.size() / kCoastlineRecordSize; ++i) {
        const uint32_t key = in.u32();
        in.skip(kCoastlineRecordSize - 4);
        if (key > kCoastlineMaxKey) {
            problem = "record " + std::to_string(i) + " has key " + std::to_string(key) + ", not a shape key (0 to " +
                std::to_string(kCoastlineMaxKey) + ")";
            return false;
        }
    }
    return in.ok();
}

int CCoastlineTable::Load(std::string_view path) {
    if (loaded_) return 1;
    const int pathLength = int(path.size());
    std::string native;
    std::vector<uint8_t> bytes;
    // A path that cannot be resolved counts as a missing file, so one log line below serves both
    // cases.
    const os::FileReadResult read = ResolveGameFile(path, native)
        ? os::ReadRegularFile(native, kMaxCoastlineFileSize, bytes)
        : os::FileReadResult::NotFound;
    if (read != os::FileReadResult::Ok) {
        os::Log(
            os::LogLevel::Error, "land", "coastline file %.*s %s", pathLength, path.data(), os::DescribeFileRead(read));
        return 0;
    }
    std::string problem;
    if (!CheckFile(bytes, problem)) {
        os::Log(os::LogLevel::Error, "land", "coastline file %.*s is damaged: %s", pathLength, path.data(),
            problem.c_str());
        return 0;
    }
    LoadFromBytes(bytes);
    // A whole table holds shapes of cells split by either diagonal, the
    // second diagonal's keys last; a file cut at a record boundary loses
    // them first. Such a file is still taken: its cells draw without shore.
    const bool secondDiagonal = std::any_of(records_.begin(), records_.end(),
        [](const CoastlineRecord& record) { return record.key >= kCoastlineDiagonalOffset; });
    if (!secondDiagonal)
        KV_LOG_WARN("land",
            "coastline file %.*s holds no shape of cells split by the second diagonal (%d records): it is cut "
            "short or damaged",
            pathLength, path.data(), int(records_.size()));
    return 1;
}

const CoastlineRecord* CCoastlineTable::Find(uint32_t key) const {
    // Sixteen neighbouring keys share a bucket, and so do keys 17,136 apart: 5 and 17,141 both
    // land in bucket 0, with quotients 0 and 1071. The quotient sorts out the second kind, and the
    // full key decides.
    const uint32_t quick = key / 16;
    for (const IndexEntry& entry : buckets_[Bucket(key)])
        if (entry.keyDiv16 == quick && entry.key == key) return &records_[entry.record];
    return nullptr;
}
