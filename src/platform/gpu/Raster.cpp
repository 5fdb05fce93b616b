#include "platform/gpu/Raster.h"

#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/RasterKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SSE2__) && !defined(KV_GPU_NO_SIMD)
#include <emmintrin.h>
#define KV_GPU_SSE2 1
#else
#define KV_GPU_SSE2 0
#endif

namespace gpu::detail {
namespace {

using i128 = __int128;

int64_t FloorDiv(int64_t n, int64_t d) { // d > 0
    int64_t q = n / d;
    if ((n % d) != 0 && n < 0) --q;
    return q;
}
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }
i128 FloorDiv128(i128 n, i128 d) { // d > 0
    i128 q = n / d;
    if ((n % d) != 0 && n < 0) --q;
    return q;
}
int64_t Clamp128(i128 v, int64_t limit) {
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return int64_t(v);
}

uint32_t Channel(uint32_t c, int k) { return (c >> (8 * k)) & 0xFF; }

// Mul255 of two 8-bit channels at once: lanes 0x00FF00FF of x times f.
// Each lane stays below 2^16, so the result equals Mul255 per channel.
uint32_t Mul255Lanes(uint32_t lanes, uint32_t f) {
    uint32_t t = lanes * f + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}
// All four channels of c scaled by the same 8-bit factor.
uint32_t ScaleArgb(uint32_t c, uint32_t f) {
    return Mul255Lanes(c & 0x00FF00FFu, f) | (Mul255Lanes((c >> 8) & 0x00FF00FFu, f) << 8);
}
// Channel-wise saturating sum.
uint32_t AddSaturate(uint32_t a, uint32_t b) {
    auto lanes = [](uint32_t x, uint32_t y) {
        uint32_t s = x + y;
        const uint32_t over = s & 0x01000100u;
        return (s | (over - (over >> 8))) & 0x00FF00FFu;
    };
    return lanes(a & 0x00FF00FFu, b & 0x00FF00FFu) | (lanes((a >> 8) & 0x00FF00FFu, (b >> 8) & 0x00FF00FFu) << 8);
}
uint32_t Splat(uint32_t a) { return a * 0x01010101u; }

#if KV_GPU_SSE2
// Four pixels at a time, two per register in 16-bit lanes; the same integer
// arithmetic as the scalar code, so the same results.
// With t = x·f + 128 (below 2^16), Mul255's (t + t / 256) / 256 equals the
// high half of t · 257.
__m128i Mul255x8(__m128i x, __m128i f) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, f), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}
__m128i AlphaLanes(__m128i lanes) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF); }
__m128i Modulate4(__m128i a, __m128i b) {
    const __m128i z = _mm_setzero_si128();
    return _mm_packus_epi16(Mul255x8(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z)),
        Mul255x8(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z)));
}
__m128i BlendSrcAlpha4(__m128i s, __m128i d) {
    const __m128i z = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
    const __m128i sl = _mm_unpacklo_epi8(s, z), sh = _mm_unpackhi_epi8(s, z);
    const __m128i al = AlphaLanes(sl), ah = AlphaLanes(sh);
    const __m128i rl = _mm_add_epi16(Mul255x8(sl, al), Mul255x8(_mm_unpacklo_epi8(d, z), _mm_sub_epi16(k255, al)));
    const __m128i rh = _mm_add_epi16(Mul255x8(sh, ah), Mul255x8(_mm_unpackhi_epi8(d, z), _mm_sub_epi16(k255, ah)));
    return _mm_packus_epi16(rl, rh);
}
__m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i Splat4(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }
#endif

// --- texel fetch -----------------------------------------------------------

#if defined(__GNUC__)
#define KV_GPU_INLINE inline __attribute__((always_inline))
#else
#define KV_GPU_INLINE inline
#endif

enum class Addr { WrapPow2, Wrap, Mirror, Clamp, Border };

template<Addr A>
int32_t Address(int64_t i, int32_t size) {
    if constexpr (A == Addr::WrapPow2) {
        return int32_t(i & int64_t(size - 1));
    } else if constexpr (A == Addr::Wrap) {
        int64_t m = i % size;
        return int32_t(m < 0 ? m + size : m);
    } else if constexpr (A == Addr::Mirror) {
        const int64_t period = int64_t(size) * 2;
        int64_t m = i % period;
        if (m < 0) m += period;
        return int32_t(m < size ? m : period - 1 - m);
    } else if constexpr (A == Addr::Clamp) {
        return int32_t(i < 0 ? 0 : (i >= size ? size - 1 : i));
    } else {
        return (i < 0 || i >= size) ? -1 : int32_t(i);
    }
}

// Texel readers, one per stored form. A reader lives for one fetch call;
// Row(y) names texel row y (its start, for pixel formats) and At(row, x)
// gives the texel at column x of it as A8R8G8B8.
uint32_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

struct ReadArgb32 {
    explicit ReadArgb32(const TexSampler& sampler) : s(sampler) {}
    const TexSampler& s;
    const uint8_t* Row(int32_t y) const { return s.bits + size_t(y) * s.pitch; }
    uint32_t At(const uint8_t* row, int32_t x) const {
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v;
    }
    void Run(const uint8_t* row, int32_t x, int count, uint32_t* out) const {
        std::memcpy(out, row + size_t(x) * 4, size_t(count) * 4);
    }
};

template<uint32_t (*Expand)(uint32_t)>
struct Read16 {
    explicit Read16(const TexSampler& sampler) : s(sampler) {}
    const TexSampler& s;
    const uint8_t* Row(int32_t y) const { return s.bits + size_t(y) * s.pitch; }
    uint32_t At(const uint8_t* row, int32_t x) const { return Expand(Load16(row + size_t(x) * 2)); }
    // Texels x .. x + count − 1 of a row widened eight at a time where AVX2 runs.
    void Run(const uint8_t* row, int32_t x, int count, uint32_t* out) const {
        const uint8_t* from = row + size_t(x) * 2;
        if (s.simd == SimdLevel::Avx2 && WidenTexelsAvx2(s.format, from, count, out) == count) return;
        for (int i = 0; i < count; ++i) out[i] = Expand(Load16(from + size_t(i) * 2));
    }
};
template<class R>
inline constexpr bool kReads16 = false;
template<uint32_t (*Expand)(uint32_t)>
inline constexpr bool kReads16<Read16<Expand>> = true;

// Formats no game texture uses (R8G8B8, P8): decoded pixel by pixel.
struct ReadAnyPixel {
    explicit ReadAnyPixel(const TexSampler& sampler) : s(sampler) {}
    const TexSampler& s;
    const uint8_t* Row(int32_t y) const { return s.bits + size_t(y) * s.pitch; }
    uint32_t At(const uint8_t* row, int32_t x) const {
        return DecodePixel(s.format, row + size_t(x) * size_t(BytesPerPixel(s.format)));
    }
};

// Block formats: a texel comes from its decoded 4 × 4 block. Four blocks
// stay decoded, one for each parity of the block column and row, so the
// 2 × 2 texels of a bilinear sample never push each other out and a run
// along a row decodes each block once.
template<bool Dxt5>
struct ReadBlocks {
    explicit ReadBlocks(const TexSampler& sampler) : s(sampler) {}
    const TexSampler& s;
    struct Cached {
        const uint8_t* block = nullptr;
        uint32_t px[16];
    };
    mutable Cached cache[4];
    int32_t Row(int32_t y) const { return y; }
    // The decoded row of texels y of the block holding column x.
    const uint32_t* BlockRow(int32_t y, int32_t x) const {
        const uint8_t* block = s.bits + size_t(y >> 2) * s.pitch + size_t(x >> 2) * 16;
        Cached& c = cache[((x >> 2) & 1) | (((y >> 2) & 1) << 1)];
        if (c.block != block) {
            if constexpr (Dxt5)
                DecodeDxt5Block(block, c.px);
            else
                DecodeDxt3Block(block, c.px);
            c.block = block;
        }
        return c.px + (y & 3) * 4;
    }
    uint32_t At(int32_t y, int32_t x) const { return BlockRow(y, x)[x & 3]; }
    // Texels x .. x + count − 1 of row y: a block at a time.
    void Run(int32_t y, int32_t x, int count, uint32_t* out) const {
        while (count > 0) {
            const int take = std::min(count, 4 - (x & 3));
            const uint32_t* from = BlockRow(y, x) + (x & 3);
            std::copy(from, from + take, out);
            out += take, x += take, count -= take;
        }
    }
};

// Texels x .. x + count − 1 of one row, all inside the texture.
template<class R, class Row>
KV_GPU_INLINE void ReadRun(const R& read, Row row, int32_t x, int count, uint32_t* out) {
    if constexpr (requires { read.Run(row, x, count, out); }) {
        read.Run(row, x, count, out);
    } else {
        for (int i = 0; i < count; ++i) out[i] = read.At(row, x + i);
    }
}

template<Addr AU, Addr AV, class R>
KV_GPU_INLINE uint32_t Texel(const TexSampler& s, const R& read, int32_t x, int32_t y) {
    if constexpr (AU == Addr::Border || AV == Addr::Border)
        if (x < 0 || y < 0) return s.border;
    return read.At(read.Row(y), x);
}

constexpr int64_t kTexelOne = int64_t{1} << kUvBits, kTexelHalf = kTexelOne / 2;
// The most whole texels a pixel along a row for which a linear fetch reads
// the two rows' texels as one stretch each.
constexpr int kMaxRowStride = 4;

// Texel columns x .. x + count − 1 of row y (as Address gave it) with the
// addressing mode applied to each column, into out; one run where all lie
// inside. Returns where they are: out, or the texture's own row when its
// texels are stored as they are read.
template<Addr AU, Addr AV, class R>
const uint32_t* ReadRow(const TexSampler& s, const R& read, int32_t y, int64_t x, int count, uint32_t* out) {
    if constexpr (AV == Addr::Border) {
        if (y < 0) {
            std::fill(out, out + count, s.border);
            return out;
        }
    }
    const auto row = read.Row(y);
    if (x >= 0 && x + count <= s.width) {
        if constexpr (std::is_same_v<R, ReadArgb32>) // 32-bit rows are whole words
            return reinterpret_cast<const uint32_t*>(row) + x;
        else
            ReadRun(read, row, int32_t(x), count, out);
        return out;
    }
    // Every address mode leaves the columns inside the texture as they are:
    // only those beyond its edges (a texel or two where a sprite's filter
    // reaches past its border) go through the mode, the rest is one run.
    auto addressed = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int32_t c = Address<AU>(x + i, s.width);
            if constexpr (AU == Addr::Border)
                out[i] = c < 0 ? s.border : read.At(row, c);
            else
                out[i] = read.At(row, c);
        }
    };
    const int first = int(std::clamp<int64_t>(-x, 0, count));
    const int last = int(std::clamp<int64_t>(int64_t(s.width) - x, first, count));
    addressed(0, first);
    if (last > first) ReadRun(read, row, int32_t(x + first), last - first, out + first);
    addressed(last, count);
    return out;
}

// Asks for `count` (at least one) 32-bit pixels from `first` on, one
// request per 64-byte line, to be read (Write 0) or written (Write 1) soon.
template<int Write>
KV_GPU_INLINE void PrefetchPixels(const uint32_t* first, int64_t count) {
    for (int64_t k = 0; k < count; k += 16) __builtin_prefetch(first + k, Write);
    __builtin_prefetch(first + count - 1, Write);
}

// Asks for texels x .. x + count − 1 of the two rows from y on, where they
// lie inside the texture: a sprite drawn upright and filtered reads them in
// its next spans, and they arrive while this one is drawn. (Point-sampled
// rows gain nothing from it: measured.)
void PrefetchRows(const TexSampler& s, int64_t y, int64_t x, int count) {
    if (x < 0 || x + count > s.width) return;
    for (int64_t row = std::max<int64_t>(y, 0); row < std::min<int64_t>(y + 2, s.height); ++row)
        PrefetchPixels<0>(reinterpret_cast<const uint32_t*>(s.bits + size_t(row) * s.pitch) + x, count);
}

