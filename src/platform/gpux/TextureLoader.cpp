// Texture loading: decode a file, size it, build the mip chain, convert to
// the requested format and fill a new texture on the device.
//
// Scaling is separable and done in 16.16 fixed point so that every machine
// gives the same texels: an axis that grows is sampled bilinearly at pixel
// centres (edges clamped), an axis that shrinks averages the source pixels
// each destination pixel covers (box filter, partial pixels weighted by
// coverage). Each mip level is the 2 × 2 average of the one above it,
// rounded to nearest; a side already at 1 averages along the other side only.
#include "platform/gpux/ImageFile.h"
#include "platform/gpux/ImageFileDetail.h"
#include "platform/os/FileBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>


namespace gpux {
namespace {

struct Pixels {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> data;
};

uint32_t RoundUpPow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

struct Tap {
    uint32_t index;
    int64_t weight; // 16.16, the taps of one output add up to 65536
};

// The taps of every output position when n source pixels become m.
std::vector<std::vector<Tap>> Weights(uint32_t n, uint32_t m) {
    std::vector<std::vector<Tap>> out(m);
    for (uint32_t i = 0; i < m; ++i) {
        std::vector<std::pair<uint32_t, double>> w;
        if (m >= n) {
            const double c = (i + 0.5) * double(n) / double(m) - 0.5;
            const double f0 = std::floor(c);
            const double f = c - f0;
            const int64_t i0 = int64_t(f0);
            auto clampIdx = [n](int64_t k) { return uint32_t(std::clamp<int64_t>(k, 0, int64_t(n) - 1)); };
            w.push_back({clampIdx(i0), 1.0 - f});
            if (f > 0) w.push_back({clampIdx(i0 + 1), f});
        } else {
            const double lo = double(i) * n / m, hi = double(i + 1) * n / m;
            for (uint32_t k = uint32_t(std::floor(lo)); k < n && double(k) < hi; ++k) {
                const double cover = std::min(hi, double(k + 1)) - std::max(lo, double(k));
                if (cover > 0) w.push_back({k, cover / (hi - lo)});
            }
        }
        int64_t sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            const int64_t q = std::llround(w[k].second * 65536.0);
            out[i].push_back({w[k].first, q});
            sum += q;
            if (q > out[i][largest].weight) largest = k;
        }
        out[i][largest].weight += 65536 - sum;
    }
    return out;
}

uint32_t Channel(uint32_t c, int k) { return (c >> (8 * k)) & 0xFF; }

Pixels Resample(const Pixels& src, uint32_t w, uint32_t h) {
    if (src.width == w && src.height == h) return src;
    const auto wx = Weights(src.width, w), wy = Weights(src.height, h);
    Pixels mid{w, src.height, {}};
    mid.data.reserve(size_t(w) * src.height); // every pixel is appended in order: nothing to clear first
    for (uint32_t y = 0; y < src.height; ++y) {
        const uint32_t* row = src.data.data() + size_t(y) * src.width;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                int64_t s = 0;
                for (const Tap& t : wx[x]) s += int64_t(Channel(row[t.index], k)) * t.weight;
                v |= uint32_t(std::clamp<int64_t>((s + 32768) >> 16, 0, 255)) << (8 * k);
            }
            mid.data.push_back(v);
        }
    }
    Pixels out{w, h, {}};
    out.data.reserve(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                int64_t s = 0;
                for (const Tap& t : wy[y]) s += int64_t(Channel(mid.data[size_t(t.index) * w + x], k)) * t.weight;
                v |= uint32_t(std::clamp<int64_t>((s + 32768) >> 16, 0, 255)) << (8 * k);
            }
            out.data.push_back(v);
        }
    }
    return out;
}

// The next mip level: 2 × 2 averages where the level halves exactly.
Pixels Reduce(const Pixels& src, uint32_t w, uint32_t h) {
    const bool halvesX = (src.width == 1 && w == 1) || src.width == 2 * w;
    const bool halvesY = (src.height == 1 && h == 1) || src.height == 2 * h;
    if (!halvesX || !halvesY) return Resample(src, w, h);
    const uint32_t dx = src.width == 1 ? 0 : 1, dy = src.height == 1 ? 0 : 1;
    Pixels out{w, h, {}};
    out.data.reserve(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t sx = x * (1 + dx), sy = y * (1 + dy);
            const uint32_t a = src.data[size_t(sy) * src.width + sx];
            const uint32_t b = src.data[size_t(sy) * src.width + sx + dx];
            const uint32_t c = src.data[size_t(sy + dy) * src.width + sx];
            const uint32_t d = src.data[size_t(sy + dy) * src.width + sx + dx];
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= ((Channel(a, k) + Channel(b, k) + Channel(c, k) + Channel(d, k) + 2) / 4) << (8 * k);
            out.data.push_back(v);
        }
    }
    return out;
}

