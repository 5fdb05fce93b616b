/*
 * Runs the list of cloud shadows through its life and turns it to and from saved bytes. Once per
 * frame the outer Update gathers clock, option and neighbour values into one input struct, the
 * inner Update works on it, and the possibly cleared bank request is handed back. Finished clouds
 * are removed before the list is measured against the full-sky limit, so their room is free in the
 * same frame. New clouds from banks and random draws pass through AddCloud, which fixes their path
 * and leaves their clock unstarted. Loading checks the whole block before it touches the list.
 */
#include "world/CloudLayer.h"

#include "core/ClockRecords.h"
#include "core/OptionTable.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/os/ByteIO.h"
#include "core/MoneyMath.h"
#include "world/Land.h"

#include <algorithm>
#include <cmath>

namespace {

// Clouds move and fade in whole game seconds.
constexpr int64_t kCloudStepMs = 1'000;
// Travel per game second is speed / 180 pixels (twice that at half speed).
constexpr float kTravelDivisor = 180.0f;
// A random cloud every 23 game hours while the weather is not fine.
constexpr int64_t kRandomCloudInterval = 23 * kMsPerHour;
// With this many clouds no more come unless banks are requested.
constexpr std::size_t kFullSky = 4;
// The view position the banks are placed from, and its step per cell.
constexpr int32_t kBankOriginX = 8'150;
constexpr int32_t kBankOriginY = 6'048;
constexpr int32_t kBankCellStep = 38;

// The four banks by request bit.
struct CloudBank {
    int kind, size, startDx, startDy, endDx;
    float speed, startAngle, endAngle;
};
// Columns are kind, size, start x, start y, end x, speed, first angle and last angle. There is no
// end y: AddBanks ends each bank at the view's own row, so start y is also how many cells it
// travels in y before scaling.
constexpr std::array<CloudBank, 4> kCloudBanks = {{
    {1, 50, 105, 110, 105, 14.0f, 0.1f, -0.3f},
    {2, 55, 125, 100, 125, 10.0f, -0.1f, 0.2f},
    {1, 60, 110, 130, 110, 27.0f, -0.1f, -0.4f},
    {0, 55, 97, 260, 97, 80.0f, -1.7f, -1.9f},
}};
constexpr int64_t kBankLifetimeHours = 48;
constexpr int64_t kBankFadeHours = 8;
constexpr float kBankScale = 1.4f;
constexpr int kBankOpacity = 255;

constexpr int64_t kRandomLifetimeHours = 48;
constexpr int64_t kRandomFadeHours = 2;
constexpr int kRandomOpacity = 238;
constexpr int32_t kRandomStartY = 225;
// Negative because AddRandomCloud subtracts the product: the path ends up to 200 cells along the
// wind angle from its start.
constexpr double kRandomPathReach = -200.0;

// The field order is the saved layout and must stay the same as in ReadRecord: 8 x 4 + 6 x 4 + 4 x
// 8 + 2 + 6 = 96 bytes.
void WriteRecord(os::ByteWriter& out, const CloudRecord& c) {
    for (int32_t v : {c.kind, c.reserved0, c.width, c.depth, c.startX, c.startY, c.endX, c.endY}) out.i32(v);
    for (float v : {c.scale, c.travelled, c.pathLength, c.speed, c.startAngle, c.endAngle}) out.f32(v);
    for (int64_t v : {c.startTime, c.endTime, c.accumulated, c.fadeDuration}) out.i64(v);
    out.u8(c.opacity);
    out.u8(c.maxOpacity);
    out.bytes(c.reserved1.data(), c.reserved1.size());
}

CloudRecord ReadRecord(os::ByteReader& in) {
    CloudRecord c;
    for (int32_t* v : {&c.kind, &c.reserved0, &c.width, &c.depth, &c.startX, &c.startY, &c.endX, &c.endY})
        *v = in.i32();
    for (float* v : {&c.scale, &c.travelled, &c.pathLength, &c.speed, &c.startAngle, &c.endAngle}) *v = in.f32();
    for (int64_t* v : {&c.startTime, &c.endTime, &c.accumulated, &c.fadeDuration}) *v = in.i64();
    c.opacity = in.u8();
    c.maxOpacity = in.u8();
    in.bytes(c.reserved1.data(), c.reserved1.size());
    return c;
}

// A record the list can hold: its kind names a texture, its floats are
// numbers, its scale divides and its fade duration divides.
bool RecordFits(const CloudRecord& c) {
    const std::array<float, 6> floats = {c.scale, c.travelled, c.pathLength, c.speed, c.startAngle, c.endAngle};
    return c.kind >= 0 && c.kind < kCloudKinds &&
        std::all_of(floats.begin(), floats.end(), [](float f) { return std::isfinite(f); }) && c.scale >= 1.0f &&
        c.fadeDuration >= 0;
}

CloudWorld g_gameCloudWorld;
CloudWorld* g_cloudWorld = &g_gameCloudWorld;

} // namespace

float CloudAngleOffset() {
    // Takes one draw from the game's generator on its first call, so the moment of that call
    // shifts every later draw. Update calls it at its start, whether or not a random cloud
    // follows.
    static const float offset = float((GameRandom() % 314) * 0.0005);
    return offset;
}


