// Fuzzes the readers of the construction sites (section 17) and of the
// map-edge lines' 224 bytes in section 13.
//
// Input: one mode byte, then
//   mode % 3 == 0: bytes handed as they are to both readers;
//   mode % 3 == 1: patches to a valid site section of three sites, 7 bytes
//                  each (a 3-byte little-endian offset into the section,
//                  scaled, then a 32-bit value written there);
//   mode % 3 == 2: patches to valid link bytes, 5 bytes each (an offset of
//                  0 to 220, then a 32-bit value).
// A section the check takes must be read; one it refuses must be refused by
// the reader too and change nothing. What was read is saved again: the link
// bytes come back as they were, the site section as it is written (sites
// in order of y then x) reads back to the same section. One read input in
// kStepAndRecheckEvery then steps its owner (the sites' jobs, the lines'
// growth and trains) and what the owner writes must pass its check again.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "world/ConstructionMap.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kSitePatchSize = 7;
constexpr std::size_t kLinkPatchSize = 5;

// A game frame's advance for the stepped owners.
constexpr std::int64_t kFrameMs = 60'000;
constexpr int kSteppedFrames = 8;

struct World {
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    CConstructionMap sites;
    CMapEdgeLinks links;
    std::vector<std::uint8_t> siteImage;
    std::vector<std::uint8_t> linkImage = std::vector<std::uint8_t>(CMapEdgeLinks::kSavedSize);

    World() {
        SingletonTable.worldGrid = grid.get();
        (void)sites.Init();
        for (int i = 0; i < 3; ++i) sites.StartSite(40 * i + 3, 200 - 50 * i, 2 + i, 10'800'000);
        std::size_t size = 0;
        if (!sites.GetSaveSize(size)) std::abort();
        siteImage.resize(size);
        if (!sites.SaveTo(siteImage)) std::abort();
        links.StartLink(0, 100, 1);
        links.records[0].progress = kLinkComplete;
        links.records[0].train[0] = 61;
        links.records[0].cars[0] = 16;
        links.records[0].active[0] = 1;
        links.StartLink(1, 20, 0);
        if (!links.SaveTo(linkImage)) std::abort();
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// What the map saves, into `out`, whose room is kept from input to input: a
// section is 64 KB and more, and a fresh zeroed one for each of the four
// saves of an input cost more than the reads.
void SaveSitesInto(const CConstructionMap& map, std::vector<std::uint8_t>& out) {
    std::size_t size = 0;
    if (!map.GetSaveSize(size)) std::abort();
    out.resize(size);
    if (!map.SaveTo(out)) std::abort();
}

void ReadSites(std::span<const std::uint8_t> bytes) {
    World& w = TheWorld();
    static std::vector<std::uint8_t> before, after, again;
    // The sites as saved before the read. A refused read leaves them as they
    // were (which is checked), so what was saved before it stays valid until
    // a read is taken: a save scans the whole map, and most reads are
    // refused.
    static bool beforeValid = false;
    if (!beforeValid) SaveSitesInto(w.sites, before);
    beforeValid = true;
    const int fits = CConstructionMap::CheckSection(bytes);
    const int read = w.sites.LoadFrom(bytes);
    if (fits != read) std::abort();
    SaveSitesInto(w.sites, after);
    if (!read) {
        if (after != before) std::abort();
        return;
    }
    beforeValid = false;
    for (const auto& [x, y] : w.sites.Sites())
        if (!w.sites.Job(x, y) || w.sites.Job(x, y)->x != x || w.sites.Job(x, y)->y != y) std::abort();
    if (!w.sites.LoadFrom(after)) std::abort();
    SaveSitesInto(w.sites, again);
    if (again != after) std::abort();
    static unsigned taken = 0;
    if (!Sampled(taken, kStepAndRecheckEvery)) return;
    PlayState.frameAdvance = kFrameMs;
    for (int frame = 0; frame < kSteppedFrames; ++frame) w.sites.Step();
    SaveSitesInto(w.sites, after);
    if (!CConstructionMap::CheckSection(after)) std::abort();
}

void ReadLinks(std::span<const std::uint8_t> bytes) {
    World& w = TheWorld();
    std::vector<std::uint8_t> before(CMapEdgeLinks::kSavedSize), after(CMapEdgeLinks::kSavedSize);
    if (!w.links.SaveTo(before)) std::abort();
    const int fits = CMapEdgeLinks::CheckBytes(bytes);
    const int read = w.links.LoadFrom(bytes);
    if (fits != read) std::abort();
    if (!w.links.SaveTo(after)) std::abort();
    if (!read) {
        if (after != before) std::abort();
        return;
    }
    if (!std::equal(after.begin(), after.end(), bytes.begin(), bytes.end())) std::abort();
    for (int r = 0; r < kLinkLines; ++r)
        for (int t = 0; t < 2; ++t) {
            int x = 0, y = 0, level = 0;
            w.links.GetLinkEndPosition(r, t, 0, x, y, level);
            (void)w.links.FindLinkCarCount(w.links.records[std::size_t(r)].train[std::size_t(t * 2)]);
        }
    static unsigned taken = 0;
    if (!Sampled(taken, kStepAndRecheckEvery)) return;
    SingletonTable.mapEdgeLinks = &w.links;
    PlayState.frameAdvance = kFrameMs;
    w.links.Grow();
    for (int frame = 0; frame < kSteppedFrames; ++frame) w.links.AdvanceTrains();
    SingletonTable.mapEdgeLinks = nullptr;
    if (!w.links.SaveTo(after) || !CMapEdgeLinks::CheckBytes(after)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    World& w = TheWorld();
    SingletonTable.worldGrid = w.grid.get();
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        ReadSites(body);
        ReadLinks(body);
        break;
    case 1: {
        static std::vector<std::uint8_t> image;
        image = w.siteImage;
        for (std::size_t at = 0; at + kSitePatchSize <= body.size(); at += kSitePatchSize) {
            const std::size_t raw =
                std::size_t(body[at]) | std::size_t(body[at + 1]) << 8 | std::size_t(body[at + 2]) << 16;
            const std::size_t offset = raw * (image.size() - 4) / 0xFFFFFF;
            std::memcpy(image.data() + offset, body.data() + at + 3, 4);
        }
        ReadSites(image);
        break;
    }
    default: {
        static std::vector<std::uint8_t> image;
        image = w.linkImage;
        for (std::size_t at = 0; at + kLinkPatchSize <= body.size(); at += kLinkPatchSize) {
            const std::size_t offset = body[at] % (CMapEdgeLinks::kSavedSize - 3);
            std::memcpy(image.data() + offset, body.data() + at + 1, 4);
        }
        ReadLinks(image);
        break;
    }
    }
    return 0;
}