bool IsBlockFormat(gpu::Format f) { return f == gpu::Format::DXT3 || f == gpu::Format::DXT5; }

// Bytes per texel of the formats the loader writes (0: not one of them).
uint32_t TexelBytes(gpu::Format f) {
    switch (f) {
    case gpu::Format::A8R8G8B8:
    case gpu::Format::X8R8G8B8: return 4;
    case gpu::Format::R8G8B8: return 3;
    case gpu::Format::A4R4G4B4:
    case gpu::Format::A1R5G5B5:
    case gpu::Format::X1R5G5B5:
    case gpu::Format::R5G6B5: return 2;
    default: return 0;
    }
}

// Locks a level, hands each of its first `rows` rows (at least rowBytes
// wide) to fill(y, row), and unlocks it.
template<typename Fill>
gpu::Result FillLockedRows(gpu::Texture& tex, int32_t level, size_t rowBytes, size_t rows, Fill fill) {
    gpu::LockedRect lr;
    const gpu::Result r = tex.LockRect(level, lr, nullptr, 0);
    if (gpu::Failed(r)) return r;
    if (!lr.bits || lr.pitch < 0 || size_t(lr.pitch) < rowBytes) {
        // Unlocks the level locked above, which cannot fail.
        (void)tex.UnlockRect(level);
        return gpu::kErrInvalidCall;
    }
    for (size_t y = 0; y < rows; ++y) fill(y, static_cast<uint8_t*>(lr.bits) + y * size_t(lr.pitch));
    return tex.UnlockRect(level);
}

// Copies rows of bytes into a locked level.
gpu::Result WriteRows(gpu::Texture& tex, int32_t level, const uint8_t* data, size_t rowBytes, size_t rows) {
    return FillLockedRows(
        tex, level, rowBytes, rows, [&](size_t y, uint8_t* row) { std::memcpy(row, data + y * rowBytes, rowBytes); });
}

gpu::Result WritePixels(gpu::Texture& tex, int32_t level, gpu::Format format, const Pixels& p) {
    if (IsBlockFormat(format)) {
        const std::vector<uint8_t> blocks = format == gpu::Format::DXT5
            ? CompressDxt5(p.data.data(), p.width, p.height)
            : detail::CompressDxt3(p.data.data(), p.width, p.height);
        return WriteRows(tex, level, blocks.data(), size_t((p.width + 3) / 4) * 16, (p.height + 3) / 4);
    }
    // Converted row by row straight into the locked level.
    return FillLockedRows(tex, level, size_t(p.width) * TexelBytes(format), p.height,
        [&](size_t y, uint8_t* row) { ConvertRowFromArgb(format, p.data.data() + y * p.width, p.width, row); });
}

gpu::Result WriteStored(
    gpu::Texture& tex, int32_t level, gpu::Format format, const std::vector<uint8_t>& data, uint32_t w, uint32_t h) {
    if (IsBlockFormat(format)) return WriteRows(tex, level, data.data(), size_t((w + 3) / 4) * 16, (h + 3) / 4);
    return WriteRows(tex, level, data.data(), size_t(w) * 4, h);
}

} // namespace