template<Addr AU, Addr AV, class R>
void FetchPoint(const TexSampler& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
    const R read(s);
    if (dv == 0) { // one texel row for the whole run (sprites drawn upright)
        const int32_t y = Address<AV>(v >> kUvBits, s.height);
        if (du == kTexelOne && s.simd != SimdLevel::Plain) { // a texel per pixel: consecutive texels
            const uint32_t* texels = ReadRow<AU, AV>(s, read, y, u >> kUvBits, n, out);
            if (texels != out) std::memcpy(out, texels, size_t(n) * 4);
            return;
        }
        if constexpr (AV == Addr::Border) {
            if (y < 0) {
                std::fill(out, out + n, s.border);
                return;
            }
        }
        const auto row = read.Row(y);
        for (int i = 0; i < n; ++i) {
            const int32_t x = Address<AU>(u >> kUvBits, s.width);
            if constexpr (AU == Addr::Border)
                out[i] = x < 0 ? s.border : read.At(row, x);
            else
                out[i] = read.At(row, x);
            u += du;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        out[i] = Texel<AU, AV>(s, read, Address<AU>(u >> kUvBits, s.width), Address<AV>(v >> kUvBits, s.height));
        u += du;
        v += dv;
    }
}

// Bilinear: the four texels around (u − ½, v − ½) weighted with 8-bit
// fractions, rounded to nearest.
struct Footprint {
    uint32_t t00, t10, t01, t11, fu, fv;
};


// The 8 bits of a texel coordinate's fraction that weight the filter.
uint32_t Fraction8(int64_t t) { return uint32_t(t >> (kUvBits - 8)) & 0xFF; }

template<Addr AU, Addr AV, class R>
KV_GPU_INLINE Footprint FootprintAt(const TexSampler& s, const R& read, int64_t u, int64_t v) {
    const int64_t su = u - kTexelHalf, sv = v - kTexelHalf;
    const int64_t iu = su >> kUvBits, iv = sv >> kUvBits;
    const int32_t x0 = Address<AU>(iu, s.width), x1 = Address<AU>(iu + 1, s.width);
    const int32_t y0 = Address<AV>(iv, s.height), y1 = Address<AV>(iv + 1, s.height);
    return Footprint{Texel<AU, AV>(s, read, x0, y0), Texel<AU, AV>(s, read, x1, y0), Texel<AU, AV>(s, read, x0, y1),
        Texel<AU, AV>(s, read, x1, y1), Fraction8(su), Fraction8(sv)};
}

// The samples i of a run t + dt·i (0 <= i < n) whose bilinear footprints
// lie inside a texture `size` texels wide along one axis, 0 <= t − ½ + dt·i
// < size − 1 texels: those with from <= i < to (empty when from == to).
// The samples lie on a line, so they are one piece of the run; a sprite
// filtered with its edges clamped has all but a pixel or two at either end
// inside.
struct RunPiece {
    int from = 0, to = 0;
};
// The samples i of a run t + dt·i (0 <= i < n) with lo <= t + dt·i < hi.
KV_GPU_INLINE RunPiece Within(int64_t t, int64_t dt, int64_t lo, int64_t hi, int64_t n) {
    const int64_t last = t + dt * (n - 1);
    if (std::min(t, last) >= lo && std::max(t, last) < hi) return RunPiece{0, int(n)}; // the first and last inside
    int64_t from = 0, to = n;
    if (dt > 0) {
        from = CeilDiv(lo - t, dt), to = CeilDiv(hi - t, dt);
    } else if (dt < 0) {
        from = FloorDiv(t - hi, -dt) + 1, to = FloorDiv(t - lo, -dt) + 1;
    } else if (t < lo || t >= hi) {
        return {};
    }
    from = std::clamp<int64_t>(from, 0, n);
    return RunPiece{int(from), int(std::clamp<int64_t>(to, from, n))};
}
KV_GPU_INLINE RunPiece InsideAlong(int64_t t, int64_t dt, int32_t size, int n) {
    if (size < 2) return {};
    return Within(t - kTexelHalf, dt, 0, int64_t(size - 1) * kTexelOne, n);
}
KV_GPU_INLINE RunPiece FootprintsInside(const TexSampler& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n) {
    const RunPiece across = InsideAlong(u, du, s.width, n), down = InsideAlong(v, dv, s.height, n);
    const int from = std::max(across.from, down.from);
    return RunPiece{from, std::max(from, std::min(across.to, down.to))};
}

template<Addr AU, Addr AV, class R>
void FetchLinear(const TexSampler& s, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
    const R read(s);
    if (s.simd != SimdLevel::Plain && ((du | dv) & (kTexelOne - 1)) == 0) {
        // Whole-texel steps keep every pixel at the same place within its
        // texel: one set of weights serves the run.
        const uint32_t fu = Fraction8(u - kTexelHalf), fv = Fraction8(v - kTexelHalf);
        if (fu == 0 && fv == 0) {
            // Pixels on texel centres: the filter gives each its texel alone.
            FetchPoint<AU, AV, R>(s, u, v, du, dv, n, out);
            return;
        }
        if (dv == 0 && du == kTexelOne) {
            // A texel per pixel along a row: two rows of consecutive texels.
            uint32_t top[kChunk + 1], bottom[kChunk + 1];
            const int64_t x = (u - kTexelHalf) >> kUvBits, y = (v - kTexelHalf) >> kUvBits;
            const uint32_t* upper = ReadRow<AU, AV>(s, read, Address<AV>(y, s.height), x, n + 1, top);
            const uint32_t* lower = upper; // with fv = 0 the lower row has no weight
            if (fv != 0) lower = ReadRow<AU, AV>(s, read, Address<AV>(y + 1, s.height), x, n + 1, bottom);
            if constexpr (std::is_same_v<R, ReadArgb32>) PrefetchRows(s, y + 2, x, n + 1);
            BilinearFixed(s.simd, FixedFootprints{upper, upper + 1, lower, lower + 1, fu, fv}, n, out);
            return;
        }
        if (dv == 0 && du > kTexelOne && du <= kMaxRowStride * kTexelOne) {
            // A few texels per pixel along a row (a sprite drawn at a whole
            // fraction of its size): the texels the run reads are one
            // stretch of each of two rows, read (and widened) once, each
            // pixel's pair a stride apart there.
            const int stride = int(du >> kUvBits);
            const int reach = stride * (n - 1) + 2; // at most stride · n, as stride >= 2
            uint32_t top[kMaxRowStride * kChunk], bottom[kMaxRowStride * kChunk];
            const int64_t x = (u - kTexelHalf) >> kUvBits, y = (v - kTexelHalf) >> kUvBits;
            const uint32_t* upper = ReadRow<AU, AV>(s, read, Address<AV>(y, s.height), x, reach, top);
            const uint32_t* lower = upper; // with fv = 0 the lower row has no weight
            if (fv != 0) lower = ReadRow<AU, AV>(s, read, Address<AV>(y + 1, s.height), x, reach, bottom);
            uint32_t t00[kChunk], t10[kChunk], t01[kChunk], t11[kChunk];
            int split = 0;
            if (stride == 2 && s.simd == SimdLevel::Avx2) {
                split = SplitPairsAvx2(upper, n, t00, t10);
                (void)SplitPairsAvx2(lower, n, t01, t11); // as many as the upper row's
            }
            for (int i = split; i < n; ++i) {
                const int c = stride * i;
                t00[i] = upper[c], t10[i] = upper[c + 1], t01[i] = lower[c], t11[i] = lower[c + 1];
            }
            BilinearFixed(s.simd, FixedFootprints{t00, t10, t01, t11, fu, fv}, n, out);
            return;
        }
    }
    uint32_t t00[kChunk], t10[kChunk], t01[kChunk], t11[kChunk], fu[kChunk], fv[kChunk];
    // The footprints of samples from..to − 1 through the address modes, and
    // filtered.
    auto addressed = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const Footprint f = FootprintAt<AU, AV>(s, read, u + du * i, v + dv * i);
            t00[i] = f.t00, t10[i] = f.t10, t01[i] = f.t01, t11[i] = f.t11, fu[i] = f.fu, fv[i] = f.fv;
        }
        BilinearVarying(s.simd, Footprints{t00 + from, t10 + from, t01 + from, t11 + from, fu + from, fv + from},
            to - from, out + from);
    };
    const RunPiece inside = s.simd == SimdLevel::Plain ? RunPiece{} : FootprintsInside(s, u, v, du, dv, n);
    if (inside.from == inside.to) {
        addressed(0, n);
        return;
    }
    // The samples whose footprints lie inside need no address mode; those
    // before and after them (the edges of a clamped sprite) do.
    if (inside.from > 0) addressed(0, inside.from);
    const int64_t ui = u + du * inside.from, vi = v + dv * inside.from;
    const int count = inside.to - inside.from;
    uint32_t* const middle = out + inside.from;
    int done = 0;
    if constexpr (std::is_same_v<R, ReadArgb32> || kReads16<R>) {
        constexpr size_t kBytes = std::is_same_v<R, ReadArgb32> ? 4 : 2;
        const size_t pitch = s.pitch / kBytes;
        if (s.simd == SimdLevel::Avx2 && s.pitch % kBytes == 0 && size_t(s.height) * pitch < (size_t{1} << 31)) {
            if constexpr (kBytes == 4)
                done =
                    BilinearStepsAvx2(reinterpret_cast<const uint32_t*>(s.bits), pitch, ui, vi, du, dv, count, middle);
            else
                done = BilinearSteps16Avx2(s.format, s.bits, pitch, ui, vi, du, dv, count, middle);
        }
    }
    if (done < count) {
        for (int i = done; i < count; ++i) {
            const int64_t su = ui + du * i - kTexelHalf, sv = vi + dv * i - kTexelHalf;
            const int32_t x = int32_t(su >> kUvBits), y = int32_t(sv >> kUvBits);
            const auto upper = read.Row(y), lower = read.Row(y + 1);
            t00[i] = read.At(upper, x), t10[i] = read.At(upper, x + 1);
            t01[i] = read.At(lower, x), t11[i] = read.At(lower, x + 1);
            fu[i] = Fraction8(su), fv[i] = Fraction8(sv);
        }
        BilinearVarying(s.simd, Footprints{t00 + done, t10 + done, t01 + done, t11 + done, fu + done, fv + done},
            count - done, middle + done);
    }
    if (inside.to < n) addressed(inside.to, n);
}

template<bool Linear, class R, Addr AU>
FetchFn PickFetchV(Addr av) {
    switch (av) {
    case Addr::WrapPow2: return Linear ? &FetchLinear<AU, Addr::WrapPow2, R> : &FetchPoint<AU, Addr::WrapPow2, R>;
    case Addr::Wrap: return Linear ? &FetchLinear<AU, Addr::Wrap, R> : &FetchPoint<AU, Addr::Wrap, R>;
    case Addr::Mirror: return Linear ? &FetchLinear<AU, Addr::Mirror, R> : &FetchPoint<AU, Addr::Mirror, R>;
    case Addr::Clamp: return Linear ? &FetchLinear<AU, Addr::Clamp, R> : &FetchPoint<AU, Addr::Clamp, R>;
    case Addr::Border: return Linear ? &FetchLinear<AU, Addr::Border, R> : &FetchPoint<AU, Addr::Border, R>;
    }
    return nullptr;
}

template<bool Linear, class R>
FetchFn PickFetch(Addr au, Addr av) {
    switch (au) {
    case Addr::WrapPow2: return PickFetchV<Linear, R, Addr::WrapPow2>(av);
    case Addr::Wrap: return PickFetchV<Linear, R, Addr::Wrap>(av);
    case Addr::Mirror: return PickFetchV<Linear, R, Addr::Mirror>(av);
    case Addr::Clamp: return PickFetchV<Linear, R, Addr::Clamp>(av);
    case Addr::Border: return PickFetchV<Linear, R, Addr::Border>(av);
    }
    return nullptr;
}

template<bool Linear>
FetchFn PickFetchFormat(Format format, Addr au, Addr av) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: return PickFetch<Linear, ReadArgb32>(au, av);
    case Format::A4R4G4B4: return PickFetch<Linear, Read16<&ExpandA4R4G4B4>>(au, av);
    case Format::A1R5G5B5: return PickFetch<Linear, Read16<&ExpandA1R5G5B5>>(au, av);
    case Format::X1R5G5B5: return PickFetch<Linear, Read16<&ExpandX1R5G5B5>>(au, av);
    case Format::R5G6B5: return PickFetch<Linear, Read16<&ExpandR5G6B5>>(au, av);
    case Format::DXT3: return PickFetch<Linear, ReadBlocks<false>>(au, av);
    case Format::DXT5: return PickFetch<Linear, ReadBlocks<true>>(au, av);
    default: return PickFetch<Linear, ReadAnyPixel>(au, av);
    }
}

Addr ToAddr(uint32_t mode, int32_t size) {
    switch (mode) {
    case kTaddressMirror: return Addr::Mirror;
    case kTaddressClamp: return Addr::Clamp;
    case kTaddressBorder: return Addr::Border;
    case 5: return Addr::Clamp; // mirror once: the middle copy is what 2D drawing sees
    default: return (size & (size - 1)) == 0 ? Addr::WrapPow2 : Addr::Wrap;
    }
}

bool FiltersLinearly(uint32_t filter) { return filter != kTexfNone && filter != kTexfPoint; }

FetchFn FetchFor(uint32_t filter, Format format, Addr au, Addr av) {
    return FiltersLinearly(filter) ? PickFetchFormat<true>(format, au, av) : PickFetchFormat<false>(format, au, av);
}

// --- stage-0 combine -------------------------------------------------------

enum class Combine { Diffuse, Texture, Modulate, ModulateColourTextureAlpha, Generic };

