#include "sim/Fireworks.h"

#include "core/LifecycleTrace.h"
#include "core/Random.h"
#include "core/MapViewPlace.h"
#include "core/PlacedSounds.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/os/ByteIO.h"
#include "sim/Weather.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

// A display fires kFewestShells plus up to kShellSpread - 1 shells.
constexpr int kFewestShells = 2;
constexpr int kShellSpread = 3;

// The shells' squares are drawn after the tiles of this many columns past
// the site's (the site's anchor is the park's far corner).
constexpr int kDrawColumnsPastSite = 2;

bool SiteOnMap(int x, int y, int level) {
    return x >= 0 && y >= 0 && level >= 0 && x < CWorldGrid::kSide && y < CWorldGrid::kSide &&
        level < CWorldGrid::kLevels;
}

bool FairWeather(int32_t code) { return code == kWeatherFine || code == kWeatherCloudy; }

// The number a site after `number` gets: it wraps instead of overflowing
// when a file's next number was the largest.
int32_t NumberAfter(int32_t number) { return int32_t(uint32_t(number) + 1u); }

} // namespace

bool ReadFireworksSection(std::span<const uint8_t> bytes, FireworksSection& out) {
    out = FireworksSection{};
    if (bytes.empty()) return true;
    if (bytes.size() < kFireworksHeaderSize) return false;
    os::ByteReader in(bytes);
    const uint32_t version = in.u32();
    if (version != kFireworksSectionVersion) return true;
    const uint32_t size = in.u32();
    const uint32_t count = in.u32();
    if (size != bytes.size() || uint64_t{kFireworksHeaderSize} + uint64_t{kFireworksSiteSize} * count != bytes.size())
        return false;
    FireworksSection section;
    section.nextNumber = in.i32();
    section.selected = in.i32();
    section.sites.resize(count);
    for (FireworksSite& site : section.sites) {
        site.x = in.i16();
        site.y = in.i16();
        site.level = in.i16();
        site.reserved = in.i16();
        site.number = in.i32();
        // A site stands on a map cell: its sound and its shells are placed
        // there.
        if (!SiteOnMap(site.x, site.y, site.level)) return false;
    }
    if (!in.ok()) return false;
    out = std::move(section);
    return true;
}

CFireworks::CFireworks() {
    TraceLifecycle("+CFireworks");
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    device = d3d ? d3d->device : nullptr;
    for (int i = 0; i < kFireworksShellCount; ++i) pool.push_back(std::make_unique<CFireworksShell>(*this));
}

CFireworks::~CFireworks() {
    active.clear();
    sites.clear();
    pool.clear();
    TraceLifecycle("-CFireworks");
}

void CFireworks::Reset() {
    while (!active.empty()) {
        CFireworksShell* shell = active.back();
        active.pop_back();
        shell->ResetState();
    }
}

void CFireworks::Clear() {
    Reset();
    sites.clear();
    nextNumber = 0;
    selected = 0;
}

void CFireworks::AddLaunchSite(int x, int y, int level) {
    if (sites.empty()) selected = nextNumber;
    sites.push_back(FireworksSite{int16_t(x), int16_t(y), int16_t(level), 0, nextNumber});
    nextNumber = NumberAfter(nextNumber);
}

void CFireworks::RemoveLaunchSite(int x, int y, int level) {
    const auto it = std::find_if(
        sites.begin(), sites.end(), [&](const FireworksSite& s) { return s.x == x && s.y == y && s.level == level; });
    if (it == sites.end()) return;
    // The selection moves on first, so that the next display uses the next
    // site; removing the only site leaves a number that names no site.
    if (it->number == selected) MoveSelectionOn();
    sites.erase(it);
}

void CFireworks::MoveSelectionOn() {
    if (sites.empty()) return;
    const auto it =
        std::find_if(sites.begin(), sites.end(), [this](const FireworksSite& s) { return s.number == selected; });
    if (it == sites.end()) {
        selected = sites.front().number;
        return;
    }
    const auto next = std::next(it);
    selected = next == sites.end() ? sites.front().number : next->number;
}

const FireworksSite* CFireworks::SelectedSite() const {
    const auto it =
        std::find_if(sites.begin(), sites.end(), [this](const FireworksSite& s) { return s.number == selected; });
    return it == sites.end() ? nullptr : &*it;
}

void CFireworks::Deactivate(CFireworksShell* shell) { std::erase(active, shell); }

