/*
 * Lets repeated loads of one image file share texture storage. Remember records a weak reference
 * with the file's stamp and the level revisions; a later Find computes both again and shares only
 * when they match. The stamp is read before the mutex is taken, so disk access does not hold up
 * other threads.
 */
#include "gfx/TextureFileShare.h"

#include <filesystem>
#include <system_error>

// The error_code overloads turn a missing file into false instead of an exception; out is written
// only when both queries succeed.
bool CTextureFileShare::Stamp(const std::string& path, FileStamp& out) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return false;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return false;
    out.size = uint64_t(size);
    out.time = int64_t(time.time_since_epoch().count());
    return true;
}

std::vector<uint32_t> CTextureFileShare::Revisions(const gpu::Texture& texture) {
    std::vector<uint32_t> out;
    for (int32_t level = 0; level < texture.GetLevelCount(); ++level) {
        const gpu::SurfacePtr surface = texture.GetSurfaceLevel(level);
        // A level locked now may be in the middle of a write: never shared.
        out.push_back(surface && !surface->IsLocked() ? surface->Revision() : UINT32_MAX);
    }
    return out;
}

gpu::TexturePtr CTextureFileShare::Find(
    const std::string& path, gpu::Format format, uint32_t levels, gpux::ImageInfo& info) const {
    FileStamp stamp;
    if (!Stamp(path, stamp)) return nullptr;
    std::lock_guard lock(mutex_);
    const auto it = entries_.find({path, format, levels});
    if (it == entries_.end() || !(it->second.stamp == stamp)) return nullptr;
    // The strong reference keeps the texture alive through the revision check and ShareStorage,
    // even if its last other owner lets go meanwhile.
    const gpu::TexturePtr first = it->second.texture.lock();
    // One changed level is enough to refuse: stored revisions {3, 3} against {4, 3} now give null.
    if (!first || Revisions(*first) != it->second.revisions) return nullptr;
    info = it->second.info;
    return first->ShareStorage();
}

void CTextureFileShare::Remember(const std::string& path, gpu::Format format, uint32_t levels,
    const gpu::TexturePtr& texture, const gpux::ImageInfo& info) {
    FileStamp stamp;
    if (!texture || !Stamp(path, stamp)) return;
    std::lock_guard lock(mutex_);
    // Entries whose textures are gone are dropped on the way.
    std::erase_if(entries_, [](const auto& entry) { return entry.second.texture.expired(); });
    // Replaces an entry under the same key, so a file loaded again after a change gets its new
    // stamp and revisions.
    entries_[{path, format, levels}] = Entry{texture, Revisions(*texture), info, stamp};
}

void CTextureFileShare::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}
