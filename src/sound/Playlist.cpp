/*
 * Keeps the list of music tracks the player can switch on and off, plays it through the music
 * player and stores it in a file. Attach fills the entries from the sound list and has to come
 * before the rest. Step then drives playback: it starts the current entry, gives way to tunes of
 * higher priority and walks to the next live entry when a track ends. The iterator current_ marks
 * the chosen entry, with end() for none, and anyOn_ caches whether a live entry exists. Load and
 * Save match tracks by title, not by wave id.
 */
#include "sound/Playlist.h"

#include "core/DataFolders.h"
#include "core/WindowEvents.h"
#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "sound/GameSound.h"

#include <algorithm>
#include <cstring>

namespace {

// The fanfares and the kits' openings never stand in the list.
constexpr int32_t kNotListedTunes[] = {161, 172, 173, 175, 177};
constexpr float kUserTrackVolume = 0.8f;
// Room for 32 UTF-16 characters, the closing zero included.
constexpr std::size_t kTitleBytes = 64;
// The header: its size, the title, the version, the record count, the
// playing and repeat flags, zeros up to its size. A record: its header size,
// the version, the playable, on and current flags, the name area's length,
// zeros up to its header size, then the name area.
constexpr std::size_t kTitleOffset = 4;

// The UTF-16 characters of an area up to its first zero; `ended` tells
// whether a zero came.
std::u16string ReadTitle(std::span<const uint8_t> area, bool& ended) {
    os::ByteReader reader(area);
    std::u16string title;
    ended = false;
    // A single byte left at the end is ignored. Without a zero the title holds the whole area and
    // ended stays false, which makes Deserialize refuse a record.
    while (reader.remaining() >= 2) {
        const auto c = char16_t(reader.u16());
        if (c == 0) {
            ended = true;
            break;
        }
        title.push_back(c);
    }
    return title;
}

void WriteTitle(os::ByteWriter& writer, std::u16string_view title) {
    for (char16_t c : title) writer.u16(uint16_t(c));
}

// The name area of a title: its characters and a 16-bit zero, up to a
// multiple of 4.
uint32_t NameAreaLength(std::u16string_view title) { return (uint32_t(title.size()) * 2 + 2 + 3) & ~3u; }

// Folds just A to Z, so accented and other letters have to match exactly.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool SameTitleIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// A record read from the file, before it is matched to the list.
struct ReadRecord {
    int32_t waveId = -1;
    int32_t position = 0;
    int32_t on = 0;
};

} // namespace

bool IsPlaylistEntryEmpty(const PlaylistEntry& entry) { return entry.waveId == -1 || entry.position < 0; }

// Live entries are the ones Walk may choose; a row that is switched on but not playable is passed
// over.
bool CPlaylist::IsEntryLive(const PlaylistEntry& entry) {
    return !IsPlaylistEntryEmpty(entry) && entry.playable && entry.on;
}

// The sound must be listed, streamed and titled. User music skips the table of excluded tunes,
// which concerns lower wave ids.
bool CPlaylist::IsPlaylistTrack(int32_t waveId) const {
    if (!owner_ || !owner_->IsSoundListed(waveId) || !owner_->IsSoundStreamedById(waveId) ||
        !owner_->GetSoundTitle(waveId))
        return false;
    if (waveId >= kFirstUserMusic) return true;
    return std::find(std::begin(kNotListedTunes), std::end(kNotListedTunes), waveId) == std::end(kNotListedTunes);
}

float CPlaylist::TrackVolume(const PlaylistEntry& entry) const {
    if (IsPlaylistEntryEmpty(entry) || !entry.playable) return 0.0f;
    return entry.waveId >= kFirstUserMusic ? kUserTrackVolume : 1.0f;
}

// Positions run from 0 without gaps in rising wave id order. Entries that the sound list flags, as
// it does the player's own files, are not live at first.
CPlaylist::Entries CPlaylist::FillFromSoundList() const {
    Entries list;
    int32_t position = 0;
    for (int32_t id = 0; id < kSoundListSlots; ++id) {
        if (!IsPlaylistTrack(id)) continue;
        const MusicListEntry* e = owner_->FindListEntry(id);
        const int32_t user = e && e->flag ? 1 : 0;
        list.push_back(PlaylistEntry{owner_, 1, id, position++, user ? 0 : 1});
    }
    return list;
}

