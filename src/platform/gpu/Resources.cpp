// Formats, vertex sizes, surfaces and textures.
#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/RasterKernels.h"
#include "platform/os/MemoryPages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace gpu {

int BytesPerPixel(Format format) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: return 4;
    case Format::R8G8B8: return 3;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4: return 2;
    case Format::P8: return 1;
    case Format::D16:
    case Format::D32:
    case Format::D15S1:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4: return 4;
    default: return 0;
    }
}

bool IsBlockCompressed(Format format) { return format == Format::DXT3 || format == Format::DXT5; }

bool IsDepthFormat(Format format) {
    switch (format) {
    case Format::D16:
    case Format::D32:
    case Format::D15S1:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4: return true;
    default: return false;
    }
}

size_t RowPitch(Format format, int width) {
    if (width <= 0) return 0;
    if (IsBlockCompressed(format)) return size_t((width + 3) / 4) * 16;
    return size_t(width) * size_t(BytesPerPixel(format));
}

int PitchRows(Format format, int height) {
    if (height <= 0) return 0;
    return IsBlockCompressed(format) ? (height + 3) / 4 : height;
}

uint32_t FvfSize(uint32_t fvf) {
    uint32_t size = 0;
    switch (fvf & 0x400E) {
    case kFvfXyz: size = 12; break;
    case kFvfXyzRhw: size = 16; break;
    case 0x006: size = 16; break; // xyz + 1 blend weight
    case 0x008: size = 20; break;
    case 0x00A: size = 24; break;
    case 0x00C: size = 28; break;
    case 0x00E: size = 32; break;
    case 0x4002: size = 16; break; // xyzw
    default: break;
    }
    if (fvf & kFvfNormal) size += 12;
    if (fvf & 0x020) size += 4; // point size
    if (fvf & kFvfDiffuse) size += 4;
    if (fvf & kFvfSpecular) size += 4;
    const uint32_t sets = std::min<uint32_t>((fvf & kFvfTexCountMask) >> 8, 8);
    for (uint32_t i = 0; i < sets; ++i) {
        static constexpr uint32_t kCoordBytes[4] = {8, 12, 16, 4};
        size += kCoordBytes[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

// --- Surface ---

Surface::Surface(const SurfaceDesc& desc, NewPixels pixels) : desc_(desc) {
    desc_.width = std::max(desc_.width, 0);
    desc_.height = std::max(desc_.height, 0);
    pitch_ = RowPitch(desc_.format, desc_.width);
    const size_t bytes = pitch_ * size_t(PitchRows(desc_.format, desc_.height));
    data_ = std::make_shared<PixelStorage>((bytes + 3) / 4);
    // Every page is written next, by the fill below or by the maker.
    os::MakePagesPresent(data_->data(), bytes);
    if (pixels == NewPixels::Cleared) {
        std::fill(data_->begin(), data_->end(), desc_.format == Format::X8R8G8B8 ? 0xFF000000u : 0u);
        return;
    }
    // The bytes of the last word past the pixels are never written by the
    // maker: they are kept zero, as in a cleared surface.
    if (!data_->empty()) data_->back() = 0;
}

// Draws still to be rasterized into the source are finished first: they
// were made before the copy and write into the storage both would share.
Surface::Surface(const Surface& source, ShareTag)
    : desc_(source.desc_), pitch_(source.pitch_), data_((source.Words(), source.data_)) {}

Surface::~Surface() = default;

void Surface::MakeStorageOwn() {
    // Not made present ahead: this copy is the back buffer's after each
    // present, whose block the allocator hands back from the last frame's
    // (already present, so the advice would only walk its pages).
    auto own = std::make_shared<PixelStorage>(data_->size());
    std::copy(data_->begin(), data_->end(), own->begin());
    data_ = std::move(own);
}

Result Surface::LockRect(LockedRect& out, const Rect* rect, uint32_t flags) {
    Rect r{0, 0, desc_.width, desc_.height};
    if (rect) {
        r = *rect;
        if (r.left < 0 || r.top < 0 || r.right > desc_.width || r.bottom > desc_.height || r.left >= r.right ||
            r.top >= r.bottom)
            return kErrInvalidCall;
        if (IsBlockCompressed(desc_.format) &&
            ((r.left & 3) || (r.top & 3) || ((r.right & 3) && r.right != desc_.width) ||
                ((r.bottom & 3) && r.bottom != desc_.height)))
            return kErrInvalidCall;
    }
    if (data_->empty()) return kErrInvalidCall;
    if (locked_.exchange(true)) return kErrInvalidCall;
    lockReadOnly_ = (flags & kLockReadOnly) != 0;
    size_t offset;
    if (IsBlockCompressed(desc_.format))
        offset = size_t(r.top / 4) * pitch_ + size_t(r.left / 4) * 16;
    else
        offset = size_t(r.top) * pitch_ + size_t(r.left) * size_t(BytesPerPixel(desc_.format));
    out.pitch = int32_t(pitch_);
    // A read-only lock reads the shared storage; any other lock may write.
    uint8_t* base = lockReadOnly_ ? const_cast<uint8_t*>(std::as_const(*this).Data()) : Data();
    out.bits = base + offset;
    return kOk;
}

Result Surface::UnlockRect() {
    if (!locked_.load()) return kErrInvalidCall;
    if (!lockReadOnly_) {
        if (desc_.format == Format::X8R8G8B8)
            for (uint32_t& w : *data_) w |= 0xFF000000u;
        revision_.fetch_add(1);
    }
    locked_.store(false);
    return kOk;
}

bool Surface::IsSampleable() const {
    const Format f = desc_.format;
    return desc_.width > 0 && desc_.height > 0 && f != Format::Unknown && !IsDepthFormat(f) && !data_->empty();
}

namespace {
// The pixels of a sampleable surface's storage as A8R8G8B8, width × height.
void DecodeStorage(const SurfaceDesc& desc, const uint8_t* data, size_t pitch, uint32_t* out) {
    const Format f = desc.format;
    if (IsBlockCompressed(f)) {
        detail::DecodeBlockImage(f, data, pitch, desc.width, desc.height, out);
        return;
    }
    const size_t w = size_t(desc.width), h = size_t(desc.height);
    const size_t bpp = size_t(BytesPerPixel(f));
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = data + y * pitch;
        for (size_t x = 0; x < w; ++x) out[y * w + x] = detail::DecodePixel(f, row + x * bpp);
    }
}
} // namespace

std::vector<uint32_t> Surface::DecodePixels() const {
    if (!IsSampleable()) return {};
    std::vector<uint32_t> out(size_t(desc_.width) * size_t(desc_.height));
    DecodeStorage(desc_, Data(), pitch_, out.data());
    return out;
}

namespace {
// Formats the rasterizer samples where they lie: 32-bit words, and 16-bit
// texels, which it widens at each fetch with a few shifts. A widened copy of
// a 16-bit texture would hold twice its storage for as long as the texture
// lives (some 23 MB over a game's map textures) to save those shifts.
bool IsSampledInPlace(Format format) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A4R4G4B4:
    case Format::A1R5G5B5:
    case Format::X1R5G5B5:
    case Format::R5G6B5: return true;
    default: return false;
    }
}
} // namespace

