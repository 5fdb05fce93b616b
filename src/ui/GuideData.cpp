#include "ui/GuideData.h"

#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Runs of windows and the file blocks they start at.
struct GuideOrderRun {
    int firstWindow;
    int lastWindow;
    int firstBlock;
};
constexpr GuideOrderRun kGuideOrderRuns[] = {
    {0, 68, 0},
    {69, 73, 137},
    {74, 83, 69},
    {84, 86, 111},
    {87, 87, 135},
    {88, 102, 79},
    {103, 103, 136},
    {104, 116, 114},
    {117, 123, 142},
    {124, 129, 94},
    {130, 137, 127},
    {138, 148, 100},
};

constexpr std::array<uint8_t, kWindowCount> BuildGuideWindowOrder() {
    std::array<uint8_t, kWindowCount> order{};
    for (const GuideOrderRun& run : kGuideOrderRuns)
        for (int w = run.firstWindow; w <= run.lastWindow; ++w)
            order[size_t(w)] = uint8_t(run.firstBlock + (w - run.firstWindow));
    return order;
}

// The four ints and the flag; the file's three further bytes are padding.
constexpr size_t kGuideRecordFields = 4 * sizeof(int32_t) + 1;
constexpr size_t kGuidePaddingBytes = kGuideRecordFileSize - kGuideRecordFields;
static_assert(std::endian::native == std::endian::little, "guide records are read as little-endian memory images");
static_assert(offsetof(GuideRecord, colourFlag) == 4 * sizeof(int32_t));
constexpr size_t kGuideBlockBytes = size_t(kGuideRecordsPerWindow) * kGuideRecordFileSize;
static_assert(sizeof(GuideBlock) == kGuideBlockBytes);
// Larger files than this are not guide files at all.
constexpr uint64_t kGuideFileCap = 1024 * 1024;

const GuideRecord kNoGuideRecord{};

using GuideTable = std::array<GuideBlock, kWindowCount>;

// Why a file is refused, for the log; null when it is taken. Only the
// version decides: every block a taken file lacks reads as zeros.
const char* RefusalOfGuideFile(std::span<const uint8_t> file) {
    os::ByteReader reader(file);
    const uint32_t version = reader.u32();
    if (!reader.ok()) return "is cut short";
    if (version != kGuideFileVersion) return "has another version";
    return nullptr;
}

// A taken file's blocks into the table, zero where the file ends early. A
// block lies in the file as it does in memory: each record's four ints and
// flag are its first 17 bytes, the rest padding that no field reads. Nothing
// can fail once the version is checked, so the blocks go straight into the
// table, without a staged copy of the whole file or table.
void TakeGuideFile(std::span<const uint8_t> file, GuideTable& table) {
    const std::span<const uint8_t> blocks = file.subspan(sizeof(uint32_t));
    for (int w = 0; w < kWindowCount; ++w) {
        const size_t at = GuideWindowOrder[size_t(w)] * kGuideBlockBytes;
        const size_t held = at < blocks.size() ? std::min(blocks.size() - at, kGuideBlockBytes) : 0;
        auto* to = reinterpret_cast<uint8_t*>(&table[size_t(w)]);
        if (held > 0) std::memcpy(to, blocks.data() + at, held);
        std::memset(to + held, 0, kGuideBlockBytes - held);
    }
}

} // namespace

std::array<GuideBlock, kWindowCount> GuideDataTable{};

const std::array<uint8_t, kWindowCount> GuideWindowOrder = BuildGuideWindowOrder();

const GuideRecord& GetGuideRecord(int window, int record) {
    if (window < 0 || window >= kWindowCount || record < 0 || record >= kGuideRecordsPerWindow) return kNoGuideRecord;
    return GuideDataTable[size_t(window)][size_t(record)];
}

void ResetGuideData() { GuideDataTable = {}; }

int ReadGuideData(std::span<const uint8_t> file) {
    // Every record comes from the file (or is zero), so nothing of the
    // current table is kept.
    if (RefusalOfGuideFile(file)) return 0;
    TakeGuideFile(file, GuideDataTable);
    return 1;
}

int WriteGuideData(os::ByteWriter& out) {
    std::array<uint8_t, kWindowCount> windowOfBlock{};
    for (int w = 0; w < kWindowCount; ++w) windowOfBlock[GuideWindowOrder[size_t(w)]] = uint8_t(w);
    out.u32(kGuideFileVersion);
    for (uint8_t w : windowOfBlock) {
        for (const GuideRecord& r : GuideDataTable[w]) {
            out.i32(r.left);
            out.i32(r.top);
            out.i32(r.right);
            out.i32(r.bottom);
            out.u8(r.colourFlag);
            out.zeros(kGuidePaddingBytes);
        }
    }
    return 1;
}

int LoadGuideData(const std::string& path) {
    std::vector<uint8_t> bytes;
    const os::FileReadResult read = os::ReadRegularFile(path, kGuideFileCap, bytes);
    if (read != os::FileReadResult::Ok) {
        KV_LOG_WARN("guide", "%s %s; the guide markers stay as they are", path.c_str(), os::DescribeFileRead(read));
        return 0;
    }
    if (const char* why = RefusalOfGuideFile(bytes)) {
        KV_LOG_WARN("guide", "%s %s; the guide markers stay as they are", path.c_str(), why);
        return 0;
    }
    if (bytes.size() < kGuideFileSize)
        KV_LOG_WARN("guide", "%s is cut short (%zu of %zu bytes); the markers past its end read as none", path.c_str(),
            bytes.size(), kGuideFileSize);
    TakeGuideFile(bytes, GuideDataTable);
    return 1;
}

int SaveGuideData(const std::string& path) {
    os::ByteWriter out;
    (void)WriteGuideData(out); // a growing writer cannot fail
    if (!os::ReplaceFileBytes(path, out.buffer())) {
        KV_LOG_WARN("guide", "cannot write %s", path.c_str());
        return 0;
    }
    return 1;
}