void InterpolateColour(SimdLevel level, const SpanAttrs& a, int n, uint32_t* out) {
    int64_t c[4] = {a.c[0], a.c[1], a.c[2], a.c[3]};
    int i = 0;
#if KV_GPU_SSE2
    // Four pixels at a time in 32-bit lanes, where no channel's value
    // leaves them over the run; saturating packs clamp to 0..255 as the
    // loop below does.
    if (level != SimdLevel::Plain && ColoursFitLanes(a)) {
        auto lanes = [](const int64_t* v, int64_t times, const int64_t* step) {
            return _mm_setr_epi32(int32_t(v[0] + times * step[0]), int32_t(v[1] + times * step[1]),
                int32_t(v[2] + times * step[2]), int32_t(v[3] + times * step[3]));
        };
        __m128i c0 = lanes(c, 0, a.dc), c1 = lanes(c, 1, a.dc), c2 = lanes(c, 2, a.dc), c3 = lanes(c, 3, a.dc);
        const int64_t zero[4] = {};
        const __m128i step4 = lanes(zero, 4, a.dc);
        for (; i + 4 <= n; i += 4) {
            const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(c0, kColourBits), _mm_srai_epi32(c1, kColourBits));
            const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(c2, kColourBits), _mm_srai_epi32(c3, kColourBits));
            Store4(out + i, _mm_packus_epi16(lo, hi));
            c0 = _mm_add_epi32(c0, step4), c1 = _mm_add_epi32(c1, step4);
            c2 = _mm_add_epi32(c2, step4), c3 = _mm_add_epi32(c3, step4);
        }
        for (int k = 0; k < 4; ++k) c[k] += a.dc[k] * i;
    }
#else
    (void)level;
#endif
    for (; i < n; ++i) {
        uint32_t r = 0;
        for (int k = 0; k < 4; ++k) {
            const int64_t v = std::clamp<int64_t>(c[k] >> kColourBits, 0, 255);
            r |= uint32_t(v) << (8 * k);
            c[k] += a.dc[k];
        }
        out[i] = r;
    }
}

uint32_t ModulatePixel(uint32_t x, uint32_t y) {
    uint32_t r = 0;
    for (int k = 0; k < 4; ++k) r |= Mul255(Channel(x, k), Channel(y, k)) << (8 * k);
    return r;
}

const uint32_t* ResolveArg(
    const Pipeline& p, uint32_t arg, const uint32_t* tex, const uint32_t* diff, int n, uint32_t* scratch) {
    const uint32_t* base = nullptr;
    uint32_t constant = 0;
    switch (arg & 0xF) {
    case kTaDiffuse:
    case kTaCurrent: base = diff; break; // stage 0: the current colour is the diffuse colour
    case kTaTexture: base = tex; break;
    case kTaTFactor: constant = p.textureFactor; break;
    case kTaConstant: constant = p.stageConstant; break;
    default: constant = 0; break; // specular and temp are black
    }
    if (!base) {
        std::fill(scratch, scratch + n, constant);
        base = scratch;
    }
    if (arg & (kTaComplement | kTaAlphaReplicate)) {
        for (int i = 0; i < n; ++i) {
            uint32_t v = base[i];
            if (arg & kTaAlphaReplicate) v = Splat(v >> 24);
            if (arg & kTaComplement) v = ~v;
            scratch[i] = v;
        }
        base = scratch;
    }
    return base;
}

template<uint32_t Op>
uint32_t OpChannel(uint32_t a, uint32_t b, uint32_t diffAlpha, uint32_t texAlpha) {
    if constexpr (Op == kTopSelectArg1)
        return a;
    else if constexpr (Op == kTopSelectArg2)
        return b;
    else if constexpr (Op == kTopModulate)
        return Mul255(a, b);
    else if constexpr (Op == kTopModulate2x)
        return std::min<uint32_t>(255, 2 * Mul255(a, b));
    else if constexpr (Op == kTopModulate4x)
        return std::min<uint32_t>(255, 4 * Mul255(a, b));
    else if constexpr (Op == kTopAdd)
        return std::min<uint32_t>(255, a + b);
    else if constexpr (Op == kTopAddSigned)
        return uint32_t(std::clamp<int32_t>(int32_t(a + b) - 128, 0, 255));
    else if constexpr (Op == kTopSubtract)
        return a > b ? a - b : 0;
    else if constexpr (Op == kTopBlendDiffuseAlpha)
        return std::min<uint32_t>(255, Mul255(a, diffAlpha) + Mul255(b, 255 - diffAlpha));
    else if constexpr (Op == kTopBlendTextureAlpha)
        return std::min<uint32_t>(255, Mul255(a, texAlpha) + Mul255(b, 255 - texAlpha));
    else
        return 0;
}

template<uint32_t Op>
void ApplyOp(const uint32_t* a1, const uint32_t* a2, const uint32_t* diff, const uint32_t* tex, int n, uint32_t* out) {
    if constexpr (Op == kTopDisable) {
        std::copy(diff, diff + n, out);
    } else {
        for (int i = 0; i < n; ++i) {
            const uint32_t da = diff[i] >> 24, ta = tex ? tex[i] >> 24 : 255;
            uint32_t r = 0;
            for (int k = 0; k < 4; ++k) r |= OpChannel<Op>(Channel(a1[i], k), Channel(a2[i], k), da, ta) << (8 * k);
            out[i] = r;
        }
    }
}

ArgOpFn OpFor(uint32_t op) {
    switch (op) {
    case kTopSelectArg1: return &ApplyOp<kTopSelectArg1>;
    case kTopSelectArg2: return &ApplyOp<kTopSelectArg2>;
    case kTopModulate: return &ApplyOp<kTopModulate>;
    case kTopModulate2x: return &ApplyOp<kTopModulate2x>;
    case kTopModulate4x: return &ApplyOp<kTopModulate4x>;
    case kTopAdd: return &ApplyOp<kTopAdd>;
    case kTopAddSigned: return &ApplyOp<kTopAddSigned>;
    case kTopSubtract: return &ApplyOp<kTopSubtract>;
    case kTopBlendDiffuseAlpha: return &ApplyOp<kTopBlendDiffuseAlpha>;
    case kTopBlendTextureAlpha: return &ApplyOp<kTopBlendTextureAlpha>;
    default: return &ApplyOp<kTopDisable>; // other operations pass the current colour through
    }
}

template<Combine K, bool Gouraud>
const uint32_t* Shade(const Pipeline& p, const uint32_t* tex, const SpanAttrs& a, uint32_t flat, int n, uint32_t* out) {
    if constexpr (K == Combine::Modulate || K == Combine::ModulateColourTextureAlpha ||
        (Gouraud && K == Combine::Diffuse)) {
        // The colours formed and combined in one pass where AVX2 runs.
        constexpr TexelUse use = K == Combine::Diffuse ? TexelUse::None
            : K == Combine::Modulate                   ? TexelUse::Modulate
                                                       : TexelUse::ModulateColour;
        if (p.simd == SimdLevel::Avx2 &&
            (Gouraud ? GouraudAvx2(a, tex, use, n, out) : FlatAvx2(flat, tex, use, n, out)) == n)
            return out;
    }
    uint32_t diff[kChunk];
    if constexpr (Gouraud)
        InterpolateColour(p.simd, a, n, diff);
    else if constexpr (K == Combine::Generic)
        std::fill(diff, diff + n, flat);
    auto D = [&](int i) {
        if constexpr (Gouraud)
            return diff[i];
        else
            return flat;
    };
    if constexpr (K == Combine::Diffuse) {
        for (int i = 0; i < n; ++i) out[i] = D(i);
    } else if constexpr (K == Combine::Texture) {
        return tex;
    } else if constexpr (K == Combine::Modulate || K == Combine::ModulateColourTextureAlpha) {
        constexpr bool texAlpha = K == Combine::ModulateColourTextureAlpha;
        int i = 0;
#if KV_GPU_SSE2
        const __m128i rgb = Splat4(0x00FFFFFFu), alpha = Splat4(0xFF000000u), flat4 = Splat4(flat);
        for (; p.simd != SimdLevel::Plain && i + 4 <= n; i += 4) {
            const __m128i t = Load4(tex + i);
            __m128i m;
            if constexpr (Gouraud)
                m = Modulate4(t, Load4(diff + i));
            else
                m = Modulate4(t, flat4);
            if constexpr (texAlpha) m = _mm_or_si128(_mm_and_si128(m, rgb), _mm_and_si128(t, alpha));
            Store4(out + i, m);
        }
#endif
        for (; i < n; ++i) {
            const uint32_t m = ModulatePixel(tex[i], D(i));
            out[i] = texAlpha ? (m & 0x00FFFFFFu) | (tex[i] & 0xFF000000u) : m;
        }
    } else {
        uint32_t s1[kChunk], s2[kChunk], s3[kChunk], s4[kChunk], colour[kChunk];
        const uint32_t* c1 = ResolveArg(p, p.colourArg1, tex, diff, n, s1);
        const uint32_t* c2 = ResolveArg(p, p.colourArg2, tex, diff, n, s2);
        p.colourOp(c1, c2, diff, tex, n, colour);
        const uint32_t* x1 = ResolveArg(p, p.alphaArg1, tex, diff, n, s3);
        const uint32_t* x2 = ResolveArg(p, p.alphaArg2, tex, diff, n, s4);
        p.alphaOp(x1, x2, diff, tex, n, out);
        for (int i = 0; i < n; ++i) out[i] = (colour[i] & 0x00FFFFFFu) | (out[i] & 0xFF000000u);
    }
    return out;
}

template<Combine K>
void PickShade(Pipeline& p) {
    p.shadeFlat = &Shade<K, false>;
    p.shadeGouraud = &Shade<K, true>;
    constexpr bool modulates = K == Combine::Modulate || K == Combine::ModulateColourTextureAlpha;
    p.shadeFlatWhite = modulates ? &Shade<Combine::Texture, false> : p.shadeFlat;
}

// --- alpha test, blend, write ------------------------------------------------

enum class BlendKind { Replace, Alpha, Additive, Generic };

template<BlendKind B, bool AlphaTest>
void Output(const Pipeline& p, const uint32_t* src, uint32_t* dst, int n) {
    const uint32_t wm = p.writeMask, keep = ~p.writeMask, orMask = p.orMask;
    uint32_t blended[kChunk];
    if constexpr (B == BlendKind::Generic) {
        uint32_t sf[kChunk], df[kChunk];
        p.srcFactor(src, dst, p.blendFactor, n, sf);
        p.dstFactor(src, dst, p.blendFactor, n, df);
        p.blendOp(src, sf, dst, df, n, blended);
    }
    int i = 0;
    if constexpr (B == BlendKind::Replace && !AlphaTest) {
        // Every channel written: the target's pixels are not read.
        if (keep == 0) {
            if (p.simd == SimdLevel::Avx2 && CopyOrAvx2(src, dst, n, orMask) == n) return;
#if KV_GPU_SSE2
            const __m128i or4 = Splat4(orMask);
            for (; p.simd != SimdLevel::Plain && i + 4 <= n; i += 4) Store4(dst + i, _mm_or_si128(Load4(src + i), or4));
#endif
            for (; i < n; ++i) dst[i] = src[i] | orMask;
            return;
        }
    }
#if KV_GPU_SSE2
    if constexpr (!AlphaTest && B == BlendKind::Alpha)
        if (p.simd == SimdLevel::Avx2) i = BlendSrcAlphaAvx2(src, dst, n, wm, orMask);
    if (!AlphaTest && B != BlendKind::Generic && p.simd != SimdLevel::Plain) {
        const __m128i wm4 = Splat4(wm), keep4 = Splat4(keep), or4 = Splat4(orMask);
        for (; i + 4 <= n; i += 4) {
            const __m128i s = Load4(src + i), d = Load4(dst + i);
            __m128i r;
            if constexpr (B == BlendKind::Replace)
                r = s;
            else if constexpr (B == BlendKind::Alpha)
                r = BlendSrcAlpha4(s, d);
            else
                r = _mm_adds_epu8(s, d);
            Store4(dst + i, _mm_or_si128(_mm_or_si128(_mm_and_si128(r, wm4), _mm_and_si128(d, keep4)), or4));
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t s = src[i];
        if constexpr (AlphaTest)
            if (!p.alphaPass[s >> 24]) continue;
        const uint32_t d = dst[i];
        uint32_t r;
        if constexpr (B == BlendKind::Replace) {
            r = s;
        } else if constexpr (B == BlendKind::Alpha) {
            // round(s·a/255) + round(d·(255 − a)/255) never passes 255, so no lane overflows.
            const uint32_t a = s >> 24;
            r = ScaleArgb(s, a) + ScaleArgb(d, 255 - a);
        } else if constexpr (B == BlendKind::Additive) {
            r = AddSaturate(s, d);
        } else {
            r = blended[i];
        }
        dst[i] = (r & wm) | (d & keep) | orMask;
    }
}

template<uint32_t F>
void Factor(const uint32_t* src, const uint32_t* dst, uint32_t constant, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i];
        uint32_t f;
        if constexpr (F == kBlendZero)
            f = 0;
        else if constexpr (F == kBlendOne)
            f = 0xFFFFFFFFu;
        else if constexpr (F == kBlendSrcColor)
            f = s;
        else if constexpr (F == kBlendInvSrcColor)
            f = ~s;
        else if constexpr (F == kBlendSrcAlpha)
            f = Splat(s >> 24);
        else if constexpr (F == kBlendInvSrcAlpha)
            f = Splat(255 - (s >> 24));
        else if constexpr (F == kBlendDestAlpha)
            f = Splat(d >> 24);
        else if constexpr (F == kBlendInvDestAlpha)
            f = Splat(255 - (d >> 24));
        else if constexpr (F == kBlendDestColor)
            f = d;
        else if constexpr (F == kBlendInvDestColor)
            f = ~d;
        else if constexpr (F == kBlendSrcAlphaSat)
            f = Splat(std::min(s >> 24, 255 - (d >> 24))) | 0xFF000000u;
        else if constexpr (F == kBlendBlendFactor)
            f = constant;
        else
            f = ~constant;
        out[i] = f;
    }
}