const uint32_t* Surface::SampledTexels() const {
    if (IsSampledInPlace(desc_.format) || !IsSampleable()) return nullptr;
    // Draws still to be rasterized into it are finished first.
    const uint8_t* stored = Data();
    std::lock_guard lock(sampledLock_);
    const uint64_t stamp = (uint64_t(writes_.load(std::memory_order_relaxed)) << 32) | revision_.load();
    if (!sampledValid_ || sampledStamp_ != stamp) {
        const size_t texels = size_t(desc_.width) * size_t(desc_.height);
        if (sampled_.size() != texels) {
            sampled_.resize(texels);
            os::MakePagesPresent(sampled_.data(), texels * sizeof(uint32_t));
        }
        DecodeStorage(desc_, stored, pitch_, sampled_.data());
        sampledStamp_ = stamp;
        sampledValid_ = true;
    }
    return sampled_.data();
}

const uint32_t* Surface::HalfTexelMeans() const {
    if (!meansWanted_.load(std::memory_order_relaxed) || !IsSampleable()) return nullptr;
    const uint32_t* texels = SampledTexels();
    size_t pitch = size_t(desc_.width);
    if (!texels) {
        if (desc_.format != Format::A8R8G8B8 && desc_.format != Format::X8R8G8B8) return nullptr;
        // Draws still to be rasterized into it are finished first.
        texels = Words();
        pitch = pitch_ / 4;
    }
    std::lock_guard lock(meansLock_);
    const uint64_t stamp = (uint64_t(writes_.load(std::memory_order_relaxed)) << 32) | revision_.load();
    if (meansValid_ && meansStamp_ == stamp) return means_.data();
    const size_t w = size_t(desc_.width), h = size_t(desc_.height), across = w + 1;
    if (means_.size() != across * (h + 1)) {
        means_.resize(across * (h + 1));
        os::MakePagesPresent(means_.data(), means_.size() * sizeof(uint32_t));
    }
    // Row y holds the corners above texel row y: the texel rows y - 1 and
    // y, clamped to the texture; likewise the columns. The clamped ends
    // read one texel column twice.
    for (size_t y = 0; y <= h; ++y) {
        const uint32_t* upper = texels + pitch * (y == 0 ? 0 : y - 1);
        const uint32_t* lower = texels + pitch * (y == h ? h - 1 : y);
        uint32_t* out = means_.data() + across * y;
        out[0] = detail::BilinearPixel(
            upper[0], upper[0], lower[0], lower[0], detail::kHalfTexelWeight, detail::kHalfTexelWeight);
        if (w > 1)
            detail::BilinearFixed(detail::BestSimdLevel(),
                detail::FixedFootprints{
                    upper, upper + 1, lower, lower + 1, detail::kHalfTexelWeight, detail::kHalfTexelWeight},
                int(w - 1), out + 1);
        out[w] = detail::BilinearPixel(
            upper[w - 1], upper[w - 1], lower[w - 1], lower[w - 1], detail::kHalfTexelWeight, detail::kHalfTexelWeight);
    }
    meansStamp_ = stamp;
    meansValid_ = true;
    return means_.data();
}