int CPlaylist::Attach(CGameSound* owner, CMusicPlayer* player) {
    if (!owner || !owner->IsInitialized() || !player || !player->IsReady()) return 0;
    owner_ = owner;
    player_ = player;
    // owner_ must be set before this, since IsPlaylistTrack reads it. Replacing the entries makes
    // the old current_ useless, so it is set to the new end() next.
    entries_ = FillFromSoundList();
    current_ = entries_.end();
    playing_ = repeat = started_ = 0;
    RecomputeAnyOn();
    attached_ = 1;
    return 1;
}

// Must run after a change to an entry's on or playable value, because Walk searches only when
// anyOn_ is set.
void CPlaylist::RecomputeAnyOn() { anyOn_ = std::any_of(entries_.begin(), entries_.end(), IsEntryLive) ? 1 : 0; }

// The lowest wave id wins when two tracks share a title. IsPlaylistTrack has already ruled out a
// null title, which the comparison needs.
int32_t CPlaylist::FindTrackByTitle(std::u16string_view title) const {
    for (int32_t id = 0; id < kSoundListSlots; ++id) {
        if (!IsPlaylistTrack(id)) continue;
        if (SameTitleIgnoringCase(owner_->GetSoundTitle(id), title)) return id;
    }
    return -1;
}

bool CPlaylist::PlaylistPath(std::string& out) const {
    if (!GetInstallDataFolder(0, out)) return false;
    out += kPlaylistFileName;
    return true;
}

int CPlaylist::Deserialize(std::span<const uint8_t> bytes) {
    loadProblem_ = "";
    loadFailure_ = PlaylistLoadFailure::None;
    if (!attached_) return Refuse(PlaylistLoadFailure::NotAttached, "the play list is not attached");
    os::ByteReader header(bytes);
    // The size is tested first, so the header fields below are read from bytes that exist.
    if (bytes.size() < kPlaylistHeaderSize || header.u32() != kPlaylistHeaderSize)
        return Refuse(PlaylistLoadFailure::Refused, "the header is cut or of another size");
    bool titleEnded = false;
    const std::u16string title = ReadTitle(header.view(kTitleBytes), titleEnded);
    if (header.u32() > kPlaylistVersion) return Refuse(PlaylistLoadFailure::Refused, "the version is newer");
    if (title != kPlaylistFileTitle) return Refuse(PlaylistLoadFailure::Refused, "not a play list file");
    const uint32_t count = header.u32();
    const uint32_t playing = header.u32();
    const uint32_t repeatFlag = header.u32();

    // Every record is checked before anything of the list changes.
    std::vector<ReadRecord> read;
    int32_t currentWave = -1;
    std::size_t offset = kPlaylistHeaderSize;
    for (uint32_t n = 0; n < count; ++n) {
        // The subtraction cannot wrap: offset starts at a header size known to fit and grows by
        // lengths checked below. A huge record count therefore ends here as soon as the bytes run
        // out.
        if (bytes.size() - offset < kPlaylistRecordHeaderSize)
            return Refuse(PlaylistLoadFailure::Refused, "a record is cut");
        const std::span<const uint8_t> record = bytes.subspan(offset);
        os::ByteReader fields(record.first(kPlaylistRecordHeaderSize));
        if (fields.u32() != kPlaylistRecordHeaderSize)
            return Refuse(PlaylistLoadFailure::Refused, "a record has another size");
        if (fields.u32() > kPlaylistVersion) return Refuse(PlaylistLoadFailure::Refused, "a record's version is newer");
        const uint32_t playable = fields.u32();
        const uint32_t onFlag = fields.u32();
        const uint32_t isCurrent = fields.u32();
        const uint32_t nameLength = fields.u32();
        // Compared with what is left after the record header; adding the lengths instead could
        // overflow for a large nameLength.
        if (nameLength > record.size() - kPlaylistRecordHeaderSize)
            return Refuse(PlaylistLoadFailure::Refused, "a record's name runs past the file");
        bool ended = false;
        const std::u16string recordTitle = ReadTitle(record.subspan(kPlaylistRecordHeaderSize, nameLength), ended);
        if (!ended) return Refuse(PlaylistLoadFailure::Refused, "a record's name has no end");
        const int32_t wave = FindTrackByTitle(recordTitle);
        // A record that was not playable when saved comes back switched off, even if its track is
        // available now.
        const int32_t on = onFlag && playable ? 1 : 0;
        if (isCurrent) currentWave = wave;
        // A title that matches no track is dropped without an error, but it still uses up its
        // number n.
        if (wave != -1) read.push_back(ReadRecord{wave, int32_t(n), on});
        offset += kPlaylistRecordHeaderSize + nameLength;
    }

    // Entries the file does not name keep their present settings, so tracks added since the save
    // stay in the list.
    for (const ReadRecord& r : read) {
        for (PlaylistEntry& e : entries_) {
            if (e.waveId != r.waveId) continue;
            e.playable = 1;
            e.position = r.position;
            e.on = r.on;
        }
    }
    Compact();
    RecomputeAnyOn();
    playing_ = playing ? 1 : 0;
    repeat = repeatFlag ? 1 : 0;
    // Looked up after Compact, which resets current_. If the saved track is gone, currentWave is
    // -1 and no entry is chosen.
    current_ = std::find_if(entries_.begin(), entries_.end(),
        [&](const PlaylistEntry& e) { return currentWave != -1 && e.waveId == currentWave; });
    if (current_ != entries_.end()) GetWindowEvents().ShowPlaylistRow(current_->position);
    return 1;
}

