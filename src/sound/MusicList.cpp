/*
 * Builds the table of available sounds, keyed by wave id, from the sound definitions and the
 * player's music folder. Build fills a separate list and swaps it in at the end, so a table with a
 * bad bank order leaves the present list alone. Entries are pointers: those of definitions lead
 * into the table passed in, those of user files into the deques of this object. A successful Build
 * or a Reset therefore ends the life of user entries that Find handed out.
 */
#include "sound/MusicList.h"

#include "core/DataFolders.h"
#include "core/GamePaths.h"
#include "platform/os/TextCodec.h"

#include <utility>
#include <vector>

namespace {

// The player's own music: full volume, a music fade-out.
constexpr std::uint8_t kUserMusicVolume = 100;
constexpr std::uint16_t kMusicFadeOutMs = 500;

} // namespace

// Returns an empty string when the entry has no path or the path does not resolve; Build lists a
// sound outside the bank only if FileExists accepts the result.
std::string ResolveSoundPath(const MusicListEntry& entry) {
    std::string native;
    if (!entry.path || !ResolveGameFile(entry.path, native)) return {};
    return native;
}

// Unused positions must hold kNoSound rather than the array's initial zero, since WaveIdAt returns
// them as they stand.
CMusicList::CMusicList() { listedIds_.fill(kNoSound); }

void CMusicList::Reset() {
    entries_.clear();
    userEntries_.clear();
    userPaths_.clear();
    userTitles_.clear();
    listedIds_.fill(kNoSound);
    walked_ = 0;
    bankCount_ = 0;
    built_ = 0;
}

// Negative bank indexes are passed over without counting: 0, 1, -1, 2 is accepted, while 0, 2 is
// refused at the second entry because 1 was expected.
int CMusicList::CheckBankOrder(std::span<const SoundDefinition> table) {
    std::int32_t expected = 0;
    for (const SoundDefinition& d : table) {
        if (d.waveId == kNoSound) break;
        if (d.body.bankIndex < 0) continue;
        if (d.body.bankIndex != expected) return 0;
        ++expected;
    }
    return 1;
}

int CMusicList::Build() { return Build(std::span<SoundDefinition>(SoundDefinitionTable)); }

int CMusicList::Build(std::span<SoundDefinition> table) {
    if (!CheckBankOrder(table)) return 0;

    CMusicList fresh;
    for (SoundDefinition& d : table) {
        if (d.waveId == kNoSound) break;
        if (fresh.walked_ >= kSoundListSlots) break;
        // The position is used up even if the definition is skipped below; it then keeps kNoSound
        // and later positions still match the table.
        const std::int32_t slot = fresh.walked_++;
        if (d.body.bankIndex >= 0) {
            ++fresh.bankCount_;
        } else if (!FileExists(ResolveSoundPath(d.body))) {
            continue;
        }
        if (d.waveId >= kFirstMusic && d.waveId <= kLastMusicTitle)
            d.body.title = MusicTitleTable[static_cast<std::size_t>(d.waveId - kFirstMusic)].data();
        fresh.entries_[d.waveId] = &d.body;
        fresh.listedIds_[static_cast<std::size_t>(slot)] = d.waveId;
    }

    std::vector<std::string> names;
    std::string folder;
    if (FindUserMusicFiles(names) && GetUserBgmFolder(folder)) {
        SoundId next = kFirstUserMusic;
        for (const std::string& name : names) {
            // Both limits are needed: next is bounded as a wave id, walked_ as an index into
            // listedIds_.
            if (next >= kSoundListSlots || fresh.walked_ >= kSoundListSlots) break;
            // Appending to a deque does not move its elements, so the c_str() pointers and entry
            // addresses taken for earlier files hold while the loop goes on.
            const std::string& path = fresh.userPaths_.emplace_back(folder + name);
            const std::u16string& title = fresh.userTitles_.emplace_back(os::Utf8ToUtf16(name));
            MusicListEntry& e = fresh.userEntries_.emplace_back();
            e.path = path.c_str();
            e.streamed = 1;
            e.volume = kUserMusicVolume;
            e.flag = 1;
            e.fadeOut = kMusicFadeOutMs;
            e.title = title.c_str();
            fresh.entries_[next] = &e;
            fresh.listedIds_[static_cast<std::size_t>(fresh.walked_++)] = next;
            ++next;
        }
    }
    fresh.built_ = 1;

    // Deques keep their elements in place when moved, so the pointers into
    // them stay valid after the swap.
    std::swap(userEntries_, fresh.userEntries_);
    std::swap(entries_, fresh.entries_);
    std::swap(listedIds_, fresh.listedIds_);
    std::swap(userPaths_, fresh.userPaths_);
    std::swap(userTitles_, fresh.userTitles_);
    std::swap(walked_, fresh.walked_);
    std::swap(bankCount_, fresh.bankCount_);
    std::swap(built_, fresh.built_);
    return 1;
}

SoundId CMusicList::WaveIdAt(std::int32_t index) const {
    if (index < 0 || index >= walked_) return kNoSound;
    return listedIds_[static_cast<std::size_t>(index)];
}

const MusicListEntry* CMusicList::Find(SoundId waveId) const {
    const auto it = entries_.find(waveId);
    return it == entries_.end() ? nullptr : it->second;
}
