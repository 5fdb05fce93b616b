#pragma once
// CWaveBank: one wave source per listed sound.
//
// The install data keep the program's sounds in one block data file,
// "Sound.Dat": behind the container's header a 44-byte CWaveBankHeader, then
// one entry per bank index holding the sound's whole RIFF WAVE file, stored
// as it is. Sounds outside the bank (the kits' music, the player's own
// files) and, without a bank, every sound are read from their own files.
#include "core/BlockDataFile.h"
#include "sound/MusicList.h"
#include "sound/WaveSource.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct CWaveBankHeader {
    static constexpr std::size_t kSize = 44;
    static constexpr std::size_t kTitleSize = 32;
    std::array<char, kTitleSize> title{};
    std::uint32_t entryCount = 0;
    std::uint32_t reserved0 = 0; // compared
    std::uint32_t reserved1 = 0; // not compared

    // The header a bank of `entryCount` sounds carries.
    static CWaveBankHeader Make(std::uint32_t entryCount);
    // False when the bytes are not kSize long.
    [[nodiscard]] bool Read(std::span<const std::uint8_t> bytes);
    void Write(std::span<std::uint8_t> bytes) const;
    // Equal counts, equal first reserved words, titles equal up to their NUL.
    bool Matches(const CWaveBankHeader& other) const;
};

// The bank's file name in the install data folder.
inline constexpr const char* kWaveBankFileName = "Sound.Dat";

// The bank's title (30 characters and a NUL).
inline constexpr std::string_view kWaveBankTitle = "Kelvoria Wave Block Data File.";

class CWaveBank {
public:
    CWaveBank() = default;
    ~CWaveBank() { Release(); }
    CWaveBank(const CWaveBank&) = delete;
    CWaveBank& operator=(const CWaveBank&) = delete;

    // Maps the bank at `path` and makes a source for every listed sound: from
    // its bank entry, or from its own file when it has no bank index. 0 when
    // the list is not built, there is no path, the file is not a block data
    // file, the sums do not verify (only with `verify`), or its header does
    // not match the list's bank count. A sound whose entry is empty, stored
    // compressed or not a WAVE image simply gets no source. With
    // `readBuffer`, a bank of ordinary size is read into it instead of being
    // mapped (the buffer must outlive the bank and its readers; its room is
    // reused by the next load), which spares mapping and unmapping each of
    // many banks read one after another.
    [[nodiscard]] int Load(
        const CMusicList& list, std::string_view path, int verify, std::vector<std::uint8_t>* readBuffer = nullptr);
    // Without a bank: every listed sound from its own file.
    [[nodiscard]] int LoadFromSources(const CMusicList& list);
    // Writes the bank of the list's sounds to `path` from their own files (a
    // file that does not open gives an empty entry).
    [[nodiscard]] int Write(const CMusicList& list, std::string_view path) const;
    void Release();

    // The sounds in `copied` have been read whole into memory of their own
    // and their bank entries are not read again as a rule: the pages of a
    // mapped bank that lie wholly inside those entries (and the padding
    // between them) are given back to the system. A read of them later still
    // finds the same bytes, read from the file again. Sounds outside the bank
    // and a bank read into a buffer are left alone.
    void GiveBackPages(std::span<const SoundId> copied) const;

    // A new reader of the sound at position 0; empty when there is no source.
    void CreateReader(std::unique_ptr<CWaveSource>& out, SoundId waveId) const;
    CWaveSource* Find(SoundId waveId) const;
    bool Contains(SoundId waveId) const { return Find(waveId) != nullptr; }
    [[nodiscard]] int GetFormat(SoundId waveId, WaveFormatCopy& format) const;

private:
    std::map<SoundId, std::unique_ptr<CWaveSource>> sources_;
    std::unique_ptr<CBlockFileReader> file_;
    // The stored bytes of each sound's entry in a mapped bank (none for a
    // bank read into a buffer).
    std::map<SoundId, std::span<const std::uint8_t>> mappedEntries_;
};