FactorFn FactorFor(uint32_t blend, uint32_t fallback) {
    switch (blend) {
    case kBlendZero: return &Factor<kBlendZero>;
    case kBlendOne: return &Factor<kBlendOne>;
    case kBlendSrcColor: return &Factor<kBlendSrcColor>;
    case kBlendInvSrcColor: return &Factor<kBlendInvSrcColor>;
    case kBlendSrcAlpha: return &Factor<kBlendSrcAlpha>;
    case kBlendInvSrcAlpha: return &Factor<kBlendInvSrcAlpha>;
    case kBlendDestAlpha: return &Factor<kBlendDestAlpha>;
    case kBlendInvDestAlpha: return &Factor<kBlendInvDestAlpha>;
    case kBlendDestColor: return &Factor<kBlendDestColor>;
    case kBlendInvDestColor: return &Factor<kBlendInvDestColor>;
    case kBlendSrcAlphaSat: return &Factor<kBlendSrcAlphaSat>;
    case kBlendBlendFactor: return &Factor<kBlendBlendFactor>;
    case kBlendInvBlendFactor: return &Factor<kBlendInvBlendFactor>;
    default: return FactorFor(fallback, kBlendOne);
    }
}

template<uint32_t Op>
void BlendWith(const uint32_t* src, const uint32_t* sf, const uint32_t* dst, const uint32_t* df, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i) {
        uint32_t r = 0;
        for (int k = 0; k < 4; ++k) {
            const uint32_t s = Channel(src[i], k), d = Channel(dst[i], k);
            const uint32_t st = Mul255(s, Channel(sf[i], k)), dt = Mul255(d, Channel(df[i], k));
            uint32_t v;
            if constexpr (Op == kBlendOpSubtract)
                v = st > dt ? st - dt : 0;
            else if constexpr (Op == kBlendOpRevSubtract)
                v = dt > st ? dt - st : 0;
            else if constexpr (Op == kBlendOpMin)
                v = std::min(s, d); // the factors do not apply
            else if constexpr (Op == kBlendOpMax)
                v = std::max(s, d);
            else
                v = std::min<uint32_t>(255, st + dt);
            r |= v << (8 * k);
        }
        out[i] = r;
    }
}

BlendOpFn BlendOpFor(uint32_t op) {
    switch (op) {
    case kBlendOpSubtract: return &BlendWith<kBlendOpSubtract>;
    case kBlendOpRevSubtract: return &BlendWith<kBlendOpRevSubtract>;
    case kBlendOpMin: return &BlendWith<kBlendOpMin>;
    case kBlendOpMax: return &BlendWith<kBlendOpMax>;
    default: return &BlendWith<kBlendOpAdd>;
    }
}

template<BlendKind B>
OutputFn PickOutput(bool alphaTest) {
    return alphaTest ? &Output<B, true> : &Output<B, false>;
}

bool AlphaCompare(uint32_t func, uint32_t a, uint32_t ref) {
    switch (func) {
    case kCmpNever: return false;
    case kCmpLess: return a < ref;
    case kCmpEqual: return a == ref;
    case kCmpLessEqual: return a <= ref;
    case kCmpGreater: return a > ref;
    case kCmpNotEqual: return a != ref;
    case kCmpGreaterEqual: return a >= ref;
    default: return true;
    }
}

bool IsDiffuseArg(uint32_t arg) { return arg == kTaDiffuse || arg == kTaCurrent; }

// --- spans -------------------------------------------------------------------

// Asks for target pixels x .. x + count − 1 of a row the next span writes:
// blending reads them, and they arrive while this span is drawn.
KV_GPU_INLINE void PrefetchTargetRow(const uint32_t* row, int64_t x, int64_t count) {
    PrefetchPixels<1>(row + x, count);
}

// One run of at most kChunk pixels through fetch, shade and output.
KV_GPU_INLINE void RunChunk(
    const Pipeline& p, FetchFn fetch, ShadeFn shade, uint32_t* dst, int m, const SpanAttrs& a, uint32_t flat) {
    uint32_t tex[kChunk], src[kChunk];
    if (fetch)
        fetch(p.sampler, a.u, a.v, a.du, a.dv, m, tex);
    else if (p.needsTexture)
        std::fill(tex, tex + m, p.unboundTexel);
    p.output(p, shade(p, tex, a, flat, m, src), dst, m);
}

// Whether the sample at (u, v) reads only texels of alpha 0, by the
// texture's alphaRows: the texel under it (point) or the four around
// (u − ½, v − ½) (linear), through the address modes where they clamp; a
// sample reaching outside the texture otherwise counts as reading others.
KV_GPU_INLINE bool ReadsClearTexels(const Pipeline& p, bool linear, int64_t u, int64_t v) {
    const TexSampler& s = p.sampler;
    const int64_t half = linear ? kTexelHalf : 0;
    int64_t x0 = (u - half) >> kUvBits, y0 = (v - half) >> kUvBits;
    int64_t x1 = x0 + (linear ? 1 : 0), y1 = y0 + (linear ? 1 : 0);
    if (p.clampU)
        x0 = std::clamp<int64_t>(x0, 0, s.width - 1), x1 = std::clamp<int64_t>(x1, 0, s.width - 1);
    else if (x0 < 0 || x1 >= s.width)
        return false;
    if (p.clampV)
        y0 = std::clamp<int64_t>(y0, 0, s.height - 1), y1 = std::clamp<int64_t>(y1, 0, s.height - 1);
    else if (y0 < 0 || y1 >= s.height)
        return false;
    const int32_t* r0 = s.alphaRows + 2 * y0;
    const int32_t* r1 = s.alphaRows + 2 * y1;
    return (x1 < r0[0] || x0 > r0[1]) && (x1 < r1[0] || x0 > r1[1]);
}

// Along one axis, the samples of a span (t + dt·i, 0 <= i < n) whose first
// texel index, floor((t + dt·i − half) / texel), may reach a texel of the
// texture's alpha box [first, last] (`size` texels): index first − extra ..
// last (extra 1 for the linear filter's second texel), unbounded on a side
// where clamping holds the indices past it to the box's edge. Where the
// address mode does not clamp, every sample must lie inside the texture
// (none is left out otherwise).
KV_GPU_INLINE RunPiece MayReachBox(
    bool clamp, int64_t t, int64_t dt, int64_t half, int32_t first, int32_t last, int32_t size, int64_t n) {
    constexpr int64_t kFar = int64_t{1} << 60;
    const int64_t extra = half ? 1 : 0;
    const int64_t start = t - half;
    if (!clamp) {
        const RunPiece inside = Within(start, dt, 0, (int64_t(size) - extra) * kTexelOne, n);
        if (inside.from != 0 || inside.to != n) return RunPiece{0, int(n)};
    }
    const int64_t lo = clamp && first == 0 ? -kFar : (int64_t(first) - extra) * kTexelOne;
    const int64_t hi = clamp && last == size - 1 ? kFar : (int64_t(last) + 1) * kTexelOne;
    return Within(start, dt, lo, hi, n);
}

// How many of the first n samples (u + du·i, v + dv·i) read only texels of
// alpha 0, as ReadsClearTexels finds them one by one, found a stretch at a
// time: while the texel rows under the samples stay, the samples whose
// columns cannot reach those rows' texels with alpha are a piece of the
// run, found at once.
int64_t ClearRun(const Pipeline& p, bool linear, int64_t u, int64_t v, int64_t du, int64_t dv, int64_t n) {
    const TexSampler& s = p.sampler;
    const int64_t half = linear ? kTexelHalf : 0, extra = linear ? 1 : 0;
    int64_t i = 0;
    while (i < n) {
        // Most runs end at their first sample: no stretch is worked out.
        if (!ReadsClearTexels(p, linear, u + du * i, v + dv * i)) return i;
        const int64_t su = u + du * i, sv = v + dv * i - half, row = sv >> kUvBits;
        int64_t y0 = row, y1 = row + extra;
        if (p.clampV)
            y0 = std::clamp<int64_t>(y0, 0, s.height - 1), y1 = std::clamp<int64_t>(y1, 0, s.height - 1);
        else if (y0 < 0 || y1 >= s.height)
            return i;
        // The samples left before the texel row index changes.
        int64_t rowSteps = n - i;
        if (dv > 0)
            rowSteps = std::min(rowSteps, CeilDiv((row + 1) * kTexelOne - sv, dv));
        else if (dv < 0)
            rowSteps = std::min(rowSteps, FloorDiv(sv - row * kTexelOne, -dv) + 1);
        // The columns holding texels with alpha in either row, as one range.
        const int32_t* r0 = s.alphaRows + 2 * y0;
        const int32_t* r1 = s.alphaRows + 2 * y1;
        const bool none0 = r0[1] < r0[0], none1 = r1[1] < r1[0];
        int64_t jump = rowSteps;
        if (!none0 || !none1) {
            const int32_t first = none0 ? r1[0] : none1 ? r0[0] : std::min(r0[0], r1[0]);
            const int32_t last = none0 ? r1[1] : none1 ? r0[1] : std::max(r0[1], r1[1]);
            const RunPiece reach = MayReachBox(p.clampU, su, du, half, first, last, s.width, rowSteps);
            if (reach.from > 0)
                jump = reach.from;
            else if (reach.to > 0)
                jump = 1;
        }
        i += jump;
    }
    return n;
}

// Steps a span's attributes n pixels along.
KV_GPU_INLINE void Advance(SpanAttrs& a, int64_t n) {
    a.u += a.du * n;
    a.v += a.dv * n;
    for (int k = 0; k < 4; ++k) a.c[k] += a.dc[k] * n;
}

void RunSpan(const Pipeline& p, FetchFn fetch, ShadeFn shade, uint32_t* row, int64_t x, int64_t count,
    const SpanAttrs& first, uint32_t flat) {
    SpanAttrs a = first;
    if (p.clearTexels != ClearTexels::Shaded && fetch && count > 0) {
        // The pixels at either end that read only clear texels write what
        // the pipeline gives a shaded alpha of 0 (ClearTexels); the rest
        // keep the attributes stepped from the span's start.
        const bool linear = fetch == p.fetchMag ? p.magLinear : p.minLinear;
        int64_t lead = 0, end = count;
        // First the samples outside the box of the texels with alpha, a
        // piece of the span along each axis (steps of 256 texels a pixel or
        // more are left to the loops below), then sample by sample.
        constexpr int64_t kStepLimit = int64_t{1} << 32;
        const TexSampler& s = p.sampler;
        const int32_t* box = s.alphaRows + 2 * size_t(s.height);
        const bool clearEnd = ReadsClearTexels(p, linear, a.u, a.v) ||
            ReadsClearTexels(p, linear, a.u + a.du * (count - 1), a.v + a.dv * (count - 1));
        if (box[1] < box[0]) {
            lead = count;
        } else if (clearEnd && a.du > -kStepLimit && a.du < kStepLimit && a.dv > -kStepLimit && a.dv < kStepLimit) {
            const int64_t half = linear ? kTexelHalf : 0;
            const RunPiece across = MayReachBox(p.clampU, a.u, a.du, half, box[0], box[1], s.width, count);
            const RunPiece down = MayReachBox(p.clampV, a.v, a.dv, half, box[2], box[3], s.height, count);
            lead = std::max(across.from, down.from);
            end = std::max<int64_t>(lead, std::min(across.to, down.to));
            lead += ClearRun(p, linear, a.u + a.du * lead, a.v + a.dv * lead, a.du, a.dv, end - lead);
            if (lead < end)
                end -= ClearRun(p, linear, a.u + a.du * (end - 1), a.v + a.dv * (end - 1), -a.du, -a.dv, end - lead);
        }
        while (lead < end && ReadsClearTexels(p, linear, a.u + a.du * lead, a.v + a.dv * lead)) ++lead;
        while (end > lead && ReadsClearTexels(p, linear, a.u + a.du * (end - 1), a.v + a.dv * (end - 1))) --end;
        if (p.clearTexels == ClearTexels::OrMask) {
            for (int64_t i = 0; i < lead; ++i) row[x + i] |= p.orMask;
            for (int64_t i = end; i < count; ++i) row[x + i] |= p.orMask;
        }
        Advance(a, lead);
        x += lead;
        count = end - lead;
    }
    // The spans of small primitives are one chunk: no attribute stepping.
    if (count <= kChunk) {
        if (count > 0) RunChunk(p, fetch, shade, row + x, int(count), a, flat);
        return;
    }
    while (count > 0) {
        const int m = int(std::min<int64_t>(count, kChunk));
        RunChunk(p, fetch, shade, row + x, m, a, flat);
        Advance(a, m);
        x += m;
        count -= m;
    }
}