// Null goes back to the game's own world. Only the pointer is kept, so a world set here must
// outlive its use.
void SetCloudWorld(CloudWorld* world) { g_cloudWorld = world ? world : &g_gameCloudWorld; }
CloudWorld& GetCloudWorld() { return *g_cloudWorld; }

CCloudLayer::CCloudLayer() {
    for (std::size_t kind = 0; kind < textures_.size(); ++kind) {
        gpu::TexturePtr texture;
        const gpu::Result result = LoadTexture(kCloudTextures[kind], LandTextureFormat(), texture, nullptr, nullptr);
        if (gpu::Succeeded(result))
            textures_[kind] = std::move(texture);
        else
            ReportTextureNotLoaded("cloud", "cloud texture", kCloudTextures[kind], result);
    }
}

CCloudLayer::~CCloudLayer() = default;

void CCloudLayer::AddCloud(int kind, int width, int depth, int startX, int startY, int endX, int endY,
    int64_t lifetimeHours, int64_t fadeHours, float scale, float speed, float startAngle, float endAngle,
    int maxOpacity) {
    CloudRecord c;
    c.kind = kind;
    c.width = width;
    c.depth = depth;
    c.scale = std::max(scale, 1.0f);
    // Truncated toward zero. The path length below is taken from these stored cells, so it matches
    // the path kept in the record.
    c.startX = int32_t(float(startX) / c.scale);
    c.startY = int32_t(float(startY) / c.scale);
    c.endX = int32_t(float(endX) / c.scale);
    c.endY = int32_t(float(endY) / c.scale);
    // The path's length in the map view's projection at zoom 1.
    const double dx = double(c.endX) - c.startX, dy = double(c.endY) - c.startY;
    const double u = 25 * dy + 19 * dx, v = 38 * dx - 25 * dy;
    c.pathLength = float(std::sqrt(u * u + v * v));
    c.speed = speed / c.scale;
    c.startAngle = startAngle;
    c.endAngle = endAngle;
    // The no-end mark is tested before the conversion, since -1 times the hour length would no
    // longer equal it. Any other value stays a lifetime until Advance adds the start time.
    c.endTime = lifetimeHours == kCloudNoEnd ? kCloudNoEnd : lifetimeHours * kMsPerHour;
    c.fadeDuration = fadeHours * kMsPerHour;
    c.opacity = 255;
    c.maxOpacity = uint8_t(std::clamp(maxOpacity, 0, 255));
    clouds_.push_back(c);
}

void CCloudLayer::Advance(int64_t now, int64_t frameAdvance, int halfSpeed) {
    const float travelPerStep = float(halfSpeed + 1) / kTravelDivisor;
    std::vector<std::size_t> done;
    for (std::size_t i = 0; i < clouds_.size(); ++i) {
        CloudRecord& c = clouds_[i];
        // Times of a loaded cloud can be anything: they saturate rather than
        // wrap.
        if (c.startTime == 0) {
            c.startTime = now;
            if (c.endTime != kCloudNoEnd) c.endTime = money::SatAdd(c.endTime, now);
        }
        c.accumulated = money::SatAdd(c.accumulated, frameAdvance);
        // Only whole seconds move a cloud and the rest is carried over: 2,300 ms gives 2 steps and
        // keeps 300.
        const int64_t steps = c.accumulated / kCloudStepMs;
        c.accumulated %= kCloudStepMs;
        if (steps <= 0) continue;
        bool gone = false;
        // Every second of the frame sees the same time, so the fade comes
        // out the same for each: it is worked out once.
        if (c.endTime != kCloudNoEnd) {
            const int64_t remaining = money::SatSub(c.endTime, now);
            if (remaining <= 0) {
                gone = true;
            } else if (c.fadeDuration >= remaining) {
                // The divisor is above 0 here, because the fade duration is at least the remaining
                // time and that is positive. The 128-bit product keeps a huge loaded duration from
                // overflowing. With a 2 hour fade and 1 hour left, 127 has faded and the opacity
                // is 128.
                const __int128 faded = (__int128(c.fadeDuration) - remaining) * 255 / c.fadeDuration;
                c.opacity = uint8_t(255 - int(faded));
                gone = c.opacity == 0;
            }
        }
        // A cloud with speed 0 never finishes its path, so only its end time can remove it.
        if (c.speed != 0.0f) {
            const float step = travelPerStep * c.speed;
            for (int64_t k = 0; k < steps && !gone; ++k) {
                const float before = c.travelled;
                c.travelled += step;
                // A loaded cloud can travel out of the float range: it is
                // done then too.
                gone = c.travelled > c.pathLength || !std::isfinite(c.travelled);
                // A step too small to move the cloud any more.
                if (c.travelled == before) break;
            }
        }
        if (gone) done.push_back(i);
    }
    // Removed after the pass, so that every cloud was stepped once.
    for (auto it = done.rbegin(); it != done.rend(); ++it) clouds_.erase(clouds_.begin() + std::ptrdiff_t(*it));
}