int CPlaylist::Load() {
    loadProblem_ = "";
    loadFailure_ = PlaylistLoadFailure::None;
    if (!attached_) return Refuse(PlaylistLoadFailure::NotAttached, "the play list is not attached");
    std::string path;
    if (!PlaylistPath(path)) return Refuse(PlaylistLoadFailure::NotAttached, "no install data folder");
    std::vector<uint8_t> bytes;
    const os::FileReadResult result = os::ReadRegularFile(path, kPlaylistMaxFileBytes, bytes);
    if (result == os::FileReadResult::NotFound)
        return Refuse(PlaylistLoadFailure::NoFile, os::DescribeFileRead(result));
    // A missing file was reported as NoFile above, so a caller can tell it from a file that exists
    // but cannot be read.
    if (result != os::FileReadResult::Ok) return Refuse(PlaylistLoadFailure::Unreadable, os::DescribeFileRead(result));
    return Deserialize(bytes);
}

int CPlaylist::Refuse(PlaylistLoadFailure failure, const char* problem) {
    loadFailure_ = failure;
    loadProblem_ = problem;
    return 0;
}

// Rows are numbered 0, 1, 2 and so on in wave id order. Removing an entry may invalidate current_,
// so it is reset and the caller has to find it again.
void CPlaylist::Compact() {
    entries_.sort([](const PlaylistEntry& a, const PlaylistEntry& b) { return a.waveId < b.waveId; });
    entries_.remove_if(IsPlaylistEntryEmpty);
    int32_t position = 0;
    for (PlaylistEntry& e : entries_) e.position = position++;
    current_ = entries_.end();
}

std::vector<uint8_t> CPlaylist::Serialize() const {
    if (!attached_) return {};
    struct Record {
        const PlaylistEntry* entry;
        std::u16string_view title;
        bool current;
    };
    // Collected before anything is written, because the header holds the number of records that
    // follow.
    std::vector<Record> records;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (IsPlaylistEntryEmpty(*it)) continue;
        // A track without a title is written with an empty name, which takes an area of 4 zero
        // bytes.
        const char16_t* t = owner_->GetSoundTitle(it->waveId);
        records.push_back(
            Record{&*it, t ? std::u16string_view(t) : std::u16string_view(), it == Entries::const_iterator(current_)});
    }
    os::ByteWriter out;
    out.u32(kPlaylistHeaderSize);
    WriteTitle(out, kPlaylistFileTitle);
    // Pads to byte 68, the end of the title area, so the version always lies at the same offset.
    out.zeros(kTitleOffset + kTitleBytes - out.pos());
    out.u32(kPlaylistVersion);
    out.u32(uint32_t(records.size()));
    out.u32(uint32_t(playing_));
    out.u32(uint32_t(repeat));
    out.zeros(kPlaylistHeaderSize - out.pos());
    for (const Record& r : records) {
        // Five characters need 10 + 2 = 12 bytes and stay at 12; six need 14 and are padded to 16.
        const uint32_t nameLength = NameAreaLength(r.title);
        // The start is kept so that both paddings below count from this record and not from the
        // start of the file.
        const std::size_t at = out.pos();
        out.u32(kPlaylistRecordHeaderSize);
        out.u32(kPlaylistVersion);
        out.u32(uint32_t(r.entry->playable));
        out.u32(uint32_t(r.entry->on));
        out.u32(r.current ? 1 : 0);
        out.u32(nameLength);
        out.zeros(at + kPlaylistRecordHeaderSize - out.pos());
        WriteTitle(out, r.title);
        out.zeros(at + kPlaylistRecordHeaderSize + nameLength - out.pos());
    }
    return out.take();
}

