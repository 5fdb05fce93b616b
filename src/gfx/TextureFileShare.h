#pragma once
// Textures loaded from files, remembered by file, format and the levels the
// load asked for (0: the full chain) so that loading
// a file again gives a texture reading the storage of the first load instead
// of a second copy. An entry serves only while its texture is alive, no
// level of it has been written since the load (the level revisions are
// unchanged) and the file has the same size and time as when it was read;
// otherwise the file is loaded afresh. Sharing ends by itself when either
// texture is locked for writing (see gpu::Texture::ShareStorage). Safe to use
// from several threads.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class CTextureFileShare {
public:
    // A texture sharing an earlier load of the file at `path` (a native path)
    // in `format` with `levels`, and that load's image information; null
    // when there is none to share.
    gpu::TexturePtr Find(const std::string& path, gpu::Format format, uint32_t levels, gpux::ImageInfo& info) const;
    // Remembers a texture just loaded from the file at `path`.
    void Remember(const std::string& path, gpu::Format format, uint32_t levels, const gpu::TexturePtr& texture,
        const gpux::ImageInfo& info);
    void Clear();

private:
    struct FileStamp {
        uint64_t size = 0;
        int64_t time = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        std::weak_ptr<gpu::Texture> texture;
        std::vector<uint32_t> revisions; // of each level when loaded
        gpux::ImageInfo info;
        FileStamp stamp;
    };
    [[nodiscard]] static bool Stamp(const std::string& path, FileStamp& out);
    static std::vector<uint32_t> Revisions(const gpu::Texture& texture);

    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, gpu::Format, uint32_t>, Entry> entries_;
};
