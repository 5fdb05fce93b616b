#pragma once
// CPlaylist: the player's choice of music during a game.
//
// Every playable tune of the sound list and the player's own music files
// stand in one list, each switched on or off; while the list plays it hands
// one track after another to the music player at priority 16, steps aside
// for the higher tunes (title, banners, month tunes) and takes up its current
// track again when they end. The list, its on flags and its playing and
// repeat flags are kept in "playlist.dat" in the install data folder, by
// track title, so a user track keeps its flag when the wave ids change.
//
// The file is outside input: Load checks the header, every record and its
// name area against the file's size and changes nothing of the list when any
// check fails. Save writes the whole file through a replace, so a failed
// save keeps the old file.
#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <vector>

class CGameSound;
class CMusicPlayer;

inline constexpr const char* kPlaylistFileName = "playlist.dat";
inline constexpr uint32_t kPlaylistHeaderSize = 212;
inline constexpr uint32_t kPlaylistRecordHeaderSize = 56;
inline constexpr uint32_t kPlaylistVersion = 1;
inline constexpr char16_t kPlaylistFileTitle[] = u"Kelvoria Play List Data File.";
// The largest play list file read: every listable track with a long title.
inline constexpr uint64_t kPlaylistMaxFileBytes = 1u << 20;

// Why the last Load left the list as it was.
enum class PlaylistLoadFailure {
    None,        // the file was read
    NotAttached, // no engine or no install data folder to read from
    NoFile,      // no file: the player never saved a list
    Unreadable,  // a folder, a pipe, a file too large or refused by the system
    Refused,     // its header, a record or a name is cut, damaged or newer
};

struct PlaylistEntry {
    CGameSound* owner = nullptr;
    int32_t playable = 0;
    int32_t waveId = -1;
    int32_t position = -1;
    int32_t on = 0;
};
[[nodiscard]] bool IsPlaylistEntryEmpty(const PlaylistEntry& entry);

class CPlaylist {
public:
    // Fills the list from the sound list; 0 when the engine does not run or
    // the music player is not ready.
    [[nodiscard]] int Attach(CGameSound* owner, CMusicPlayer* player);
    // Reads "playlist.dat"; 0 (the list unchanged) for a missing or bad file.
    [[nodiscard]] int Load();
    // Writes "playlist.dat"; 0 (the old file kept) on failure.
    [[nodiscard]] int Save();
    // The list's state as the file holds it; empty while not attached.
    [[nodiscard]] std::vector<uint8_t> Serialize() const;
    // Takes a file's bytes; 0 (the list unchanged) when they are refused.
    [[nodiscard]] int Deserialize(std::span<const uint8_t> bytes);
    // Why the last Load or Save failed, for the log, and the kind of the
    // load's failure.
    const char* LastLoadProblem() const { return loadProblem_; }
    PlaylistLoadFailure LastLoadFailure() const { return loadFailure_; }
    const char* LastSaveProblem() const { return saveProblem_; }

    // Once per frame.
    void Step();
    void Start();
    void Stop();
    // The next (previous) row that is on, played while the list plays; the
    // new current row or -1.
    int32_t Next(int32_t repeat);
    int32_t Previous(int32_t repeat);
    [[nodiscard]] int PlayRow(int32_t row);
    [[nodiscard]] int32_t GetCurrentRow() const;
    [[nodiscard]] int IsRowPlayable(int32_t row) const;
    [[nodiscard]] int IsRowOn(int32_t row) const;
    [[nodiscard]] const char16_t* GetRowTitle(int32_t row) const;
    [[nodiscard]] int SetRowOn(int32_t row, int32_t on);
    [[nodiscard]] int MayTakeOver() const;
    [[nodiscard]] int IsTuneAbove() const;
    [[nodiscard]] int32_t RowCount() const { return int32_t(entries_.size()); }

    int IsAttached() const { return attached_; }
    int IsPlaying() const { return playing_; }
    // Option 80.
    int32_t repeat = 0;

private:
    using Entries = std::list<PlaylistEntry>;
    using Position = Entries::iterator;

    [[nodiscard]] bool IsPlaylistTrack(int32_t waveId) const;
    [[nodiscard]] float TrackVolume(const PlaylistEntry& entry) const;
    [[nodiscard]] int32_t FindTrackByTitle(std::u16string_view title) const;
    [[nodiscard]] static bool IsEntryLive(const PlaylistEntry& entry);
    Entries FillFromSoundList() const;
    void Compact();
    void RecomputeAnyOn();
    [[nodiscard]] int PlayEntry(Position entry);
    void StopIfCurrent(Position entry);
    Position RowAt(int32_t row);
    [[nodiscard]] const PlaylistEntry* RowAt(int32_t row) const;
    int32_t Walk(int32_t repeat, bool forward);
    [[nodiscard]] bool PlaylistPath(std::string& out) const;
    // Notes why a load left the list as it was; 0.
    int Refuse(PlaylistLoadFailure failure, const char* problem);

    CGameSound* owner_ = nullptr;
    CMusicPlayer* player_ = nullptr;
    int attached_ = 0;
    Entries entries_;
    Position current_ = entries_.end();
    int playing_ = 0;
    int started_ = 0;
    int anyOn_ = 0;
    const char* loadProblem_ = "";
    PlaylistLoadFailure loadFailure_ = PlaylistLoadFailure::None;
    const char* saveProblem_ = "";
};