namespace {
// The first and last column of each of `rows` rows whose texel has a
// nonzero alpha, by the texel's alpha bits (`alpha` of each stored word).
template<class Word>
void RowExtents(const uint8_t* data, size_t pitch, int32_t width, int32_t rows, Word alpha, int32_t* out) {
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = data + pitch * size_t(y);
        auto clear = [row, alpha](int32_t x) {
            Word texel;
            std::memcpy(&texel, row + sizeof(Word) * size_t(x), sizeof(Word));
            return (texel & alpha) == 0;
        };
        int32_t first = 0, last = width - 1;
        while (first < width && clear(first)) ++first;
        while (last > first && clear(last)) --last;
        out[2 * y] = first, out[2 * y + 1] = first < width ? last : -1;
    }
}
} // namespace

const int32_t* Surface::AlphaRowExtents() const {
    if (!IsSampleable()) return nullptr;
    const Format f = desc_.format;
    if (f == Format::X8R8G8B8 || f == Format::X1R5G5B5 || f == Format::R5G6B5) return nullptr;
    const uint32_t* sampled = SampledTexels();
    if (!sampled && f != Format::A8R8G8B8 && f != Format::A4R4G4B4 && f != Format::A1R5G5B5) return nullptr;
    // Draws still to be rasterized into it are finished first.
    const uint8_t* stored = sampled ? reinterpret_cast<const uint8_t*>(sampled) : Data();
    std::lock_guard lock(extentsLock_);
    const uint64_t stamp = (uint64_t(writes_.load(std::memory_order_relaxed)) << 32) | revision_.load();
    // The last word: whether any row's first or last texel is clear.
    if (extentsValid_ && extentsStamp_ == stamp) return extents_.back() ? extents_.data() : nullptr;
    const int32_t w = desc_.width, h = desc_.height;
    extents_.resize(2 * size_t(h) + 5);
    int32_t* rows = extents_.data();
    if (sampled || f == Format::A8R8G8B8)
        RowExtents<uint32_t>(stored, sampled ? size_t(w) * 4 : pitch_, w, h, 0xFF000000u, rows);
    else
        RowExtents<uint16_t>(stored, pitch_, w, h, f == Format::A4R4G4B4 ? 0xF000 : 0x8000, rows);
    // The box around them all: columns, then rows.
    int32_t* box = rows + 2 * size_t(h);
    box[0] = w, box[1] = -1, box[2] = h, box[3] = -1;
    for (int32_t y = 0; y < h; ++y) {
        if (rows[2 * y + 1] < rows[2 * y]) continue;
        box[0] = std::min(box[0], rows[2 * y]), box[1] = std::max(box[1], rows[2 * y + 1]);
        box[2] = std::min(box[2], y), box[3] = y;
    }
    bool clearEnds = false;
    for (int32_t y = 0; y < h && !clearEnds; ++y) clearEnds = rows[2 * y] != 0 || rows[2 * y + 1] != w - 1;
    extents_.back() = clearEnds ? 1 : 0;
    extentsStamp_ = stamp;
    extentsValid_ = true;
    return clearEnds ? extents_.data() : nullptr;
}

