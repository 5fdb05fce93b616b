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
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>


namespace gpux {
namespace {

// Pixels of an image or a mip level: A8R8G8B8, width × height, rows packed,
// in a load's working memory.
struct Pixels {
    uint32_t width = 0, height = 0;
    uint32_t* data = nullptr;
    size_t Count() const { return size_t(width) * height; }
};

// Working memory of one texture load: the file's bytes and three pixel
// buffers. A load needs the file and a few images' worth of pixels for a
// moment only (the decoded file, a scaled copy, the mip levels), and memory
// already in use is far cheaper to fill than fresh pages every time, so the
// memory is kept for the next load (see MemoryLease). A pixel buffer is made
// at least kKeptWords long, so that it is made once, not again for each
// larger image; one beyond that, and a file buffer beyond kKeptFileBytes,
// is let go when the load that needed it ends. Nothing is cleared: every
// word a load reads, it has written first.
class LoadMemory {
public:
    static constexpr size_t kBuffers = 3;
    static constexpr size_t kKeptWords = size_t(1024) * 512;
    // A 32-bit file of the kept size with room for its header, colour map
    // and run-length packets.
    static constexpr size_t kKeptFileBytes = kKeptWords * 4 * 2;

    std::vector<uint8_t> file;

    // Pixels of the given size in buffer i.
    Pixels Take(size_t i, uint32_t width, uint32_t height) {
        Buffer& b = buffers_[i];
        const size_t n = size_t(width) * height;
        if (n > b.words) {
            b.data.reset(); // the old buffer goes before the new one is made
            b.words = std::max(n, kKeptWords);
            b.data = std::make_unique_for_overwrite<uint32_t[]>(b.words);
        }
        return Pixels{width, height, b.data.get()};
    }
    void Trim() {
        for (Buffer& b : buffers_)
            if (b.words > kKeptWords) b = Buffer{};
        if (file.capacity() > kKeptFileBytes) file = {};
    }

private:
    struct Buffer {
        std::unique_ptr<uint32_t[]> data;
        size_t words = 0;
    };
    std::array<Buffer, kBuffers> buffers_;
};

// The working memory of a load, taken for the load's length from the sets
// that earlier loads gave back, on any thread (loads run on short-lived
// worker pools too), or made when none is free. There are never more sets
// than loads that ran at one time.
class MemoryLease {
public:
    MemoryLease() {
        const std::lock_guard lock(lock_);
        if (free_.empty()) {
            memory_ = std::make_unique<LoadMemory>();
        } else {
            memory_ = std::move(free_.back());
            free_.pop_back();
        }
    }
    ~MemoryLease() {
        memory_->Trim();
        const std::lock_guard lock(lock_);
        free_.push_back(std::move(memory_));
    }
    MemoryLease(const MemoryLease&) = delete;
    MemoryLease& operator=(const MemoryLease&) = delete;
    LoadMemory& operator*() const { return *memory_; }
    LoadMemory* operator->() const { return memory_.get(); }

private:
    std::unique_ptr<LoadMemory> memory_;
    static inline std::mutex lock_;
    static inline std::vector<std::unique_ptr<LoadMemory>> free_;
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

// The taps of every output position when n source pixels become m, `count`
// to each output, laid out tap by tap: tap t of output i reads source pixel
// index[t × m + i] with the weight weight[t × m + i] (16.16, the weights of
// an output add up to 65536). An output with fewer taps of its own is padded
// with taps of weight 0.
struct Taps {
    uint32_t count = 0;
    std::vector<uint32_t> index;
    std::vector<int32_t> weight;
    // Two taps an output and no weight below 0 (every side that grows, and
    // some that shrink): Blend2 applies.
    bool pairs = false;
};

Taps Weights(uint32_t n, uint32_t m) {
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
    Taps taps;
    for (const std::vector<Tap>& t : out) taps.count = std::max(taps.count, uint32_t(t.size()));
    taps.index.resize(size_t(taps.count) * m);
    taps.weight.resize(size_t(taps.count) * m);
    for (uint32_t i = 0; i < m; ++i)
        for (uint32_t t = 0; t < taps.count; ++t) {
            const Tap tap = t < out[i].size() ? out[i][t] : Tap{out[i][0].index, 0};
            taps.index[size_t(t) * m + i] = tap.index;
            taps.weight[size_t(t) * m + i] = int32_t(tap.weight);
        }
    taps.pairs = taps.count == 2 && std::ranges::all_of(taps.weight, [](int32_t w) { return w >= 0; });
    return taps;
}

uint32_t Channel(uint32_t c, int k) { return (c >> (8 * k)) & 0xFF; }

// A channel's weighted sum, rounded from 16.16 and clamped to 0 ... 255, in
// channel k's place. The sums start at 32768, so that the shift rounds to
// nearest, and 32 bits hold them exactly: the weights of an output add up to
// 65536 and all are at least 0 but the largest, which the correction for the
// rounding of them all can take below 0 by at most half a unit a tap. An
// output has at most kMaxImageSide taps, so the weights' magnitudes add up to
// less than 65536 + 2 × (kMaxImageSide + 1), and a sum stays within
// 32768 + 255 times that.
uint32_t Rounded(int32_t sum, int k) { return uint32_t(std::clamp(sum >> 16, 0, 255)) << (8 * k); }
static_assert((65536 + 2 * (int64_t(detail::kMaxImageSide) + 1)) * 255 + 32768 <= INT32_MAX);

// The blend of `count` pixels, pixel(t) weighted weight(t).
template<typename Pixel, typename Weight>
uint32_t Blend(uint32_t count, Pixel pixel, Weight weight) {
    int32_t s0 = 32768, s1 = 32768, s2 = 32768, s3 = 32768;
    for (uint32_t t = 0; t < count; ++t) {
        const uint32_t c = pixel(t);
        const int32_t w = weight(t);
        s0 += int32_t(Channel(c, 0)) * w;
        s1 += int32_t(Channel(c, 1)) * w;
        s2 += int32_t(Channel(c, 2)) * w;
        s3 += int32_t(Channel(c, 3)) * w;
    }
    return Rounded(s0, 0) | Rounded(s1, 1) | Rounded(s2, 2) | Rounded(s3, 3);
}

// The blend of pixels a and b with the weights 65536 − wb and wb, neither
// below 0: a channel's sum is a × 65536 + (b − a) × wb, one product, and its
// rounding cannot leave 0 ... 255. Always inlined: called a pixel, it would
// keep the loops over a row from being vectorised.
[[gnu::always_inline]] inline uint32_t Blend2(uint32_t a, uint32_t b, int32_t wb) {
    const auto channel = [&](int k) {
        const int32_t ca = int32_t(Channel(a, k)), cb = int32_t(Channel(b, k));
        return uint32_t(ca + ((32768 + (cb - ca) * wb) >> 16)) << (8 * k);
    };
    return channel(0) | channel(1) | channel(2) | channel(3);
}

// One row scaled along x to w pixels. With pairs of taps, the taps' pixels
// of a run of outputs are gathered first, so that the blending is a plain
// loop over arrays, which the compiler vectorises.
void BlendRow(const Taps& taps, const uint32_t* row, uint32_t* to, uint32_t w) {
    const uint32_t* index = taps.index.data();
    const int32_t* weight = taps.weight.data();
    if (!taps.pairs) {
        for (uint32_t x = 0; x < w; ++x)
            to[x] = Blend(
                taps.count, [&](uint32_t t) { return row[index[size_t(t) * w + x]]; },
                [&](uint32_t t) { return weight[size_t(t) * w + x]; });
        return;
    }
    constexpr uint32_t kRun = 256;
    uint32_t a[kRun], b[kRun];
    for (uint32_t at = 0; at < w; at += kRun) {
        const uint32_t n = std::min(kRun, w - at);
        const uint32_t *ia = index + at, *ib = ia + w;
        const int32_t* wb = weight + w + at;
        uint32_t* out = to + at;
        for (uint32_t x = 0; x < n; ++x) {
            a[x] = row[ia[x]];
            b[x] = row[ib[x]];
        }
        for (uint32_t x = 0; x < n; ++x) out[x] = Blend2(a[x], b[x], wb[x]);
    }
}

// Output row y along y, from rows of w pixels: every pixel of the row has
// the row's taps.
void BlendColumns(const Taps& taps, uint32_t y, uint32_t h, const uint32_t* rows, uint32_t w, uint32_t* to) {
    const auto row = [&](uint32_t t) { return rows + size_t(taps.index[size_t(t) * h + y]) * w; };
    const auto weight = [&](uint32_t t) { return taps.weight[size_t(t) * h + y]; };
    if (!taps.pairs) {
        for (uint32_t x = 0; x < w; ++x)
            to[x] = Blend(
                taps.count, [&](uint32_t t) { return row(t)[x]; }, weight);
        return;
    }
    const uint32_t *a = row(0), *b = row(1);
    const int32_t wb = weight(1);
    for (uint32_t x = 0; x < w; ++x) to[x] = Blend2(a[x], b[x], wb);
}

// Scales src to out's size: along x into mid (out.width × src.height words),
// then along y into out. An axis that keeps its size has one tap of full
// weight per pixel, which gives the pixel back: it is not passed over.
void Resample(const Pixels& src, const Pixels& out, uint32_t* mid) {
    const uint32_t w = out.width, h = out.height;
    const uint32_t* across = src.data; // the rows at the new width
    if (src.width != w) {
        uint32_t* rows = src.height == h ? out.data : mid;
        const Taps wx = Weights(src.width, w);
        for (uint32_t y = 0; y < src.height; ++y)
            BlendRow(wx, src.data + size_t(y) * src.width, rows + size_t(y) * w, w);
        across = rows;
    }
    if (src.height == h) {
        if (across != out.data) std::copy(across, across + out.Count(), out.data);
        return;
    }
    const Taps wy = Weights(src.height, h);
    for (uint32_t y = 0; y < h; ++y) BlendColumns(wy, y, h, across, w, out.data + size_t(y) * w);
}

// The next mip level, written to out: 2 × 2 averages where the level halves
// exactly, else a rescale through mid() (out.width × src.height words).
template<typename Mid>
void Reduce(const Pixels& src, const Pixels& out, Mid mid) {
    const uint32_t w = out.width, h = out.height;
    const bool halvesX = (src.width == 1 && w == 1) || src.width == 2 * w;
    const bool halvesY = (src.height == 1 && h == 1) || src.height == 2 * h;
    if (!halvesX || !halvesY) return Resample(src, out, mid());
    const uint32_t dx = src.width == 1 ? 0 : 1, dy = src.height == 1 ? 0 : 1;
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* top = src.data + size_t(y * (1 + dy)) * src.width;
        const uint32_t* bottom = top + size_t(dy) * src.width;
        uint32_t* to = out.data + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t sx = x * (1 + dx);
            const uint32_t a = top[sx], b = top[sx + dx], c = bottom[sx], d = bottom[sx + dx];
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= ((Channel(a, k) + Channel(b, k) + Channel(c, k) + Channel(d, k) + 2) / 4) << (8 * k);
            to[x] = v;
        }
    }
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
    // Compressed or converted row by row straight into the locked level.
    if (IsBlockFormat(format))
        return FillLockedRows(
            tex, level, size_t((p.width + 3) / 4) * 16, (p.height + 3) / 4, [&](size_t y, uint8_t* row) {
                detail::CompressBlockRow(format, p.data, p.width, p.height, uint32_t(y), row);
            });
    return FillLockedRows(tex, level, size_t(p.width) * TexelBytes(format), p.height,
        [&](size_t y, uint8_t* row) { ConvertRowFromArgb(format, p.data + y * p.width, p.width, row); });
}

gpu::Result WriteStored(
    gpu::Texture& tex, int32_t level, gpu::Format format, const std::vector<uint8_t>& data, uint32_t w, uint32_t h) {
    if (IsBlockFormat(format)) return WriteRows(tex, level, data.data(), size_t((w + 3) / 4) * 16, (h + 3) / 4);
    return WriteRows(tex, level, data.data(), size_t(w) * 4, h);
}

// Creates the texture of a file's bytes in the given working memory (whose
// file buffer they may lie in).
gpu::Result LoadTexture(gpu::Device& device, std::span<const uint8_t> file, const TextureLoadOptions& options,
    gpu::TexturePtr& out, ImageInfo* info, LoadMemory& memory) {
    // The buffer holding the pixels of the level being made.
    size_t held = 0;
    const auto other = [&held](size_t k) { return (held + k) % LoadMemory::kBuffers; };

    ImageInfo fileInfo;
    Pixels image;
    detail::DdsLevels dds;
    const bool isDds = file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0;
    if (isDds) {
        if (detail::ReadDdsLevels(file, dds) != gpu::kOk) return gpu::kErrInvalidData;
        fileInfo.width = dds.width;
        fileInfo.height = dds.height;
        fileInfo.mipLevels = uint32_t(dds.levels.size());
        fileInfo.format = dds.format;
        fileInfo.fileFormat = ImageFileFormat::Dds;
        image = memory.Take(held, dds.width, dds.height);
        detail::DecodeStoredLevel(dds.format, dds.levels[0].data(), dds.width, dds.height, image.data);
    } else {
        // The size is checked against the file before memory is taken for it.
        uint32_t w = 0, h = 0;
        if (detail::ReadPixelSize(file, w, h) != gpu::kOk) return gpu::kErrInvalidData;
        image = memory.Take(held, w, h);
        if (detail::DecodePixels(file, image.data, &fileInfo) != gpu::kOk) return gpu::kErrInvalidData;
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
        for (size_t i = 0; i < image.Count(); ++i)
            if (image.data[i] == options.colorKey) image.data[i] = 0;

    // Every byte of every level is written below before the texture is
    // handed out (a load that fails lets it go unread): its storage is not
    // cleared first.
    gpu::TexturePtr tex;
    gpu::Result r = device.CreateTexture(
        width, height, levels, options.usage, format, options.pool, tex, gpu::NewPixels::Unwritten);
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
                held = other(1);
                current = memory.Take(held, lw, lh);
                detail::DecodeStoredLevel(dds.format, dds.levels[size_t(level)].data(), lw, lh, current.data);
            }
            r = copy ? WriteStored(*tex, level, format, dds.levels[size_t(level)], lw, lh)
                     : WritePixels(*tex, level, format, current);
        } else {
            if (level == 0 && image.width == lw && image.height == lh) {
                current = image; // already the level's size: no copy
            } else {
                // Scaled from the image, or reduced from the level above, into
                // a buffer of its own.
                const Pixels& from = level == 0 ? image : current;
                const Pixels next = memory.Take(other(1), lw, lh);
                const auto mid = [&] { return memory.Take(other(2), lw, from.height).data; };
                if (level == 0)
                    Resample(from, next, mid());
                else
                    Reduce(from, next, mid);
                held = other(1);
                current = next;
            }
            r = WritePixels(*tex, level, format, current);
        }
        if (gpu::Failed(r)) return r;
    }
    if (info) *info = fileInfo;
    out = std::move(tex);
    return gpu::kOk;
}

} // namespace

gpu::Result CreateTextureFromMemory(gpu::Device& device, std::span<const uint8_t> file,
    const TextureLoadOptions& options, gpu::TexturePtr& out, ImageInfo* info) {
    const MemoryLease memory;
    return LoadTexture(device, file, options, out, info, *memory);
}

gpu::Result CreateTextureFromFile(gpu::Device& device, const std::string& path, const TextureLoadOptions& options,
    gpu::TexturePtr& out, ImageInfo* info) {
    // Read whole, but only a regular file no larger than the largest image
    // we accept.
    const MemoryLease memory;
    const os::FileReadResult read = os::ReadRegularFileReusing(path, kMaxImageFileBytes, memory->file);
    if (read == os::FileReadResult::NotFound || read == os::FileReadResult::NotRegular) return gpu::kErrFileNotFound;
    if (read != os::FileReadResult::Ok) return gpu::kErrInvalidData;
    return LoadTexture(device, memory->file, options, out, info, *memory);
}

} // namespace gpux