int CPlaylist::Save() {
    saveProblem_ = "";
    // The comma stores the message first and then returns 0.
    if (!attached_) return saveProblem_ = "the play list is not attached", 0;
    std::string path;
    if (!PlaylistPath(path)) return saveProblem_ = "no install data folder", 0;
    const std::vector<uint8_t> bytes = Serialize();
    if (!os::ReplaceFileBytes(path, bytes)) return saveProblem_ = "the file could not be written", 0;
    return 1;
}

// The limit is strict: a title tune at 64 stands above the list's 16, while a track at 16, such as
// the list's own, does not.
int CPlaylist::IsTuneAbove() const {
    return player_ && player_->GetCurrentTrack() != kNoSound && player_->GetCurrentPriority() > kPlaylistPriority ? 1
                                                                                                                  : 0;
}

int CPlaylist::MayTakeOver() const {
    if (!attached_ || !playing_) return 0;
    return player_->GetCurrentTrack() == kNoSound || player_->GetCurrentPriority() <= kPlaylistPriority ? 1 : 0;
}

int CPlaylist::PlayEntry(Position entry) {
    // Stopping clears the music player, so Play finds no current track and uses the plain fade-in
    // instead of a cross-fade with the tune.
    if (IsTuneAbove()) (void)player_->Stop(kDefinitionFade);
    const bool valid = entry != entries_.end();
    const int32_t wave = valid ? entry->waveId : kNoSound;
    const float volume = valid ? TrackVolume(*entry) : 0.0f;
    // Priority is not respected here, as a higher tune was dealt with above. The track restarts
    // even if it is already playing and does not follow the game speed.
    if (player_->Play(wave, volume, kDefinitionFade, kPlaylistPriority, 1, 0, 1, 0)) return 1;
    if (valid) {
        // Marked so that Walk passes it over from now on. The previous list track is stopped too
        // if it is still playing, and anyOn_ is computed again below.
        entry->playable = 0;
        if (current_ != entries_.end() && player_->GetCurrentTrack() == current_->waveId)
            (void)player_->Stop(kDefinitionFade);
    }
    RecomputeAnyOn();
    return 0;
}

// Compares wave ids first, so a tune that did not come from this entry is not cut off.
void CPlaylist::StopIfCurrent(Position entry) {
    if (entry != entries_.end() && player_->GetCurrentTrack() == entry->waveId) (void)player_->Stop(kDefinitionFade);
}

void CPlaylist::Step() {
    if (!attached_) return;
    if (!playing_) {
        if (!anyOn_) current_ = entries_.end();
        return;
    }
    // Clearing started_ makes a later Step play the current entry again once music is allowed and
    // the higher tune is over.
    if (!IsMusicPlayAllowed() || IsTuneAbove()) {
        if (started_) {
            StopIfCurrent(current_);
            started_ = 0;
        }
        return;
    }
    if (!started_) {
        if (current_ != entries_.end() && current_->on) (void)PlayEntry(current_);
        started_ = 1;
        return;
    }
    // Fails when the track has ended or its row was switched off; either way the list moves on
    // below.
    if (current_ != entries_.end() && current_->on && player_->GetCurrentTrack() == current_->waveId) return;
    // Without repeat, Walk returns -1 after the last live entry and the list stops playing.
    if (Next(repeat) == -1)
        playing_ = 0;
    else
        GetWindowEvents().FollowPlaylistTrack();
}

// Searches from the entry beside the current one to the end of the list, then with wrap from the
// other end up to the current one, and last the current one itself. With rows 0 and 2 live and row
// 2 current, a forward walk with wrap gives row 0 and without it -1.
int32_t CPlaylist::Walk(int32_t wrap, bool forward) {
    if (!attached_ || !IsMusicPlayAllowed()) return -1;
    Position found = entries_.end();
    if (anyOn_) {
        auto live = [](const PlaylistEntry& e) { return IsEntryLive(e); };
        if (forward) {
            if (current_ != entries_.end()) found = std::find_if(std::next(current_), entries_.end(), live);
            if (found == entries_.end() && wrap == 1) {
                // Here find_if returns current_ when nothing matches, so that result is turned
                // into end(), the mark for not found. With no current entry the range is the whole
                // list.
                found = std::find_if(entries_.begin(), current_, live);
                if (found == current_) found = entries_.end();
            }
        } else {
            // Toward the front: from the entry before the current one.
            if (current_ != entries_.end() && current_ != entries_.begin()) {
                auto it = std::prev(current_);
                // The first entry is tested before the loop checks for begin(), so it is not
                // missed and the iterator does not move in front of the list.
                for (;; --it) {
                    if (live(*it)) {
                        found = it;
                        break;
                    }
                    if (it == entries_.begin()) break;
                }
            }
            if (found == entries_.end() && wrap == 1) {
                for (auto it = entries_.end(); it != entries_.begin();) {
                    --it;
                    if (it == current_) break;
                    if (live(*it)) {
                        found = it;
                        break;
                    }
                }
            }
        }
        // Lets a list with a single live entry repeat it.
        if (found == entries_.end() && wrap == 1 && current_ != entries_.end() && live(*current_)) found = current_;
    }
    if (found == entries_.end()) {
        StopIfCurrent(current_);
        current_ = entries_.end();
        return -1;
    }
    // Played before current_ moves, because on failure PlayEntry uses the old current_ to stop the
    // previous track. While the list is stopped, only the choice moves.
    if (playing_) (void)PlayEntry(found);
    current_ = found;
    return current_->position;
}