void CFireworks::OnHour(int32_t month, int32_t hour, int32_t weekday) {
    if (month != kFireworksMonth || weekday != kFireworksWeekday) return;
    if (hour >= kFireworksFirstHour && hour <= kFireworksLastHour && FairWeather(GetShownPrecipitation())) {
        const FireworksSite* site = SelectedSite();
        if (!site) return;
        const int shells = GameRandom() % kShellSpread + kFewestShells;
        for (int i = 0; i < shells; ++i) {
            // A shell whose model or picture failed stays idle for good: it
            // is passed over, or it would hold the display's place forever.
            const auto idle = std::find_if(
                pool.begin(), pool.end(), [](const auto& s) { return s->state == kShellIdle && s->IsReady(); });
            if (idle == pool.end()) break;
            if ((*idle)->Launch(*site)) active.push_back(idle->get());
        }
        // One sound a display hour at the site, unless one plays there.
        PlacedSounds& sounds = GamePlacedSounds();
        if (sounds.FindPointSound(kFireworksSoundKind, site->x, site->y, site->level) == kNullSoundId)
            // The sound ends by itself; its id is not kept.
            (void)sounds.PlayPointSound(kFireworksSoundKind, site->x, site->y, site->level);
    } else if (hour == kFireworksMoveOnHour) {
        MoveSelectionOn();
    }
}

void CFireworks::Update(int64_t advance) {
    accumulator += uint32_t(advance);
    uint32_t steps = 0;
    bool skip = false;
    if (accumulator >= period) {
        steps = std::min(accumulator / period, kFireworksMostSteps);
        accumulator = 0;
    } else {
        // Between steps the shells wait; a paused frame still renders them.
        skip = advance != 0;
    }
    if (!skip) {
        // A shell whose burst ends takes itself out of the list.
        for (std::size_t i = 0; i < active.size();) {
            CFireworksShell* shell = active[i];
            shell->Step(int(steps));
            if (i < active.size() && active[i] == shell) ++i;
        }
    }
    drawnThisFrame = false;
}

void CFireworks::Draw(int direction, int x, int /*y*/) {
    if (active.empty() || drawnThisFrame) return;
    const FireworksSite* site = SelectedSite();
    if (!site) return;
    int vx = 0, vy = 0;
    InverseViewTransformTable[std::size_t(direction & 3)](
        site->x - kDrawColumnsPastSite, site->y - kDrawColumnsPastSite, vx, vy);
    if (vx + kDrawColumnsPastSite >= x) return;
    DrawActiveShells(direction);
    drawnThisFrame = true;
}

void CFireworks::DrawActiveShells(int direction) {
    const MapViewPlace* view = GameMapView();
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Device* screen = d3d ? d3d->GetDevice() : nullptr;
    if (!view || !screen) return;
    // Reads and writes of these fixed, in-range states cannot fail.
    uint32_t blend = 0, source = 0, destination = 0;
    (void)screen->GetRenderState(gpu::kRsAlphaBlendEnable, blend);
    (void)screen->GetRenderState(gpu::kRsSrcBlend, source);
    (void)screen->GetRenderState(gpu::kRsDestBlend, destination);
    for (const CFireworksShell* shell : active) shell->Draw(*view, direction);
    (void)screen->SetRenderState(gpu::kRsAlphaBlendEnable, blend);
    (void)screen->SetRenderState(gpu::kRsSrcBlend, source);
    (void)screen->SetRenderState(gpu::kRsDestBlend, destination);
}

std::size_t CFireworks::GetSaveSize() const { return kFireworksHeaderSize + kFireworksSiteSize * sites.size(); }

int CFireworks::Save(std::span<uint8_t> block) const {
    if (block.size() != GetSaveSize()) return 0;
    os::ByteWriter out(block);
    out.u32(kFireworksSectionVersion);
    out.u32(uint32_t(block.size()));
    out.u32(uint32_t(sites.size()));
    out.i32(nextNumber);
    out.i32(selected);
    for (const FireworksSite& site : sites) {
        out.i16(site.x);
        out.i16(site.y);
        out.i16(site.level);
        out.i16(site.reserved);
        out.i32(site.number);
    }
    return out.ok() && out.pos() == block.size() ? 1 : 0;
}

int CFireworks::Load(std::span<const uint8_t> block) {
    FireworksSection section;
    if (!ReadFireworksSection(block, section)) return 0;
    Clear();
    sites = std::move(section.sites);
    nextNumber = section.nextNumber;
    selected = section.selected;
    return 1;
}

void CFireworks::SetHalfPeriod(bool on) { period = on ? kFireworksHalfStepPeriod : kFireworksStepPeriod; }