// An attribute as a plane anchored at a point (in 1/256 pixel): value at the
// anchor, slopes per pixel with 16 extra fractional bits, and the rounded
// step per pixel used along a span. Not initialised: a primitive sets the
// planes it interpolates and reads no others.
struct Plane {
    int64_t base;
    i128 gx, gy;
    int64_t step;
};
constexpr int kSlopeBits = 16;
constexpr int64_t kAttrLimit = int64_t{1} << 52;

// The plane's value at pixel (x, y), before it is limited to kAttrLimit.
i128 EvaluateWide(const Plane& pl, int64_t ax, int64_t ay, int64_t x, int64_t y) {
    const i128 off = (pl.gx * i128(x * kSub - ax) + pl.gy * i128(y * kSub - ay)) >> (kSubBits + kSlopeBits);
    return i128(pl.base) + off;
}
int64_t Evaluate(const Plane& pl, int64_t ax, int64_t ay, int64_t x, int64_t y) {
    // Where the products and their sum fit 64 bits (slopes of everyday
    // triangles), the same floor comes from 64-bit arithmetic.
    const int64_t gx = int64_t(pl.gx), gy = int64_t(pl.gy);
    int64_t px = 0, py = 0, sum = 0;
    if (i128(gx) == pl.gx && i128(gy) == pl.gy && !__builtin_mul_overflow(gx, x * kSub - ax, &px) &&
        !__builtin_mul_overflow(gy, y * kSub - ay, &py) && !__builtin_add_overflow(px, py, &sum))
        return std::clamp(pl.base + (sum >> (kSubBits + kSlopeBits)), -kAttrLimit, kAttrLimit);
    return Clamp128(EvaluateWide(pl, ax, ay, x, y), kAttrLimit);
}

// A plane's slope n / area2 in 1/256 pixel with kSlopeBits more fractional
// bits, rounded: floor((n · 2^(8 + kSlopeBits) + area2 / 2) / area2). Small
// triangles keep every term within 64 bits, where the same quotient comes
// without 128-bit division.
i128 SlopeOf(i128 n, int64_t area2) {
    constexpr int kShift = kSubBits + kSlopeBits;
    constexpr i128 kFits = i128(1) << (62 - kShift); // |n · 2^kShift| < 2^62, area2 < 2^62
    if (n > -kFits && n < kFits && area2 < (int64_t{1} << 62))
        return FloorDiv(int64_t(n) * (int64_t{1} << kShift) + area2 / 2, area2);
    // A numerator below 2^62 over a small area: the whole quotient first,
    // then the remainder's share (n = q·area2 + r, 0 <= r < area2), so that
    // q · area2 stays within 64 bits and r · 2^kShift below 2^62.
    constexpr i128 kWide = i128(1) << 62;
    if (n > -kWide && n < kWide && area2 < (int64_t{1} << (62 - kShift))) {
        const int64_t q = FloorDiv(int64_t(n), area2), r = int64_t(n) - q * area2;
        return (i128(q) << kShift) + (r * (int64_t{1} << kShift) + area2 / 2) / area2;
    }
    return FloorDiv128(n * (i128(1) << kShift) + area2 / 2, area2);
}

void FinishPlane(Plane& pl) { pl.step = Clamp128((pl.gx + (i128(1) << (kSlopeBits - 1))) >> kSlopeBits, kAttrLimit); }

// Values of the attributes of a vertex: u, v, the colour channels, then the
// specular blue, green and red, colours with a half added so that truncation
// rounds to nearest.
constexpr int kAttrU = 0, kAttrColour = 2, kAttrSpecular = 6, kAttrCount = 9;
int64_t ColourAttr(uint32_t colour, int k) {
    return (int64_t(Channel(colour, k)) << kColourBits) + (1 << (kColourBits - 1));
}
int64_t VertexAttr(const RVertex& v, int k) {
    if (k < kAttrColour) return k == kAttrU ? v.u : v.v;
    return k < kAttrSpecular ? ColourAttr(v.colour, k - kAttrColour) : ColourAttr(v.specular, k - kAttrSpecular);
}
void VertexAttrs(const RVertex& v, int64_t out[kAttrCount]) {
    for (int k = 0; k < kAttrCount; ++k) out[k] = VertexAttr(v, k);
}

// A span's steps, the same for every row of a primitive, its values at the
// start zero. Every member is written here: clearing the whole struct
// compiles to a string instruction whose start-up outweighs these few stores
// for a small triangle.
SpanAttrs SpanSteps(const Plane* planes, bool textured, bool gouraud) {
    SpanAttrs s;
    s.u = s.v = 0;
    s.du = textured ? planes[kAttrU].step : 0;
    s.dv = textured ? planes[kAttrU + 1].step : 0;
    for (int k = 0; k < 4; ++k) s.c[k] = 0, s.dc[k] = gouraud ? planes[kAttrColour + k].step : 0;
    return s;
}

SpanAttrs SpanAt(const Plane* planes, bool textured, bool gouraud, int64_t ax, int64_t ay, int64_t x, int64_t y) {
    SpanAttrs s;
    if (textured) {
        s.u = Evaluate(planes[0], ax, ay, x, y), s.du = planes[0].step;
        s.v = Evaluate(planes[1], ax, ay, x, y), s.dv = planes[1].step;
    }
    if (gouraud)
        for (int k = 0; k < 4; ++k) s.c[k] = Evaluate(planes[2 + k], ax, ay, x, y), s.dc[k] = planes[2 + k].step;
    return s;
}

// Minification when a pixel step covers more than one texel along x or y.
bool Minifies(const Plane& u, const Plane& v) {
    constexpr int kShift = kUvBits + kSlopeBits - 12; // to 12 fractional bits
    auto reduce = [](i128 g) { return int64_t(std::clamp<i128>(g >> kShift, -(i128(1) << 20), i128(1) << 20)); };
    const int64_t ux = reduce(u.gx), vx = reduce(v.gx), uy = reduce(u.gy), vy = reduce(v.gy);
    const int64_t one = int64_t{1} << 24;
    return ux * ux + vx * vx > one || uy * uy + vy * vy > one;
}

FetchFn ChooseFetch(const Pipeline& p, const Plane* planes) {
    if (!p.fetchMag || p.fetchMag == p.fetchMin) return p.fetchMag;
    return Minifies(planes[0], planes[1]) ? p.fetchMin : p.fetchMag;
}

// --- 3D spans ------------------------------------------------------------------

// An attribute as a plane in doubles over pixel coordinates: a + gx·x + gy·y.
struct FPlane {
    double a = 0, gx = 0, gy = 0;
    double At(int64_t x, int64_t y) const { return a + gx * double(x) + gy * double(y); }
};

// The plane through three vertices' values (positions in 1/256 pixel).
FPlane TrianglePlane(const RVertex& a, const RVertex& b, const RVertex& c, double va, double vb, double vc) {
    const double ax = double(a.x) / kSub, ay = double(a.y) / kSub;
    const double bx = double(b.x) / kSub - ax, by = double(b.y) / kSub - ay;
    const double cx = double(c.x) / kSub - ax, cy = double(c.y) / kSub - ay;
    const double det = bx * cy - cx * by;
    FPlane pl;
    if (det == 0) {
        pl.a = va;
        return pl;
    }
    const double db = vb - va, dc = vc - va;
    pl.gx = (db * cy - dc * by) / det;
    pl.gy = (dc * bx - db * cx) / det;
    pl.a = va - pl.gx * ax - pl.gy * ay;
    return pl;
}

// The plane of a line's values along its major axis (constant across it).
FPlane LinePlane(const RVertex& s, const RVertex& e, bool xMajor, double vs, double ve) {
    const double ms = double(xMajor ? s.x : s.y) / kSub, me = double(xMajor ? e.x : e.y) / kSub;
    FPlane pl;
    const double g = me != ms ? (ve - vs) / (me - ms) : 0.0;
    (xMajor ? pl.gx : pl.gy) = g;
    pl.a = vs - g * ms;
    return pl;
}

// What the 3D spans of one primitive need beyond the 2D ones.
struct Span3D {
    FPlane z, q, uq, vq;
    bool specularGouraud = false;
    uint32_t flatSpecular = 0;
    const Plane* planes = nullptr; // the integer planes (specular channels)
    int64_t ax = 0, ay = 0;        // their anchor
};

int64_t TexelFixed(double texels) {
    constexpr double kLimit = double(kMaxTexel);
    const double t = std::isfinite(texels) ? std::clamp(texels, -kLimit, kLimit) : 0.0;
    return int64_t(std::floor(t * double(int64_t{1} << kUvBits) + 0.5));
}

// A span of the 3D path: the depth test per pixel, then runs of passing
// pixels through fetch, shade, the specular sum and the output, and the
// depth of each written pixel (one the alpha test lets through) stored.
void RunSpan3D(const RasterTarget& t, const Pipeline& p, FetchFn fetch, ShadeFn shade, int64_t y, int64_t x,
    int64_t count, SpanAttrs a, uint32_t flat, const Span3D& d) {
    uint32_t* row = t.pixels + size_t(y) * t.pitch;
    float* zrow = p.depthTest ? t.depth + size_t(y) * t.depthPitch : nullptr;
    const bool perspective = p.perspective && fetch;
    const int runMax = perspective ? kPerspectiveRun : kChunk;
    int64_t spec[3] = {}, specStep[3] = {};
    if (p.specular && d.specularGouraud)
        for (int k = 0; k < 3; ++k) {
            spec[k] = Evaluate(d.planes[kAttrSpecular + k], d.ax, d.ay, x, y);
            specStep[k] = d.planes[kAttrSpecular + k].step;
        }
    uint32_t tex[kChunk], src[kChunk], lit[kChunk];
    float zs[kChunk];
    bool pass[kChunk];
    auto texelAt = [&](int64_t px, int64_t& u, int64_t& v) {
        const double q = d.q.At(px, y);
        u = TexelFixed(d.uq.At(px, y) / q);
        v = TexelFixed(d.vq.At(px, y) / q);
    };
    while (count > 0) {
        const int m = int(std::min<int64_t>(count, kChunk));
        for (int i = 0; i < m; ++i) {
            if (!zrow) {
                pass[i] = true;
                continue;
            }
            const double z = d.z.At(x + i, y);
            zs[i] = float(std::isfinite(z) ? std::clamp(z, 0.0, 1.0) : 1.0);
            pass[i] = DepthPasses(p.depthFunc, zs[i], zrow[x + i]);
        }
        int i = 0;
        while (i < m) {
            if (!pass[i]) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < m && pass[j] && j - i < runMax) ++j;
            const int n = j - i;
            SpanAttrs r = a;
            r.u += a.du * i, r.v += a.dv * i;
            for (int k = 0; k < 4; ++k) r.c[k] += a.dc[k] * i;
            if (perspective) {
                // Exact at the run's first and last pixels, both inside the
                // primitive (where 1/w is an average of its corners' and so
                // positive), stepped evenly between.
                texelAt(x + i, r.u, r.v);
                r.du = r.dv = 0;
                if (n > 1) {
                    int64_t u1 = 0, v1 = 0;
                    texelAt(x + j - 1, u1, v1);
                    r.du = (u1 - r.u) / (n - 1), r.dv = (v1 - r.v) / (n - 1);
                }
            }
            if (fetch)
                fetch(p.sampler, r.u, r.v, r.du, r.dv, n, tex);
            else if (p.needsTexture)
                std::fill(tex, tex + n, p.unboundTexel);
            const uint32_t* out = shade(p, tex, r, flat, n, src);
            if (p.specular) {
                for (int k = 0; k < n; ++k) {
                    uint32_t s = d.flatSpecular;
                    if (d.specularGouraud) {
                        s = 0;
                        for (int c = 0; c < 3; ++c) {
                            const int64_t v = (spec[c] + specStep[c] * (i + k)) >> kColourBits;
                            s |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * c);
                        }
                    }
                    lit[k] = (AddSaturate(out[k], s & 0x00FFFFFFu) & 0x00FFFFFFu) | (out[k] & 0xFF000000u);
                }
                out = lit;
            }
            if (zrow && p.depthWrite)
                for (int k = 0; k < n; ++k)
                    if (!p.alphaTest || p.alphaPass[out[k] >> 24]) zrow[x + i + k] = zs[i + k];
            p.output(p, out, row + x + i, n);
            i = j;
        }
        a.u += a.du * m;
        a.v += a.dv * m;
        for (int k = 0; k < 4; ++k) a.c[k] += a.dc[k] * m;
        for (int k = 0; k < 3; ++k) spec[k] += specStep[k] * m;
        x += m;
        count -= m;
    }
}

} // namespace

