#pragma once
// The fireworks. Large amusement parks are launch sites; on the Saturday
// evenings of August, from 18:00 to 21:00 in fine or cloudy weather, the
// selected site fires two to four shells an hour (FireworksShell.h), with a
// sound at the site. At 23:00 on those Saturdays the selection moves on to
// the next site, so that successive weeks use different parks.
//
// The world grid announces the sites as parks are built and removed; the
// hourly step calls OnHour, the game frame Update, and the map's tile pass
// Draw for every tile it draws. The sites are saved as section 23:
//
//   offset  size    field
//    0      u32     version, 1
//    4      u32     size of the block, 20 + 12 n
//    8      u32     n, the number of sites
//   12      i32     the next site number
//   16      i32     the selected site number
//   20      12 n    the sites in list order: x, y, level, reserved (i16
//                   each), number (i32)
//
// Shells in flight are not saved: a load or a world reset ends them.
#include "sim/FireworksShell.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A launch site. Numbers are given in order of arrival and not reused while
// the game runs.
struct FireworksSite {
    int16_t x = 0, y = 0, level = 0;
    int16_t reserved = 0; // kept as the file had it
    int32_t number = 0;
    bool operator==(const FireworksSite&) const = default;
};

inline constexpr int kFireworksShellCount = 4;
// The step period of the shells in game milliseconds, and with the
// half-speed option.
inline constexpr uint32_t kFireworksStepPeriod = 30'000;
inline constexpr uint32_t kFireworksHalfStepPeriod = 15'000;
// The most steps one frame runs; the rest of the frame's time is dropped.
inline constexpr uint32_t kFireworksMostSteps = 64;
// The point sound of a display.
inline constexpr int32_t kFireworksSoundKind = 10;

// The display calendar: Saturdays (weekday 6, 0 is Sunday) of August, shells
// from 18:00 to 21:00, the selection moving on at 23:00.
inline constexpr int32_t kFireworksMonth = 8;
inline constexpr int32_t kFireworksWeekday = 6;
inline constexpr int32_t kFireworksFirstHour = 18;
inline constexpr int32_t kFireworksLastHour = 21;
inline constexpr int32_t kFireworksMoveOnHour = 23;

// Section 23.
inline constexpr uint32_t kFireworksSectionVersion = 1;
inline constexpr std::size_t kFireworksHeaderSize = 20;
inline constexpr std::size_t kFireworksSiteSize = 12;

// Section 23 as read from a file.
struct FireworksSection {
    int32_t nextNumber = 0;
    int32_t selected = 0;
    std::vector<FireworksSite> sites;
};

// Reads section 23. An empty section (a file without it) and a section of
// another version are the empty state: no sites. Refused (false) are a
// section shorter than its header, a size word or a site count that does not
// give the section's size, and a site off the map.
[[nodiscard]] bool ReadFireworksSection(std::span<const uint8_t> bytes, FireworksSection& out);

class CFireworks {
public:
    CFireworks();
    virtual ~CFireworks();
    CFireworks(const CFireworks&) = delete;
    CFireworks& operator=(const CFireworks&) = delete;

    // For a new game: the shells in flight end; the sites stay.
    void Reset();
    // A large amusement park's anchor cell was written or cleared.
    void AddLaunchSite(int x, int y, int level);
    void RemoveLaunchSite(int x, int y, int level);
    // The hourly step (weekday 0 is Sunday).
    void OnHour(int32_t month, int32_t hour, int32_t weekday);
    // The frame's step with the frame advance in game milliseconds.
    void Update(int64_t advance);
    // Called by the tile pass for every view cell (x, y) it draws in view
    // direction `direction`: the shells are drawn once a frame, at the first
    // tile of the third column past the selected site's, so that they lie
    // over the tiles around the site. Only the column matters.
    void Draw(int direction, int x, int y);
    // Draws every shell in the active list with alpha blending, the
    // device's blend states put back afterwards.
    void DrawActiveShells(int direction);

    [[nodiscard]] std::size_t GetSaveSize() const;
    // Writes section 23 into a block of exactly GetSaveSize() bytes; 0 for
    // a block of another size.
    [[nodiscard]] int Save(std::span<uint8_t> block) const;
    // Takes section 23 (ReadFireworksSection); the shells in flight end. 0,
    // and nothing changes, for a section that is refused.
    [[nodiscard]] int Load(std::span<const uint8_t> block);
    // The half-speed option halves the step period.
    void SetHalfPeriod(bool on);

    // The selection moves to the site after the selected one, wrapping to
    // the first; to the first when the selected number is in no entry.
    void MoveSelectionOn();
    // The selected site; null when there is none.
    [[nodiscard]] const FireworksSite* SelectedSite() const;
    // A shell takes itself out of the active list.
    void Deactivate(CFireworksShell* shell);

    gpu::DevicePtr device;
    std::vector<FireworksSite> sites;
    std::vector<CFireworksShell*> active;
    std::vector<std::unique_ptr<CFireworksShell>> pool;
    int32_t nextNumber = 0;
    int32_t selected = 0;
    uint32_t period = kFireworksStepPeriod;
    uint32_t accumulator = 0;
    // Set once the shells are drawn in a frame, cleared by Update.
    bool drawnThisFrame = false;

private:
    // Ends the shells in flight and clears the sites and numbers.
    void Clear();
};
