#pragma once
// Cloud shadows drifting over the land.
//
// The layer keeps an ordered list of clouds. Each frame of play the list is
// advanced on the game time: a cloud starts its life at its first update,
// travels its path from start to end at its speed, fades out over its fade
// duration before its life ends, and is removed when it has faded, reached
// the end of its life or travelled its path. Four fixed cloud banks can be
// requested (the opening of a new game asks for all four), and while the
// weather is not fine a random cloud comes every 23 game hours as long as
// fewer than four clouds are in the list.
//
// The map view draws the list with the layer's three textures, one per cloud
// kind. The list is saved-game section 21: a 32-bit count and the 96-byte
// records in list order.
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kCloudKinds = 3;
inline constexpr std::size_t kCloudRecordSize = 96;
inline constexpr std::size_t kCloudCountSize = 4;
// Banks requested together at the opening of a new game.
inline constexpr uint32_t kAllCloudBanks = 15;
// An end time (or lifetime) meaning the cloud lives until it has travelled
// its path.
inline constexpr int64_t kCloudNoEnd = -1;

// The cloud textures by kind.
inline constexpr std::array<const char*, kCloudKinds> kCloudTextures = {
    "Graphics\\land\\cloud01a.tga", "Graphics\\land\\cloud01b.tga", "Graphics\\land\\cloud01c.tga"};

// One cloud, as kept in the list and in section 21 (little-endian there).
struct CloudRecord {
    int32_t kind = 0; // texture 0 to 2
    int32_t reserved0 = 0;
    int32_t width = 0; // cells
    int32_t depth = 0;
    // The path in cells divided by the scale.
    int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    float scale = 1.0f;
    float travelled = 0.0f;  // pixels along the path
    float pathLength = 0.0f; // the path's length in the map view's projection at zoom 1
    float speed = 0.0f;      // the given speed divided by the scale
    // The drawing turns the cloud from the first angle to the second as it
    // travels (radians).
    float startAngle = 0.0f, endAngle = 0.0f;
    int64_t startTime = 0;   // game ms; 0 = not started
    int64_t endTime = 0;     // game ms; the lifetime until started; kCloudNoEnd = none
    int64_t accumulated = 0; // game ms not yet turned into movement
    int64_t fadeDuration = 0;
    uint8_t opacity = 255;
    uint8_t maxOpacity = 255; // for the drawing
    std::array<uint8_t, 6> reserved1{};
};
static_assert(sizeof(CloudRecord) == kCloudRecordSize);

// What one update reads of the rest of the game: the clock, the half-speed
// option, the window layer's view position, opening flag and bank request,
// and the weather. The bank request is cleared when the banks are placed.
struct CloudUpdateInputs {
    int64_t now = 0;     // game time
    int64_t advance = 0; // game ms the frame added
    int halfSpeed = 0;   // the half-speed option's switch value, 0 or 1
    int32_t viewX = 0, viewY = 0;
    int openingFlag = 0; // not 0: no random cloud
    uint32_t bankRequest = 0;
    int cloudiness = 0; // the weather's shown cloudiness code; 0 = fine
    float windAngle = 0.0f;
};

// What the clouds read of the floors above them: the window layer's view
// position, opening flag and bank request, and the weather's shown
// cloudiness and wind. The game's own (app/WeatherLinks.cpp) reads the
// window layer and the weather; tests put in their own with SetCloudWorld.
class CloudWorld {
public:
    virtual ~CloudWorld() = default;
    // Fills the view position, opening flag, bank request, cloudiness and
    // wind of the inputs.
    virtual void ReadNeighbours(CloudUpdateInputs& in);
    // The bank request after the update (cleared once the banks are placed).
    virtual void KeepBankRequest(uint32_t request);
};
void SetCloudWorld(CloudWorld* world);
CloudWorld& GetCloudWorld();

class CCloudLayer {
public:
    // Loads the three textures (an absent one leaves its slot empty).
    CCloudLayer();
    ~CCloudLayer();
    CCloudLayer(const CCloudLayer&) = delete;
    CCloudLayer& operator=(const CCloudLayer&) = delete;

    // Appends a cloud. Positions are cells, divided by the scale (at least
    // 1) when stored; lifetime and fade in game hours (kCloudNoEnd: no end).
    void AddCloud(int kind, int width, int depth, int startX, int startY, int endX, int endY, int64_t lifetimeHours,
        int64_t fadeHours, float scale, float speed, float startAngle, float endAngle, int maxOpacity);
    // The frame's step in play, reading the clock, the options and the
    // cloud world.
    void Update();
    // The same step on given inputs.
    void Update(CloudUpdateInputs& in);
    // Moves every cloud on by the frame and removes those that are done.
    void Advance(int64_t now, int64_t frameAdvance, int halfSpeed);
    void Clear();
    // Empties the list and releases the textures.
    void Release();

    [[nodiscard]] std::size_t Count() const { return clouds_.size(); }
    [[nodiscard]] std::span<const CloudRecord> Clouds() const { return clouds_; }
    [[nodiscard]] const std::array<gpu::TexturePtr, kCloudKinds>& Textures() const { return textures_; }
    [[nodiscard]] gpu::Texture* Texture(int kind) const {
        return kind >= 0 && kind < kCloudKinds ? textures_[std::size_t(kind)].get() : nullptr;
    }
    // The time of the last placement (game ms; 0 = none yet).
    int64_t lastPlacement = 0;

    // Section 21.
    [[nodiscard]] std::size_t GetBlockSize() const { return kCloudCountSize + kCloudRecordSize * clouds_.size(); }
    // 0 when the destination is not GetBlockSize bytes.
    [[nodiscard]] int SaveBlock(std::span<uint8_t> block) const;
    // The section's refusals: a size other than 4 + 96 × count, a kind
    // outside 0 to 2, a float that is not finite, a scale below 1 or a
    // negative fade duration. An empty block (no section) passes.
    [[nodiscard]] static bool CheckBlock(std::span<const uint8_t> block);
    // Replaces the list with the block's clouds; an empty block empties it.
    // Refuses (0, nothing changed) a block CheckBlock refuses.
    [[nodiscard]] int Load(std::span<const uint8_t> block);

private:
    void AddBanks(uint32_t request, int32_t viewX, int32_t viewY);
    void AddRandomCloud(float windAngle);

    std::vector<CloudRecord> clouds_;
    std::array<gpu::TexturePtr, kCloudKinds> textures_{};
};

// Drawn from the game's generator on the first call in the run, then kept:
// turns the wind of every random cloud a little (0 to 0.157 radians).
[[nodiscard]] float CloudAngleOffset();
