// The coastline data: for every shape key a cell below the sea surface can
// have, the coast texture of its shape.
//
// A coast texture shows one pattern of rounded corner depths; the four
// quarter turns of a pattern share one texture, and the record says how far
// to turn it (coast value 1). Both diagonals of a shape use the same texture.
#include "tools/kvdata/Coastline.h"

#include "platform/os/ByteIO.h"
#include "world/Land.h"

#include <algorithm>
#include <map>
#include <set>

namespace kvdata {

namespace {

using Steps = std::array<uint8_t, 4>;

// Heights 0 to 20 give every rounded step (a height above 12 rounds to 16)
// and every order of the corners within a step, so every key.
constexpr int kHighestHeightTried = 20;

// The rounded corner steps of a key, corners 0 to 3.
Steps StepsOfKey(uint32_t key) {
    uint32_t k = key % kCoastlineDiagonalOffset;
    Steps steps{};
    for (int i = 3; i >= 0; --i) {
        steps[size_t(i)] = uint8_t(k % 17);
        k /= 17;
    }
    return steps;
}

// The texture pattern shown by turning a cell's steps r by `turn` quarter
// turns: texture corner j shows cell corner (j − turn) mod 4.
Steps Turned(const Steps& r, int turn) {
    Steps out{};
    for (int j = 0; j < 4; ++j) out[size_t(j)] = r[size_t((j - turn + 4) % 4)];
    return out;
}

// The pattern a cell's steps are drawn with and the turn that lays it.
std::pair<Steps, int> Canonical(const Steps& r) {
    Steps best = Turned(r, 0);
    int bestTurn = 0;
    for (int turn = 1; turn < 4; ++turn) {
        const Steps t = Turned(r, turn);
        if (t < best) {
            best = t;
            bestTurn = turn;
        }
    }
    return {best, bestTurn};
}

// The open sea and its steep shores: every corner either on the sea floor
// (step 0) or at or above the surface. Such a cell has no coast texture, so
// the water pass draws it plain and the ships sail on it; they take water
// with a coast texture for shallows and keep off it, and a port's quay
// needs deep water beside it.
bool IsOpenSea(uint32_t key) {
    const Steps steps = StepsOfKey(key);
    return std::all_of(steps.begin(), steps.end(), [](uint8_t step) { return step == 0 || step >= kSeaSurface; });
}

// Every key the land's cells can take with a corner below the sea surface,
// but the open sea's.
std::set<uint32_t> ReachableKeys() {
    std::set<uint32_t> keys;
    const CCoastlineTable none;
    std::array<uint8_t, 4> c{};
    for (int a = 0; a <= kHighestHeightTried; ++a)
        for (int b = 0; b <= kHighestHeightTried; ++b)
            for (int d = 0; d <= kHighestHeightTried; ++d)
                for (int e = 0; e <= kHighestHeightTried; ++e) {
                    c = {uint8_t(a), uint8_t(b), uint8_t(d), uint8_t(e)};
                    if (*std::min_element(c.begin(), c.end()) >= kSeaSurface) continue;
                    LandCell cell;
                    ComputeLandCell(c, none, cell);
                    const uint32_t key = CoastlineKey(c[0], c[1], c[2], c[3], cell.diagonal);
                    if (!IsOpenSea(key)) keys.insert(key);
                }
    return keys;
}

} // namespace

std::vector<std::array<uint8_t, 4>> CoastTextureShapes() {
    std::set<Steps> shapes;
    for (uint32_t key : ReachableKeys()) shapes.insert(Canonical(StepsOfKey(key)).first);
    return {shapes.begin(), shapes.end()};
}

std::vector<CoastlineRecord> CoastlineRecords() {
    const std::vector<Steps> shapes = CoastTextureShapes();
    std::map<Steps, uint16_t> numbers;
    for (size_t i = 0; i < shapes.size(); ++i) numbers[shapes[i]] = uint16_t(i);
    std::vector<CoastlineRecord> records;
    for (uint32_t key : ReachableKeys()) {
        const auto [shape, turn] = Canonical(StepsOfKey(key));
        records.push_back(CoastlineRecord{key, uint8_t(turn), 0, numbers.at(shape)});
    }
    return records;
}

bool WriteCoastline(const Context& ctx) {
    os::ByteWriter out;
    for (const CoastlineRecord& record : CoastlineRecords()) {
        out.u32(record.key);
        out.zeros(8);
        out.u8(record.coastValue1);
        out.u8(record.coastValue2);
        out.u16(record.texture);
    }
    return WriteFile(ctx, "Data/COASTLINE.DAT", out.take());
}

} // namespace kvdata
