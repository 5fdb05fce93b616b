#pragma once
// CMusicList: the engine's sound list. It lists every definition whose source
// is available (the wave bank's sounds always, a kit's music only when the
// kit's file exists) and then up to 50 of the player's own "*.wav" files as
// music 181 to 230, and finds each listed sound's settings by wave id.
#include "sound/SoundDefinition.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>

class CMusicList {
public:
    CMusicList();
    ~CMusicList() { Reset(); }
    CMusicList(const CMusicList&) = delete;
    CMusicList& operator=(const CMusicList&) = delete;

    // Builds the list from the built-in definitions and the music folder: 1
    // when built, 0 (the list unchanged) when the definitions' bank indexes
    // do not run 0, 1, 2 ... in order.
    [[nodiscard]] int Build();
    // The same over another definition table (ended by kNoSound), which must
    // outlive the list.
    [[nodiscard]] int Build(std::span<SoundDefinition> table);
    void Reset();
    [[nodiscard]] static int CheckBankOrder(std::span<const SoundDefinition> table);

    bool IsBuilt() const { return built_ != 0; }
    // Positions walked (definitions and user files): the bound of WaveIdAt.
    std::int32_t Count() const { return walked_; }
    std::int32_t BankCount() const { return bankCount_; }
    // The wave id at a position, -1 for a skipped definition or a position
    // past the count.
    SoundId WaveIdAt(std::int32_t index) const;
    // The entry of a listed wave, null otherwise.
    const MusicListEntry* Find(SoundId waveId) const;

private:
    std::deque<MusicListEntry> userEntries_;
    std::map<SoundId, const MusicListEntry*> entries_;
    std::array<SoundId, kSoundListSlots> listedIds_{};
    // The full paths (UTF-8) and titles of the user entries.
    std::deque<std::string> userPaths_;
    std::deque<std::u16string> userTitles_;
    std::int32_t walked_ = 0;
    std::int32_t bankCount_ = 0;
    int built_ = 0;
};

// A listed sound's source file resolved against the game's folders.
std::string ResolveSoundPath(const MusicListEntry& entry);