void CCloudLayer::Update() {
    CloudUpdateInputs in;
    in.now = PlayState.gameTime;
    in.advance = PlayState.frameAdvance;
    in.halfSpeed = OptionValue(OptionId::HalfSpeed);
    CloudWorld& world = GetCloudWorld();
    world.ReadNeighbours(in);
    Update(in);
    world.KeepBankRequest(in.bankRequest);
}

void CCloudLayer::Update(CloudUpdateInputs& in) {
    const float offset = CloudAngleOffset();
    Advance(in.now, in.advance, in.halfSpeed);
    // The last placement time stands still while the sky is full, so a random cloud can come as
    // soon as there is room if the interval has already passed.
    if (clouds_.size() >= kFullSky && in.bankRequest == 0) return;
    // The wait for the first random cloud counts from the first update that gets here with a
    // running clock, not from time 0.
    if (lastPlacement == 0 && in.now > 0) lastPlacement = in.now;
    if (in.bankRequest != 0) {
        // Only the full request replaces the sky; a partial one adds its banks to the clouds
        // already there.
        if (in.bankRequest == kAllCloudBanks) Clear();
        AddBanks(in.bankRequest, in.viewX, in.viewY);
        // Also keeps a random cloud from joining the banks in this same update, as the time since
        // the last placement is now 0.
        lastPlacement = in.now;
        in.bankRequest = 0;
    }
    if (in.openingFlag == 0 && in.cloudiness != 0 && money::SatSub(in.now, lastPlacement) > kRandomCloudInterval) {
        AddRandomCloud(in.windAngle + offset);
        lastPlacement = in.now;
    }
}

void CCloudLayer::AddBanks(uint32_t request, int32_t viewX, int32_t viewY) {
    // A view x of 8,530 gives gx 10, so the first bank starts at x 115, stored as 82 after the
    // division by its scale of 1.4.
    const int32_t gx = (viewX - kBankOriginX) / kBankCellStep;
    const int32_t gy = (viewY - kBankOriginY) / kBankCellStep;
    for (std::size_t bit = 0; bit < kCloudBanks.size(); ++bit) {
        if (!(request & (1u << bit))) continue;
        const CloudBank& b = kCloudBanks[bit];
        AddCloud(b.kind, b.size, b.size, gx + b.startDx, gy + b.startDy, gx + b.endDx, gy, kBankLifetimeHours,
            kBankFadeHours, kBankScale, b.speed, b.startAngle, b.endAngle, kBankOpacity);
    }
}

void CCloudLayer::AddRandomCloud(float windAngle) {
    // One draw after the other: the order is part of the sequence.
    const int kind = GameRandom() % kCloudKinds;
    const int base = GameRandom() % 30 + 40;
    const int width = base + GameRandom() % 5;
    const int depth = base + GameRandom() % 5;
    const int startX = GameRandom() % 70 + 90;
    const int endX = startX - int(std::trunc(kRandomPathReach * std::cos(windAngle)));
    const int endY = kRandomStartY - int(std::trunc(kRandomPathReach * std::sin(windAngle)));
    const float scale = float((GameRandom() % 30 + 20) * 0.1);
    const float speed = float((GameRandom() % 600) * 0.01 + 6.0);
    const float startAngle = float(((GameRandom() % 628) * 0.01 - 3.14) * 0.125);
    const float endAngle = float(startAngle + (GameRandom() % 10) * 0.01);
    AddCloud(kind, width, depth, startX, kRandomStartY, endX, endY, kRandomLifetimeHours, kRandomFadeHours, scale,
        speed, startAngle, endAngle, kRandomOpacity);
}

void CCloudLayer::Clear() { clouds_.clear(); }

void CCloudLayer::Release() {
    Clear();
    for (gpu::TexturePtr& texture : textures_) texture.reset();
}

int CCloudLayer::SaveBlock(std::span<uint8_t> block) const {
    if (block.size() != GetBlockSize()) return 0;
    os::ByteWriter out(block);
    out.u32(uint32_t(clouds_.size()));
    for (const CloudRecord& c : clouds_) WriteRecord(out, c);
    return out.ok() ? 1 : 0;
}

bool CCloudLayer::CheckBlock(std::span<const uint8_t> block) {
    if (block.empty()) return true;
    os::ByteReader in(block);
    const uint64_t count = in.u32();
    // The count is held in 64 bits so that the product cannot wrap and let a false count match the
    // size. Two clouds need exactly 196 bytes.
    if (!in.ok() || block.size() != kCloudCountSize + kCloudRecordSize * count) return false;
    for (uint64_t i = 0; i < count; ++i)
        if (!RecordFits(ReadRecord(in))) return false;
    return in.ok();
}

int CCloudLayer::Load(std::span<const uint8_t> block) {
    if (!CheckBlock(block)) return 0;
    clouds_.clear();
    if (block.empty()) return 1;
    os::ByteReader in(block);
    const uint32_t count = in.u32();
    // The count can be trusted for the reservation because CheckBlock has tied it to the block's
    // real size.
    clouds_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) clouds_.push_back(ReadRecord(in));
    return 1;
}