gpu::Result CreateTextureFromMemory(gpu::Device& device, std::span<const uint8_t> file,
    const TextureLoadOptions& options, gpu::TexturePtr& out, ImageInfo* info) {
    ImageInfo fileInfo;
    Image image;
    detail::DdsLevels dds;
    const bool isDds = file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0;
    if (isDds) {
        if (detail::ReadDdsLevels(file, dds) != gpu::kOk) return gpu::kErrInvalidData;
        fileInfo.width = dds.width;
        fileInfo.height = dds.height;
        fileInfo.mipLevels = uint32_t(dds.levels.size());
        fileInfo.format = dds.format;
        fileInfo.fileFormat = ImageFileFormat::Dds;
        image.width = dds.width;
        image.height = dds.height;
        image.pixels.resize(size_t(dds.width) * dds.height);
        detail::DecodeStoredLevel(dds.format, dds.levels[0].data(), dds.width, dds.height, image.pixels.data());
    } else if (DecodeImage(file, image, &fileInfo) != gpu::kOk) {
        return gpu::kErrInvalidData;
    }

    const uint32_t width = options.width ? options.width : RoundUpPow2(fileInfo.width);
    const uint32_t height = options.height ? options.height : RoundUpPow2(fileInfo.height);
    if (width > detail::kMaxImageSide || height > detail::kMaxImageSide) return gpu::kErrInvalidCall;
    const gpu::Format format = options.format != gpu::Format::Unknown ? options.format
        : isDds                                                       ? dds.format
                                                                      : gpu::Format::A8R8G8B8;
    if (!IsBlockFormat(format) && TexelBytes(format) == 0) return gpu::kErrInvalidCall;
    const uint32_t full = detail::FullChain(width, height);
    const uint32_t levels = options.mipLevels == 0 ? full : std::min(options.mipLevels, full);

    if (options.colorKey != 0)
        for (uint32_t& p : image.pixels)
            if (p == options.colorKey) p = 0;

    gpu::TexturePtr tex;
    gpu::Result r = device.CreateTexture(width, height, levels, options.usage, format, options.pool, tex);
    if (gpu::Failed(r)) return r;
    if (!tex) return gpu::kErrInvalidCall;

    // A DDS file used at its own size keeps its stored levels: copied as they
    // are when the format matches, decoded otherwise.
    const bool useStored = isDds && options.colorKey == 0 && width == dds.width && height == dds.height;
    Pixels current;
    for (int32_t level = 0; level < tex->GetLevelCount(); ++level) {
        gpu::SurfaceDesc desc;
        r = tex->GetLevelDesc(level, desc);
        if (gpu::Failed(r)) return r;
        if (desc.width < 1 || desc.height < 1) return gpu::kErrInvalidCall;
        const uint32_t lw = uint32_t(desc.width), lh = uint32_t(desc.height);
        const bool stored = useStored && size_t(level) < dds.levels.size() && lw == std::max(1u, dds.width >> level) &&
            lh == std::max(1u, dds.height >> level);
        if (stored) {
            const bool copy = dds.format == format;
            const bool nextDerived = level + 1 < tex->GetLevelCount() && size_t(level + 1) >= dds.levels.size();
            if (!copy || nextDerived) {
                current = Pixels{lw, lh, std::vector<uint32_t>(size_t(lw) * lh)};
                detail::DecodeStoredLevel(dds.format, dds.levels[size_t(level)].data(), lw, lh, current.data.data());
            }
            r = copy ? WriteStored(*tex, level, format, dds.levels[size_t(level)], lw, lh)
                     : WritePixels(*tex, level, format, current);
        } else {
            if (level == 0 && image.width == lw && image.height == lh)
                current = Pixels{lw, lh, std::move(image.pixels)}; // already the level's size: no copy
            else if (level == 0)
                current = Resample(Pixels{image.width, image.height, std::move(image.pixels)}, lw, lh);
            else
                current = Reduce(current, lw, lh);
            r = WritePixels(*tex, level, format, current);
        }
        if (gpu::Failed(r)) return r;
    }
    if (info) *info = fileInfo;
    out = std::move(tex);
    return gpu::kOk;
}

gpu::Result CreateTextureFromFile(gpu::Device& device, const std::string& path, const TextureLoadOptions& options,
    gpu::TexturePtr& out, ImageInfo* info) {
    // Read whole, but only a regular file no larger than the largest image
    // we accept.
    std::vector<uint8_t> bytes;
    const os::FileReadResult read = os::ReadRegularFile(path, kMaxImageFileBytes, bytes);
    if (read == os::FileReadResult::NotFound || read == os::FileReadResult::NotRegular) return gpu::kErrFileNotFound;
    if (read != os::FileReadResult::Ok) return gpu::kErrInvalidData;
    return CreateTextureFromMemory(device, bytes, options, out, info);
}

} // namespace gpux