void BuildPipeline(const PipelineInputs& in, Pipeline& p) {
    p = Pipeline{};
    p.simd = in.simd;
    p.sampler.simd = in.simd;
    const uint32_t* rs = in.renderStates;
    const uint32_t* s0 = in.stage0;
    const uint32_t cop = s0[kTssColorOp], aop = s0[kTssAlphaOp];
    const uint32_t ca1 = s0[kTssColorArg1], ca2 = s0[kTssColorArg2];
    const uint32_t aa1 = s0[kTssAlphaArg1], aa2 = s0[kTssAlphaArg2];
    p.colourArg1 = ca1, p.colourArg2 = ca2, p.alphaArg1 = aa1, p.alphaArg2 = aa2;
    p.textureFactor = rs[kRsTextureFactor];
    p.stageConstant = s0[kTssConstant];
    p.flatShade = rs[kRsShadeMode] == kShadeFlat;

    auto selects = [](uint32_t op, uint32_t a1, uint32_t a2, auto pred) {
        return (op == kTopSelectArg1 && pred(a1)) || (op == kTopSelectArg2 && pred(a2));
    };
    auto isTex = [](uint32_t a) { return a == kTaTexture; };
    auto modulatesTexDiffuse = [](uint32_t op, uint32_t a1, uint32_t a2) {
        return op == kTopModulate && ((a1 == kTaTexture && IsDiffuseArg(a2)) || (a2 == kTaTexture && IsDiffuseArg(a1)));
    };
    const bool alphaDiffuse = aop == kTopDisable || selects(aop, aa1, aa2, IsDiffuseArg);
    // The stage's alpha is the texel's, or the texel's times the diffuse
    // alpha: 0 wherever the texel's is.
    bool alphaFromTexel = true;
    if (cop == kTopDisable || (selects(cop, ca1, ca2, IsDiffuseArg) && alphaDiffuse)) {
        alphaFromTexel = false;
        PickShade<Combine::Diffuse>(p);
    } else if (selects(cop, ca1, ca2, isTex) && selects(aop, aa1, aa2, isTex)) {
        PickShade<Combine::Texture>(p);
        p.needsTexture = true;
    } else if (modulatesTexDiffuse(cop, ca1, ca2) && modulatesTexDiffuse(aop, aa1, aa2)) {
        PickShade<Combine::Modulate>(p);
        p.needsTexture = true;
    } else if (modulatesTexDiffuse(cop, ca1, ca2) && selects(aop, aa1, aa2, isTex)) {
        PickShade<Combine::ModulateColourTextureAlpha>(p);
        p.needsTexture = true;
    } else {
        alphaFromTexel = false;
        PickShade<Combine::Generic>(p);
        p.colourOp = OpFor(cop);
        p.alphaOp = OpFor(aop);
        auto reads = [](uint32_t arg) { return (arg & 0xF) == kTaTexture; };
        p.needsTexture = reads(ca1) || reads(ca2) || reads(aa1) || reads(aa2) || cop == kTopBlendTextureAlpha ||
            aop == kTopBlendTextureAlpha;
    }

    // A stage with no texture reads opaque white, so the default stage
    // (texture × diffuse) passes the vertex colour through: the game draws
    // its untextured primitives without changing the stage states.
    p.unboundTexel = 0xFFFFFFFFu;
    const Surface* tex = in.texture;
    if (p.needsTexture && tex && tex->IsSampleable()) {
        const uint32_t* ss = in.sampler0;
        if (const uint32_t* texels = tex->SampledTexels()) {
            p.sampler.bits = reinterpret_cast<const uint8_t*>(texels);
            p.sampler.pitch = size_t(tex->Width()) * 4;
            p.sampler.format = Format::A8R8G8B8;
        } else {
            p.sampler.bits = tex->Data();
            p.sampler.pitch = tex->Pitch();
            p.sampler.format = tex->GetFormat();
        }
        p.sampler.width = tex->Width();
        p.sampler.height = tex->Height();
        p.sampler.border = ss[kSampBorderColor];
        const Addr au = ToAddr(ss[kSampAddressU], p.sampler.width);
        const Addr av = ToAddr(ss[kSampAddressV], p.sampler.height);
        p.fetchMag = FetchFor(ss[kSampMagFilter], p.sampler.format, au, av);
        p.fetchMin = FetchFor(ss[kSampMinFilter], p.sampler.format, au, av);
        p.magLinear = FiltersLinearly(ss[kSampMagFilter]);
        p.minLinear = FiltersLinearly(ss[kSampMinFilter]);
        p.clampU = au == Addr::Clamp, p.clampV = av == Addr::Clamp;
        p.sampler.alphaRows = in.alphaRows;
    }

    // Alpha test.
    const bool alphaTest = rs[kRsAlphaTestEnable] != 0 && rs[kRsAlphaFunc] != kCmpAlways;
    p.alphaTest = alphaTest;

    // Depth, specular and perspective select the 3D spans.
    p.depthTest = in.hasDepthSurface && rs[kRsZEnable] != kZbFalse;
    p.depthWrite = p.depthTest && rs[kRsZWriteEnable] != 0;
    p.depthFunc = rs[kRsZFunc];
    p.specular = in.hasSpecular && rs[kRsSpecularEnable] != 0;
    p.perspective = in.perspective;
    if (alphaTest)
        for (uint32_t a = 0; a < 256; ++a) p.alphaPass[a] = AlphaCompare(rs[kRsAlphaFunc], a, rs[kRsAlphaRef] & 0xFF);

    // Blending.
    const uint32_t cw = rs[kRsColorWriteEnable];
    p.writeMask = ((cw & 1) ? 0x00FF0000u : 0) | ((cw & 2) ? 0x0000FF00u : 0) | ((cw & 4) ? 0x000000FFu : 0) |
        ((cw & 8) ? 0xFF000000u : 0);
    p.orMask = in.targetFormat == Format::X8R8G8B8 ? 0xFF000000u : 0;
    p.blendFactor = rs[kRsBlendFactor];
    const uint32_t sb = rs[kRsSrcBlend], db = rs[kRsDestBlend], op = rs[kRsBlendOp];
    const bool addOp = op == kBlendOpAdd || op < kBlendOpAdd || op > kBlendOpMax;
    if (!rs[kRsAlphaBlendEnable] || (addOp && sb == kBlendOne && db == kBlendZero)) {
        p.output = PickOutput<BlendKind::Replace>(alphaTest);
    } else if (addOp && sb == kBlendSrcAlpha && db == kBlendInvSrcAlpha) {
        p.output = PickOutput<BlendKind::Alpha>(alphaTest);
    } else if (addOp && sb == kBlendOne && db == kBlendOne) {
        p.output = PickOutput<BlendKind::Additive>(alphaTest);
    } else {
        p.output = PickOutput<BlendKind::Generic>(alphaTest);
        p.srcFactor = FactorFor(sb, kBlendOne);
        p.dstFactor = FactorFor(db, kBlendZero);
        p.blendOp = BlendOpFor(op);
    }

    // A pixel whose shaded alpha is 0 fails an alpha test that passes no
    // alpha 0; blended by its alpha, round(s·0/255) + round(d·255/255) is
    // the target's d in every channel, write mask or not.
    if (alphaFromTexel && p.sampler.alphaRows && !p.Uses3DSpans()) {
        if (alphaTest && !p.alphaPass[0])
            p.clearTexels = ClearTexels::Nothing;
        else if (p.output == PickOutput<BlendKind::Alpha>(alphaTest))
            p.clearTexels = p.orMask == 0 ? ClearTexels::Nothing : ClearTexels::OrMask;
    }
}

bool WritesOwnPixels(const Pipeline& p) {
    return p.output == &Output<BlendKind::Replace, false> && p.writeMask == 0xFFFFFFFFu &&
        (p.orMask & 0xFF000000u) == 0xFF000000u && !p.Uses3DSpans();
}

void TakePixelRuns(uint32_t* words, size_t pitch, const Rect& area, PixelRuns& out) {
    out.top = area.top, out.bottom = std::max(area.top, area.bottom);
    out.rowFirst.assign(size_t(out.bottom - out.top) + 1, 0);
    out.runs.clear();
    out.pixels.clear();
    for (int32_t y = out.top; y < out.bottom; ++y) {
        out.rowFirst[size_t(y - out.top)] = uint32_t(out.runs.size());
        uint32_t* row = words + size_t(y) * pitch;
        for (int32_t x = area.left; x < area.right;) {
            if ((row[x] >> 24) == 0) {
                ++x;
                continue;
            }
            int32_t end = x + 1;
            while (end < area.right && (row[end] >> 24) != 0) ++end;
            out.runs.push_back(PixelRuns::Run{x, end - x, uint32_t(out.pixels.size())});
            out.pixels.insert(out.pixels.end(), row + x, row + end);
            std::fill(row + x, row + end, 0u);
            x = end;
        }
    }
    out.rowFirst.back() = uint32_t(out.runs.size());
}

void DrawPixelRuns(const RasterTarget& t, const PixelRuns& r) {
    const int32_t top = std::max(r.top, t.clip.top), bottom = std::min(r.bottom, t.clip.bottom);
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = t.pixels + size_t(y) * t.pitch;
        const size_t from = r.rowFirst[size_t(y - r.top)], to = r.rowFirst[size_t(y - r.top) + 1];
        for (size_t i = from; i < to; ++i) {
            const PixelRuns::Run& run = r.runs[i];
            const int32_t left = std::max(run.x, t.clip.left), right = std::min(run.x + run.count, t.clip.right);
            if (left < right)
                std::memcpy(
                    row + left, r.pixels.data() + run.offset + (left - run.x), size_t(right - left) * sizeof(uint32_t));
        }
    }
}

bool DepthPasses(uint32_t func, float z, float stored) {
    switch (func) {
    case kCmpNever: return false;
    case kCmpLess: return z < stored;
    case kCmpEqual: return z == stored;
    case kCmpLessEqual: return z <= stored;
    case kCmpGreater: return z > stored;
    case kCmpNotEqual: return z != stored;
    case kCmpGreaterEqual: return z >= stored;
    default: return true;
    }
}

