#pragma once
// The sound definitions: every wave the engine can play, by wave id, with its
// source file, its playback settings and its entry in the wave bank.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The wave ids the players pass (`SoundId`). 0-10 system sounds, 11-24
// construction, 25-140 trains (83-140 the quieter variants of 25-82), 141-157
// ambience, 158 the menu, 159-172 the program's music, 173-180 the kits' music
// (no 177 or 178), 181 up the player's own music.
using SoundId = std::int32_t;
inline constexpr SoundId kNoSound = -1;
inline constexpr SoundId kFirstTrainVariant = 83;
inline constexpr SoundId kLastTrainVariant = 140;
// A variant plays its base sound (this many ids lower) at half its rate.
inline constexpr SoundId kTrainVariantOffset = 58;
inline constexpr SoundId kFirstMusic = 159;
inline constexpr SoundId kLastProgramMusic = 172;
inline constexpr SoundId kLastMusicTitle = 180;
inline constexpr SoundId kFirstUserMusic = 181;
// The listed-id slots of the sound list: wave ids stay below this.
inline constexpr std::int32_t kSoundListSlots = 231;

// The body of a definition from its path on; the sound list's entries for
// the player's own music have the same layout.
struct MusicListEntry {
    const char* path = nullptr; // relative game path, or a full path for user music
    std::uint8_t streamed = 0;  // 1: played through a streaming voice
    std::uint8_t looped = 0;
    std::uint8_t volume = 0; // percent
    std::uint8_t flag = 0;   // 0 for definitions, 1 for the player's own music
    std::int32_t reserved = 0;
    std::uint16_t fadeIn = 0;        // ms
    std::uint16_t fadeOut = 0;       // ms
    std::int32_t bankIndex = -1;     // entry in the wave bank, -1 when read from its own file
    const char16_t* title = nullptr; // music only, filled when the list is built
};

struct SoundDefinition {
    SoundId waveId = kNoSound; // kNoSound ends the table
    MusicListEntry body;
};

// 179 definitions and the end record. The sound list build writes the music
// titles into it.
inline constexpr std::size_t kSoundDefinitionCount = 179;
extern SoundDefinition SoundDefinitionTable[kSoundDefinitionCount + 1];

// The music titles of waves 159 to 180 (entry = wave - 159), 31 UTF-16 units
// each, zero-padded. They are the same in every language: the play list
// finds its tracks by them.
inline constexpr std::size_t kMusicTitleCount = 22;
inline constexpr std::size_t kMusicTitleUnits = 31;
extern const std::array<std::array<char16_t, kMusicTitleUnits>, kMusicTitleCount> MusicTitleTable;

// A definition's volume as a factor: percent x 0.01, and 0.01 for 0 (a sound
// defined at 0 still plays, barely) and for a sound that is not listed.
float DefinitionVolumeFactor(const MusicListEntry* entry);