// --- Texture ---

namespace {
int32_t FullChainLength(int32_t width, int32_t height) {
    int32_t n = 1;
    for (int32_t s = std::max(width, height); s > 1; s /= 2) ++n;
    return n;
}
} // namespace

Texture::Texture(
    int32_t width, int32_t height, int32_t levels, uint32_t usage, Format format, Pool pool, NewPixels pixels)
    : format_(format), usage_(usage) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int32_t full = FullChainLength(width, height);
    if (levels <= 0 || levels > full) levels = full;
    levels_.reserve(size_t(levels));
    for (int32_t i = 0; i < levels; ++i) {
        SurfaceDesc d;
        d.format = format;
        d.usage = usage;
        d.pool = pool;
        d.width = std::max(width >> i, 1);
        d.height = std::max(height >> i, 1);
        levels_.push_back(std::make_shared<Surface>(d, pixels));
    }
}

Result Texture::GetLevelDesc(int32_t level, SurfaceDesc& out) const {
    if (level < 0 || level >= GetLevelCount()) return kErrInvalidCall;
    out = levels_[size_t(level)]->GetDesc();
    return kOk;
}

SurfacePtr Texture::GetSurfaceLevel(int32_t level) const {
    if (level < 0 || level >= GetLevelCount()) return nullptr;
    return levels_[size_t(level)];
}

Result Texture::LockRect(int32_t level, LockedRect& out, const Rect* rect, uint32_t flags) {
    if (level < 0 || level >= GetLevelCount()) return kErrInvalidCall;
    return levels_[size_t(level)]->LockRect(out, rect, flags);
}

Result Texture::UnlockRect(int32_t level) {
    if (level < 0 || level >= GetLevelCount()) return kErrInvalidCall;
    return levels_[size_t(level)]->UnlockRect();
}

std::shared_ptr<Texture> Texture::ShareStorage() const {
    std::shared_ptr<Texture> copy(new Texture());
    copy->format_ = format_;
    copy->usage_ = usage_;
    copy->levels_.reserve(levels_.size());
    for (const SurfacePtr& level : levels_)
        copy->levels_.push_back(std::make_shared<Surface>(*level, Surface::ShareTag{}));
    return copy;
}

int32_t Texture::Width() const { return levels_.empty() ? 0 : levels_[0]->Width(); }
int32_t Texture::Height() const { return levels_.empty() ? 0 : levels_[0]->Height(); }

} // namespace gpu