int32_t CPlaylist::Next(int32_t wrap) { return Walk(wrap, true); }
int32_t CPlaylist::Previous(int32_t wrap) { return Walk(wrap, false); }

// With no current entry, Next(1) picks the first live one. If the list is already playing, a
// current entry is started again only to replace a tune of higher priority.
void CPlaylist::Start() {
    if (!attached_) return;
    if (!playing_) {
        playing_ = 1;
        if (!IsMusicPlayAllowed()) return;
        if (current_ != entries_.end())
            (void)PlayEntry(current_);
        else
            (void)Next(1);
        return;
    }
    if (!IsMusicPlayAllowed()) return;
    if (current_ != entries_.end()) {
        if (IsTuneAbove()) (void)PlayEntry(current_);
    } else {
        (void)Next(1);
    }
}

// Stops whatever track the music player has, not just one of the list. current_ stays, so Start
// takes up the same entry from its beginning.
void CPlaylist::Stop() {
    playing_ = 0;
    if (attached_ && IsMusicPlayAllowed()) (void)player_->Stop(kDefinitionFade);
}

// Gives end() for a negative or unknown row and before Attach, so callers test for that alone.
CPlaylist::Position CPlaylist::RowAt(int32_t row) {
    if (!attached_ || row < 0) return entries_.end();
    return std::find_if(entries_.begin(), entries_.end(), [&](const PlaylistEntry& e) { return e.position == row; });
}

const PlaylistEntry* CPlaylist::RowAt(int32_t row) const {
    if (!attached_ || row < 0) return nullptr;
    for (const PlaylistEntry& e : entries_)
        if (e.position == row && !IsPlaylistEntryEmpty(e)) return &e;
    return nullptr;
}

int CPlaylist::PlayRow(int32_t row) {
    if (!attached_ || !IsMusicPlayAllowed()) return 0;
    const Position entry = RowAt(row);
    if (entry == entries_.end() || IsPlaylistEntryEmpty(*entry) || !entry->playable || !entry->on) return 0;
    // The row becomes current even if the list is stopped or a higher tune plays; it is then
    // started later by Start or Step. As in Walk, current_ changes after the call.
    if (MayTakeOver()) (void)PlayEntry(entry);
    current_ = entry;
    return 1;
}

// The row number is the entry's position, or -1 when no entry is chosen.
int32_t CPlaylist::GetCurrentRow() const {
    return attached_ && current_ != Entries::const_iterator(entries_.end()) ? current_->position : -1;
}

int CPlaylist::IsRowPlayable(int32_t row) const {
    const PlaylistEntry* e = RowAt(row);
    return e && e->playable ? 1 : 0;
}

int CPlaylist::IsRowOn(int32_t row) const {
    const PlaylistEntry* e = RowAt(row);
    return e && e->playable && e->on ? 1 : 0;
}

const char16_t* CPlaylist::GetRowTitle(int32_t row) const {
    const PlaylistEntry* e = RowAt(row);
    // A row that exists implies an attached list, so owner_ is set here.
    return e ? owner_->GetSoundTitle(e->waveId) : nullptr;
}

int CPlaylist::SetRowOn(int32_t row, int32_t on) {
    const Position entry = RowAt(row);
    if (entry == entries_.end() || IsPlaylistEntryEmpty(*entry)) return 0;
    // An unplayable row stays off whatever is asked, yet the call still returns 1. Switching off
    // the row that plays makes the next Step move on.
    entry->on = entry->playable && on ? 1 : 0;
    RecomputeAnyOn();
    return 1;
}
