// Fuzz target for the palette textures: a picture file read by
// CPaletteSet::LoadTexture on the headless engine device. Input: a mode byte
// (the set's format mode, mod 3), then the file. An accepted picture must
// give a texture of the header's size, registered once with its group,
// whose texels are the converted colour map of its indices with the rows
// turned top first; a refused one registers nothing.
#include "core/GamePaths.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteSet.h"
#include "platform/os/Path.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include <unistd.h>

namespace {

// The picture's game path; its name gives it group 3.
constexpr const char* kPicture = "fz_h01_p03.tga";

class Harness {
public:
    Harness() {
        std::string temp;
        if (!os::GetTempFolder(temp)) std::abort();
        folder_ = std::filesystem::path(temp) / ("kv-fuzz-palette-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SetGameCurrentFolder(folder_.string());
        gpu::Adapter::Get().SetHeadlessClientSize(16, 16);
        if (device_.Create(nullptr, nullptr, 16, 16, 1) != 1) std::abort();
    }
    ~Harness() {
        device_.Release();
        SetGameCurrentFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool Write(const std::uint8_t* data, std::size_t size) {
        std::ofstream out(folder_ / kPicture, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        return bool(out);
    }
    CD3DDevice& device() { return device_; }

private:
    std::filesystem::path folder_;
    CD3DDevice device_;
};

std::uint32_t Texel(const std::uint8_t* row, std::uint32_t x, bool wide) {
    if (wide) {
        std::uint32_t v;
        std::memcpy(&v, row + std::size_t(x) * 4, 4);
        return v;
    }
    std::uint16_t v;
    std::memcpy(&v, row + std::size_t(x) * 2, 2);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    if (size < 1) return 0;
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    if (!harness.Write(file.data(), file.size())) return 0;
    // One set for the run: its records are dropped between inputs (it needs
    // no blend tables to load).
    static CPaletteSet set(&harness.device());
    set.Free();
    set.formatMode = data[0] % 3;
    gpux::ImageInfo info;
    info.width = 12345;
    const gpu::TexturePtr texture = set.LoadTexture(kPicture, kPaletteKindStructure, &info);

    PaletteIndexImage image;
    const bool parses = ParsePaletteIndexImage(file, image);
    if (!texture) {
        // Only a picture the reader refuses, or one the device cannot hold.
        if (!set.Textures().empty() || info.width != 12345) std::abort();
        return 0;
    }
    if (!parses || set.Textures().size() != 1 || set.Textures()[0]->group != 3) std::abort();
    if (info.width != image.width || info.height != image.height) std::abort();
    if (std::uint32_t(texture->Width()) != image.width || std::uint32_t(texture->Height()) != image.height)
        std::abort();
    ConvertPalette(set.formatMode, image.palette);
    gpu::LockedRect locked;
    if (texture->LockRect(0, locked, nullptr, gpu::kLockReadOnly) != gpu::kOk) std::abort();
    const bool wide = set.formatMode == kPaletteArgb8888;
    // The file's indices, bottom row first, after the id field and the map.
    const std::size_t entries = std::size_t(file[5]) | std::size_t(file[6]) << 8;
    const std::uint8_t* indices = file.data() + 18 + file[0] + entries * (file[7] / 8);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = static_cast<const std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch;
        const std::uint8_t* fileRow = indices + std::size_t(image.height - 1 - y) * image.width;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint32_t entry = image.palette[fileRow[x]];
            if (Texel(row, x, wide) != (wide ? entry : (entry & 0xFFFF))) std::abort();
        }
    }
    (void)texture->UnlockRect(0);
    return 0;
}