namespace {

// Which attribute planes a primitive interpolates.
struct AttrsWanted {
    bool textured = false, gouraud = false, specularGouraud = false;
    bool operator()(int k) const {
        return k < kAttrColour ? textured : (k < kAttrSpecular ? gouraud : specularGouraud);
    }
};

// dB·p + dC·q: in 64 bits where the products and the sum fit, as for the
// everyday triangles, else in 128.
i128 CrossSum(int64_t dB, int64_t p, int64_t dC, int64_t q) {
    int64_t x = 0, y = 0, sum = 0;
    if (!__builtin_mul_overflow(dB, p, &x) && !__builtin_mul_overflow(dC, q, &y) && !__builtin_add_overflow(x, y, &sum))
        return sum;
    return i128(dB) * p + i128(dC) * q;
}

// The wanted planes of a clockwise triangle (area2 > 0), anchored at a.
void TrianglePlanes(
    const RVertex& a, const RVertex& b, const RVertex& c, int64_t area2, const AttrsWanted& wanted, Plane* planes) {
    for (int k = 0; k < kAttrCount; ++k) {
        if (!wanted(k)) continue;
        const int64_t A = VertexAttr(a, k), dB = VertexAttr(b, k) - A, dC = VertexAttr(c, k) - A;
        // A(P) = A_a + (dB·E_ca(P) + dC·E_ab(P)) / area2
        const i128 nx = CrossSum(dB, c.y - a.y, dC, a.y - b.y);
        const i128 ny = CrossSum(dB, a.x - c.x, dC, b.x - a.x);
        planes[k].base = A;
        planes[k].gx = SlopeOf(nx, area2);
        planes[k].gy = SlopeOf(ny, area2);
        FinishPlane(planes[k]);
    }
}

// The span attributes of one triangle row by row: each plane's numerator
// of Evaluate, gx·(256·x − ax) + gy·(256·y − ay), kept in 64 bits for column
// x0 of the current row and stepped by whole rows, so a span's first values
// cost a product each. Taken where every numerator over the columns and
// rows the triangle may cover stays below 2^61 and every value within
// kAttrLimit (the values are then exactly Evaluate's); other triangles
// evaluate each span's start in full.
class RowAttrs {
public:
    [[nodiscard]] bool Start(const Plane* planes, bool textured, bool gouraud, int64_t ax, int64_t ay, int64_t x0,
        int64_t x1, int64_t y0, int64_t y1) {
        textured_ = textured, gouraud_ = gouraud;
        x0_ = x0;
        constexpr double kRoom = double(int64_t{1} << 61);
        const double columns = double(std::max<int64_t>(x1 - x0, 1)) * double(kSub);
        const double dx0 = std::fabs(double(x0 * kSub - ax));
        const double dy = std::max(std::fabs(double(y0 * kSub - ay)), std::fabs(double(y1 * kSub - ay))) + double(kSub);
        for (int k = textured ? 0 : kAttrColour; k < (gouraud ? kAttrSpecular : kAttrColour); ++k) {
            const Plane& pl = planes[k];
            if (pl.gx != i128(int64_t(pl.gx)) || pl.gy != i128(int64_t(pl.gy))) return false;
            const int64_t gx = int64_t(pl.gx), gy = int64_t(pl.gy);
            // Bounded in doubles, with a factor of two to spare; the values
            // then also stay within kAttrLimit without limiting.
            const double most = std::fabs(double(gx)) * (columns + dx0) + std::fabs(double(gy)) * dy;
            if (most >= kRoom ||
                std::fabs(double(pl.base)) + most / double(int64_t{1} << (kSubBits + kSlopeBits)) >=
                    double(kAttrLimit / 2))
                return false;
            attrs_[k] = {pl.base, gx * kSub, gy * kSub, gx * (x0 * kSub - ax) + gy * (y0 * kSub - ay)};
        }
        return true;
    }
    // The values at column x of the current row.
    void At(int64_t x, SpanAttrs& span) const {
        const int64_t dx = x - x0_;
        auto value = [this, dx](int k) {
            const Attr& a = attrs_[k];
            return a.base + ((a.row + a.across * dx) >> (kSubBits + kSlopeBits));
        };
        if (textured_) span.u = value(kAttrU), span.v = value(kAttrU + 1);
        if (gouraud_)
            for (int k = 0; k < 4; ++k) span.c[k] = value(kAttrColour + k);
    }
    void NextRow() {
        for (int k = textured_ ? 0 : kAttrColour; k < (gouraud_ ? kAttrSpecular : kAttrColour); ++k)
            attrs_[k].row += attrs_[k].down;
    }

private:
    bool textured_ = false, gouraud_ = false;
    int64_t x0_ = 0;
    // The plane's value at its anchor, its numerator's steps per column and
    // per row, and the numerator at column x0 of the current row.
    struct Attr {
        int64_t base, across, down, row;
    } attrs_[kAttrSpecular];
};

// Twice the signed area of a triangle on screen: positive when clockwise
// (y down).
int64_t Area2(const RVertex& a, const RVertex& b, const RVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether the cull mode drops a triangle of this winding.
bool Culled(int64_t area2, uint32_t cullMode) {
    return (cullMode == kCullCCW && area2 < 0) || (cullMode == kCullCW && area2 > 0);
}

} // namespace

void DrawTriangle(const RasterTarget& t, const Pipeline& p, const RVertex& a0, const RVertex& b0, const RVertex& c0,
    uint32_t flatColour, uint32_t cullMode, uint32_t flatSpecular) {
    const RVertex* v[3] = {&a0, &b0, &c0};
    int64_t area2 = Area2(a0, b0, c0);
    if (area2 == 0 || Culled(area2, cullMode)) return;
    if (area2 < 0) {
        std::swap(v[1], v[2]);
        area2 = -area2;
    }
    const RVertex &a = *v[0], &b = *v[1], &c = *v[2];

    const int64_t minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const int64_t yTop = std::max<int64_t>(t.clip.top, CeilDiv(minY, kSub));
    const int64_t yBottom = std::min<int64_t>(t.clip.bottom - 1, FloorDiv(maxY, kSub));
    if (yTop > yBottom || t.clip.left >= t.clip.right) return;

    // Edge i runs from v[i] to v[i+1]; the inside is where its edge function
    // dx·(Y − y0) − dy·(X − x0) is positive, or zero on a top or left edge.
    // With K(Y) = dx·(Y − y0) + dy·x0 + bias and X = 256·x, a left edge
    // (dy < 0) bounds x from below by ceil(−K / (−256·dy)), a right edge
    // (dy > 0) from above by floor(K / (256·dy)), and a horizontal edge keeps
    // a row only if K ≥ 0. Each bound is floor(M / D) with M growing by a
    // fixed amount per row, stepped exactly as quotient and remainder. A
    // clockwise triangle has one or two left edges, one or two right ones
    // and at most one horizontal edge.
    struct Bound {
        int64_t q, r, d, stepQ, stepR;
        void Next() {
            q += stepQ, r += stepR;
            if (r >= d) r -= d, ++q;
        }
    } lefts[2], rights[2];
    int leftCount = 0, rightCount = 0;
    bool horizontal = false;
    int64_t k = 0, stepK = 0; // the horizontal edge's K and its step per row
    for (int i = 0; i < 3; ++i) {
        const RVertex &s = *v[i], &e = *v[(i + 1) % 3];
        const int64_t dx = e.x - s.x, dy = e.y - s.y;
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        const int64_t K = dx * (yTop * kSub - s.y) + dy * s.x + (topLeft ? 0 : -1);
        if (dy == 0) {
            horizontal = true, k = K, stepK = dx * kSub;
            continue;
        }
        Bound& B = dy < 0 ? lefts[leftCount++] : rights[rightCount++];
        int64_t m, step;
        if (dy < 0)
            B.d = -dy * kSub, m = -K + B.d - 1, step = -dx * kSub;
        else
            B.d = dy * kSub, m = K, step = dx * kSub;
        B.q = FloorDiv(m, B.d), B.r = m - B.q * B.d;
        B.stepQ = FloorDiv(step, B.d), B.stepR = step - B.stepQ * B.d;
    }

    const bool textured = p.needsTexture && p.fetchMag;
    const bool gouraud = !p.flatShade && !(a.colour == b.colour && b.colour == c.colour);
    const uint32_t flat = p.flatShade ? flatColour : a.colour;
    const bool threeD = p.Uses3DSpans();
    const bool specularGouraud = p.specular && !p.flatShade && !(a.specular == b.specular && b.specular == c.specular);
    Plane planes[kAttrCount];
    TrianglePlanes(a, b, c, area2, AttrsWanted{textured, gouraud, specularGouraud}, planes);
    const FetchFn fetch = textured ? ChooseFetch(p, planes) : nullptr;
    const ShadeFn shade = gouraud ? p.shadeGouraud : (flat == 0xFFFFFFFFu ? p.shadeFlatWhite : p.shadeFlat);

    // The columns a span of this triangle may start at: those of pixel
    // centres within its bounding box and the clip.
    const int64_t xFirst = std::max<int64_t>(t.clip.left, CeilDiv(std::min({a.x, b.x, c.x}), kSub));
    const int64_t xLast = std::min<int64_t>(t.clip.right - 1, FloorDiv(std::max({a.x, b.x, c.x}), kSub));
    RowAttrs rows;
    SpanAttrs span = SpanSteps(planes, textured, gouraud);
    const bool stepped =
        (textured || gouraud) && rows.Start(planes, textured, gouraud, a.x, a.y, xFirst, xLast, yTop, yBottom);
    // The 3D planes only for the draws that read them, built in place: most
    // triangles do not pay for clearing them.
    static_assert(std::is_trivially_destructible_v<Span3D>, "built in place and never destroyed");
    alignas(Span3D) unsigned char spans3DStorage[sizeof(Span3D)];
    const Span3D* spans3D = nullptr;
    if (threeD) {
        Span3D& d3 = *new (spans3DStorage) Span3D;
        d3.z = TrianglePlane(a, b, c, a.z, b.z, c.z);
        if (p.perspective) {
            d3.q = TrianglePlane(a, b, c, a.q, b.q, c.q);
            d3.uq = TrianglePlane(a, b, c, a.uq, b.uq, c.uq);
            d3.vq = TrianglePlane(a, b, c, a.vq, b.vq, c.vq);
        }
        d3.specularGouraud = specularGouraud;
        d3.flatSpecular = p.flatShade ? flatSpecular : a.specular;
        d3.planes = planes;
        d3.ax = a.x, d3.ay = a.y;
        spans3D = &d3;
    }
    for (int64_t y = yTop; y <= yBottom; ++y) {
        int64_t lo = std::max<int64_t>(t.clip.left, lefts[0].q), hi = std::min<int64_t>(t.clip.right - 1, rights[0].q);
        lefts[0].Next(), rights[0].Next();
        if (leftCount > 1) lo = std::max(lo, lefts[1].q), lefts[1].Next();
        if (rightCount > 1) hi = std::min(hi, rights[1].q), rights[1].Next();
        bool empty = false;
        if (horizontal) empty = k < 0, k += stepK;
        if (!empty && lo <= hi) {
            if (stepped)
                rows.At(lo, span);
            else if (textured || gouraud)
                span = SpanAt(planes, textured, gouraud, a.x, a.y, lo, y);
            if (spans3D)
                RunSpan3D(t, p, fetch, shade, y, lo, hi - lo + 1, span, flat, *spans3D);
            else {
                // The next row covers about the same columns.
                if (y < yBottom) PrefetchTargetRow(t.pixels + size_t(y + 1) * t.pitch, lo, hi - lo + 1);
                RunSpan(p, fetch, shade, t.pixels + size_t(y) * t.pitch, lo, hi - lo + 1, span, flat);
            }
        }
        if (stepped) rows.NextRow();
    }
}

bool MatchRectangle(
    const Pipeline& p, const TriangleRef& first, const TriangleRef& second, uint32_t cullMode, RectQuad& out) {
    if (p.Uses3DSpans()) return false;
    const TriangleRef* tris[2] = {&first, &second};
    // Three corners of an upright rectangle have two on one column and two
    // on one row: most pairs that are not rectangles (the halves of the
    // ground's diamonds) fail this at once.
    auto rightAngled = [](const TriangleRef& t) {
        const RVertex &a = *t.v[0], &b = *t.v[1], &c = *t.v[2];
        return (a.x == b.x || b.x == c.x || a.x == c.x) && (a.y == b.y || b.y == c.y || a.y == c.y);
    };
    if (!rightAngled(first) || !rightAngled(second)) return false;
    // The rectangle's corners: every vertex on one, each triangle on three
    // different ones (numbered 0 top left, 1 top right, 2 bottom left, 3
    // bottom right), the corner each leaves out opposite the other's.
    int64_t left = first.v[0]->x, right = left, top = first.v[0]->y, bottom = top;
    for (const TriangleRef* t : tris)
        for (const RVertex* v : t->v) {
            left = std::min(left, v->x), right = std::max(right, v->x);
            top = std::min(top, v->y), bottom = std::max(bottom, v->y);
        }
    int missing[2] = {};
    for (int i = 0; i < 2; ++i) {
        unsigned corners = 0;
        for (const RVertex* v : tris[i]->v) {
            if ((v->x != left && v->x != right) || (v->y != top && v->y != bottom)) return false;
            corners |= 1u << ((v->x == right ? 1 : 0) | (v->y == bottom ? 2 : 0));
        }
        // Three corners of four: 0b0111, 0b1011, 0b1101 or 0b1110 (a table
        // rather than a bit count, which without a processor flag is a call).
        constexpr unsigned kThreeOfFour = (1u << 7) | (1u << 11) | (1u << 13) | (1u << 14);
        if (((kThreeOfFour >> corners) & 1u) == 0) return false;
        missing[i] = std::countr_zero(~corners & 0xFu);
    }
    if ((missing[0] ^ missing[1]) != 3) return false;

    // Each triangle as DrawTriangle takes it: culled or not, turned
    // clockwise, shaded flat or Gouraud from its own corners.
    const bool textured = p.needsTexture && p.fetchMag;
    bool gouraud[2] = {};
    uint32_t flat[2] = {};
    Plane planes[2][kAttrCount];
    for (int i = 0; i < 2; ++i) {
        const RVertex *a = tris[i]->v[0], *b = tris[i]->v[1], *c = tris[i]->v[2];
        int64_t area2 = Area2(*a, *b, *c);
        if (Culled(area2, cullMode)) return false;
        if (area2 < 0) std::swap(b, c), area2 = -area2;
        gouraud[i] = !p.flatShade && !(a->colour == b->colour && b->colour == c->colour);
        flat[i] = p.flatShade ? tris[i]->flatColour : a->colour;
        TrianglePlanes(*a, *b, *c, area2, AttrsWanted{textured, gouraud[i], false}, planes[i]);
    }
    if (gouraud[0] != gouraud[1] || (!gouraud[0] && flat[0] != flat[1])) return false;

    Rect pixels;
    pixels.left = int32_t(CeilDiv(left, kSub)), pixels.right = int32_t(CeilDiv(right, kSub));
    pixels.top = int32_t(CeilDiv(top, kSub)), pixels.bottom = int32_t(CeilDiv(bottom, kSub));
    // Whole steps both ways and one plane for both triangles: the value at
    // the first pixel and the steps give every pixel's exactly, within the
    // limits the triangles' planes are held to.
    const AttrsWanted wanted{textured, gouraud[0], false};
    const i128 lastColumn = std::max(pixels.Width() - 1, 0), lastRow = std::max(pixels.Height() - 1, 0);
    constexpr i128 kWhole = (i128(1) << kSlopeBits) - 1;
    int64_t origin[kAttrCount] = {}, stepX[kAttrCount] = {}, stepY[kAttrCount] = {};
    for (int k = 0; k < kAttrCount; ++k) {
        if (!wanted(k)) continue;
        const Plane &p0 = planes[0][k], &p1 = planes[1][k];
        if (p0.gx != p1.gx || p0.gy != p1.gy || (p0.gx & kWhole) != 0 || (p0.gy & kWhole) != 0) return false;
        const i128 sx = p0.gx >> kSlopeBits, sy = p0.gy >> kSlopeBits;
        const i128 v0 = EvaluateWide(p0, first.v[0]->x, first.v[0]->y, pixels.left, pixels.top);
        const i128 v1 = EvaluateWide(p1, second.v[0]->x, second.v[0]->y, pixels.left, pixels.top);
        auto magnitude = [](i128 x) { return x < 0 ? -x : x; };
        if (v0 != v1 || magnitude(v0) + magnitude(sx) * lastColumn + magnitude(sy) * lastRow > kAttrLimit) return false;
        origin[k] = int64_t(v0), stepX[k] = int64_t(sx), stepY[k] = int64_t(sy);
    }
    // Every member of the rectangle written here, those a pipeline does not
    // read zero (the attributes not wanted are zero above): a draw keeps one
    // rectangle for all its pairs rather than clearing one per pair.
    out.pixels = pixels;
    out.textured = textured;
    out.gouraud = gouraud[0];
    out.flat = flat[0];
    SpanAttrs& o = out.origin;
    SpanAttrs& r = out.rowStep;
    o.u = origin[kAttrU], o.du = stepX[kAttrU], r.u = stepY[kAttrU];
    o.v = origin[kAttrU + 1], o.dv = stepX[kAttrU + 1], r.v = stepY[kAttrU + 1];
    r.du = r.dv = 0;
    for (int k = 0; k < 4; ++k) {
        o.c[k] = origin[kAttrColour + k], o.dc[k] = stepX[kAttrColour + k];
        r.c[k] = stepY[kAttrColour + k], r.dc[k] = 0;
    }
    out.fetch = textured ? ChooseFetch(p, planes[0]) : nullptr;
    out.shade = out.gouraud ? p.shadeGouraud : (out.flat == 0xFFFFFFFFu ? p.shadeFlatWhite : p.shadeFlat);
    out.means = nullptr;
    return true;
}

bool SamplesHalfTexelMeans(const Pipeline& p, const RectQuad& q) {
    // The fetch a linear filter clamped both ways takes for 32-bit texels
    // (their own or the copy SampledTexels makes).
    if (!q.textured || q.fetch != &FetchLinear<Addr::Clamp, Addr::Clamp, ReadArgb32> || p.sampler.width <= 0 ||
        p.sampler.height <= 0)
        return false;
    // Whole texels per pixel along a row (one for a sprite at its own size,
    // several for one drawn smaller) and per row keep every pixel at the
    // same place within its texel: halfway both ways.
    const SpanAttrs &o = q.origin, &r = q.rowStep;
    return o.du % kTexelOne == 0 && o.dv == 0 && r.u % kTexelOne == 0 && r.v % kTexelOne == 0 &&
        Fraction8(o.u - kTexelHalf) == kHalfTexelWeight && Fraction8(o.v - kTexelHalf) == kHalfTexelWeight;
}

void DrawRectangle(const RasterTarget& t, const Pipeline& p, const RectQuad& q) {
    const int64_t x0 = std::max(q.pixels.left, t.clip.left), x1 = std::min(q.pixels.right, t.clip.right);
    const int64_t y0 = std::max(q.pixels.top, t.clip.top), y1 = std::min(q.pixels.bottom, t.clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    SpanAttrs s = q.origin;
    auto move = [&s, &q](int64_t columns, int64_t rows) {
        s.u += s.du * columns + q.rowStep.u * rows;
        s.v += s.dv * columns + q.rowStep.v * rows;
        for (int k = 0; k < 4; ++k) s.c[k] += s.dc[k] * columns + q.rowStep.c[k] * rows;
    };
    move(x0 - q.pixels.left, y0 - q.pixels.top);
    if (q.means) {
        // Each pixel's sample is one of the texture's half-texel means
        // (SamplesHalfTexelMeans): the texel corner at the left and top of
        // the footprint's first texel, whose row and column are held to the
        // texture as the clamped footprint's are. A chunk inside the
        // texture reads them where they lie.
        const int64_t w = p.sampler.width, h = p.sampler.height;
        const size_t across = size_t(w) + 1;
        // Texels from one pixel to the next along a row: every stride-th
        // mean, gathered where it is not one.
        const int64_t stride = s.du / kTexelOne;
        uint32_t edge[kChunk], src[kChunk];
        auto meansRow = [&](int64_t v) {
            return q.means + size_t(std::clamp<int64_t>((v - kTexelHalf) >> kUvBits, -1, h - 1) + 1) * across;
        };
        for (int64_t y = y0; y < y1; ++y) {
            if (y + 1 < y1) {
                PrefetchTargetRow(t.pixels + size_t(y + 1) * t.pitch, x0, x1 - x0);
                // The means a row reads lie in one row of them, a stride
                // apart: a sprite drawn smaller reads a line of them every
                // few pixels, from a texture too large to stay in the
                // caches, so the next row's are asked for while this one is
                // drawn.
                if (stride != 1) {
                    const int64_t from = (s.u + q.rowStep.u - kTexelHalf) >> kUvBits;
                    const int64_t to = from + (x1 - 1 - x0) * stride;
                    const int64_t lo = std::clamp<int64_t>(std::min(from, to), -1, w - 1) + 1;
                    const int64_t hi = std::clamp<int64_t>(std::max(from, to), -1, w - 1) + 1;
                    PrefetchPixels<0>(meansRow(s.v + q.rowStep.v) + lo, hi - lo + 1);
                }
            }
            const uint32_t* means = meansRow(s.v);
            const int64_t texelColumn = (s.u - kTexelHalf) >> kUvBits;
            uint32_t* row = t.pixels + size_t(y) * t.pitch;
            SpanAttrs a = s;
            for (int64_t x = x0; x < x1;) {
                const int m = int(std::min<int64_t>(x1 - x, kChunk));
                const int64_t first = texelColumn + (x - x0) * stride, last = first + (m - 1) * stride;
                const uint32_t* tex = means + (first + 1);
                if (std::min(first, last) < -1 || std::max(first, last) >= w) {
                    for (int i = 0; i < m; ++i) edge[i] = means[std::clamp<int64_t>(first + i * stride, -1, w - 1) + 1];
                    tex = edge;
                } else if (stride != 1) {
                    for (int i = 0; i < m; ++i) edge[i] = tex[i * stride];
                    tex = edge;
                }
                p.output(p, q.shade(p, tex, a, q.flat, m, src), row + x, m);
                for (int k = 0; k < 4; ++k) a.c[k] += a.dc[k] * m;
                x += m;
            }
            move(0, 1);
        }
        return;
    }
    for (int64_t y = y0; y < y1; ++y) {
        if (y + 1 < y1) PrefetchTargetRow(t.pixels + size_t(y + 1) * t.pitch, x0, x1 - x0);
        RunSpan(p, q.fetch, q.shade, t.pixels + size_t(y) * t.pitch, x0, x1 - x0, s, q.flat);
        move(0, 1);
    }
}

void DrawLine(
    const RasterTarget& t, const Pipeline& p, const RVertex& s, const RVertex& e, uint32_t flatColour, bool lastPixel) {
    const int64_t dx = e.x - s.x, dy = e.y - s.y;
    if (dx == 0 && dy == 0) return;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t Ms = xMajor ? s.x : s.y, Me = xMajor ? e.x : e.y;
    const int64_t ms = xMajor ? s.y : s.x;
    int64_t dM = Me - Ms, dm = xMajor ? dy : dx;

    // Pixels along the major axis: centres from the start up to (not
    // including) the end, or up to and including it with lastPixel.
    int64_t lo, hi;
    if (lastPixel) {
        lo = CeilDiv(std::min(Ms, Me), kSub), hi = FloorDiv(std::max(Ms, Me), kSub);
    } else if (dM > 0) {
        lo = CeilDiv(Ms, kSub), hi = CeilDiv(Me, kSub) - 1;
    } else {
        lo = FloorDiv(Me, kSub) + 1, hi = FloorDiv(Ms, kSub);
    }
    const int64_t majorMin = xMajor ? t.clip.left : t.clip.top, majorMax = (xMajor ? t.clip.right : t.clip.bottom) - 1;
    const int64_t minorMin = xMajor ? t.clip.top : t.clip.left, minorMax = (xMajor ? t.clip.bottom : t.clip.right) - 1;
    lo = std::max(lo, majorMin), hi = std::min(hi, majorMax);
    if (lo > hi || minorMin > minorMax) return;

    const bool textured = p.needsTexture && p.fetchMag;
    const bool gouraud = !p.flatShade && s.colour != e.colour;
    const uint32_t flat = p.flatShade ? flatColour : s.colour;
    const bool threeD = p.Uses3DSpans();
    const bool specularGouraud = p.specular && !p.flatShade && s.specular != e.specular;
    Plane planes[kAttrCount];
    auto wanted = [&](int k) { return k < kAttrColour ? textured : (k < kAttrSpecular ? gouraud : specularGouraud); };
    if (textured || gouraud || specularGouraud) {
        int64_t A[kAttrCount], B[kAttrCount];
        VertexAttrs(s, A), VertexAttrs(e, B);
        for (int k = 0; k < kAttrCount; ++k) {
            if (!wanted(k)) continue;
            planes[k].base = A[k];
            planes[k].gx = planes[k].gy = 0;
            const i128 g =
                FloorDiv128(((i128(B[k] - A[k]) * kSub) << kSlopeBits) * (dM < 0 ? -1 : 1) + (dM < 0 ? -dM : dM) / 2,
                    dM < 0 ? -dM : dM);
            (xMajor ? planes[k].gx : planes[k].gy) = g;
            FinishPlane(planes[k]);
            if (!xMajor) planes[k].step = 0;
        }
    }
    const FetchFn fetch = textured ? ChooseFetch(p, planes) : nullptr;
    const ShadeFn shade = gouraud ? p.shadeGouraud : (flat == 0xFFFFFFFFu ? p.shadeFlatWhite : p.shadeFlat);
    Span3D d3;
    if (threeD) {
        d3.z = LinePlane(s, e, xMajor, s.z, e.z);
        if (p.perspective) {
            d3.q = LinePlane(s, e, xMajor, s.q, e.q);
            d3.uq = LinePlane(s, e, xMajor, s.uq, e.uq);
            d3.vq = LinePlane(s, e, xMajor, s.vq, e.vq);
        }
        d3.specularGouraud = specularGouraud;
        d3.flatSpecular = s.specular;
        d3.planes = planes;
        d3.ax = s.x, d3.ay = s.y;
    }
    auto run = [&](int64_t row, int64_t col, int64_t n, const SpanAttrs& attrs) {
        if (threeD)
            RunSpan3D(t, p, fetch, shade, row, col, n, attrs, flat, d3);
        else
            RunSpan(p, fetch, shade, t.pixels + size_t(row) * t.pitch, col, n, attrs, flat);
    };
    if (dM < 0) dM = -dM, dm = -dm; // keep the divisor positive; the slope is unchanged

    // Minor pixel at major centre k: floor(m(k) + ½) with
    // m(k) = ms + (k·256 − Ms)·dm / dM.
    auto minorAt = [&](int64_t k) { return FloorDiv((ms + kSub / 2) * dM + (k * kSub - Ms) * dm, kSub * dM); };
    if (xMajor) {
        int64_t k = lo;
        while (k <= hi) {
            const int64_t row = minorAt(k);
            int64_t end = k;
            while (end + 1 <= hi && minorAt(end + 1) == row) ++end;
            if (row >= minorMin && row <= minorMax) {
                const SpanAttrs a = SpanAt(planes, textured, gouraud, s.x, s.y, k, row);
                run(row, k, end - k + 1, a);
            }
            k = end + 1;
        }
    } else {
        for (int64_t k = lo; k <= hi; ++k) {
            const int64_t col = minorAt(k);
            if (col < minorMin || col > minorMax) continue;
            const SpanAttrs a = SpanAt(planes, textured, gouraud, s.x, s.y, col, k);
            run(k, col, 1, a);
        }
    }
}

} // namespace gpu::detail
