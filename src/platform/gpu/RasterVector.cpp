// The rasterizer's vector loops: bilinear filtering in SSE2 and AVX2 (with
// one set of weights for a run, which is what a texture drawn at its own
// size, or at a whole number of texels per pixel, along its rows needs, or a
// set per pixel) and alpha blending in AVX2; and the choice of instruction
// set at start.
#include "platform/gpu/RasterKernels.h"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && !defined(KV_GPU_NO_SIMD)
#include <immintrin.h>
#define KV_GPU_X86 1
#else
#define KV_GPU_X86 0
#endif

namespace gpu::detail {
namespace {

void BilinearFixedPlain(const FixedFootprints& f, int from, int n, uint32_t* out) {
    for (int i = from; i < n; ++i) out[i] = BilinearPixel(f.t00[i], f.t10[i], f.t01[i], f.t11[i], f.fu, f.fv);
}

#if KV_GPU_X86
// The sums of BilinearPixel in vector lanes: a row blend of two texels fits
// an unsigned 16-bit lane (at most 255 · 256), the column blend of two rows
// is formed as 32-bit products from the low and high halves (mullo, mulhi).
// Two pixels per 128 bits, four per call.
__m128i Blend2(__m128i top, __m128i bottom, __m128i wv0, __m128i wv1) {
    const __m128i tl = _mm_mullo_epi16(top, wv0), th = _mm_mulhi_epu16(top, wv0);
    const __m128i bl = _mm_mullo_epi16(bottom, wv1), bh = _mm_mulhi_epu16(bottom, wv1);
    const __m128i round = _mm_set1_epi32(32768);
    const __m128i first =
        _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(tl, th), _mm_unpacklo_epi16(bl, bh)), round), 16);
    const __m128i second =
        _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(tl, th), _mm_unpackhi_epi16(bl, bh)), round), 16);
    return _mm_packs_epi32(first, second);
}

int BilinearFixedSse2(const FixedFootprints& f, int n, uint32_t* out) {
    const __m128i z = _mm_setzero_si128();
    const __m128i wu0 = _mm_set1_epi16(short(256 - f.fu)), wu1 = _mm_set1_epi16(short(f.fu));
    const __m128i wv0 = _mm_set1_epi16(short(256 - f.fv)), wv1 = _mm_set1_epi16(short(f.fv));
    auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i a = load(f.t00 + i), b = load(f.t10 + i), c = load(f.t01 + i), d = load(f.t11 + i);
        auto rows = [&](auto unpack) {
            const __m128i top = _mm_add_epi16(_mm_mullo_epi16(unpack(a, z), wu0), _mm_mullo_epi16(unpack(b, z), wu1));
            const __m128i bottom =
                _mm_add_epi16(_mm_mullo_epi16(unpack(c, z), wu0), _mm_mullo_epi16(unpack(d, z), wu1));
            return Blend2(top, bottom, wv0, wv1);
        };
        const __m128i lo = rows([](__m128i x, __m128i y) { return _mm_unpacklo_epi8(x, y); });
        const __m128i hi = rows([](__m128i x, __m128i y) { return _mm_unpackhi_epi8(x, y); });
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}

// Samples halfway between texels both ways (a sprite drawn at its own size
// with pixel centres on texel corners): the weights are all 128, and the sum
// above reduces to the rounded mean of the four texels, (a + b + c + d + 2) / 4
// per channel, formed in 16-bit lanes.
__m128i Mean4Half(__m128i a, __m128i b, __m128i c, __m128i d) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, b), _mm_add_epi16(_mm_add_epi16(c, d), _mm_set1_epi16(2))), 2);
}
int MeanOfFourSse2(const FixedFootprints& f, int n, uint32_t* out) {
    const __m128i z = _mm_setzero_si128();
    auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i a = load(f.t00 + i), b = load(f.t10 + i), c = load(f.t01 + i), d = load(f.t11 + i);
        const __m128i lo = Mean4Half(
            _mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z), _mm_unpacklo_epi8(c, z), _mm_unpacklo_epi8(d, z));
        const __m128i hi = Mean4Half(
            _mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z), _mm_unpackhi_epi8(c, z), _mm_unpackhi_epi8(d, z));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}

// Two samples with their own weights: the weights of each pixel fill its
// half of the register.
int BilinearVaryingSse2(const Footprints& f, int n, uint32_t* out) {
    const __m128i z = _mm_setzero_si128();
    auto pair = [&](const uint32_t* t, int i) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + i)), z);
    };
    auto weights = [](uint32_t wa, uint32_t wb) {
        return _mm_unpacklo_epi64(_mm_set1_epi16(short(wa)), _mm_set1_epi16(short(wb)));
    };
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i wu0 = weights(256 - f.fu[i], 256 - f.fu[i + 1]), wu1 = weights(f.fu[i], f.fu[i + 1]);
        const __m128i wv0 = weights(256 - f.fv[i], 256 - f.fv[i + 1]), wv1 = weights(f.fv[i], f.fv[i + 1]);
        const __m128i top = _mm_add_epi16(_mm_mullo_epi16(pair(f.t00, i), wu0), _mm_mullo_epi16(pair(f.t10, i), wu1));
        const __m128i bottom =
            _mm_add_epi16(_mm_mullo_epi16(pair(f.t01, i), wu0), _mm_mullo_epi16(pair(f.t11, i), wu1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(Blend2(top, bottom, wv0, wv1), z));
    }
    return i;
}

// The same in 256 bits: every step works within each 128-bit half, so the
// halves hold pixels 0–3 and 4–7 in order, as two SSE2 steps would. (No
// lambdas here: they would not inherit the target attribute.)
#define KV_AVX2 __attribute__((target("avx2")))
struct Weights8 {
    __m256i wu0, wu1, wv0, wv1;
};
KV_AVX2 inline __m256i Blend8(__m256i a, __m256i b, __m256i c, __m256i d, const Weights8& w) {
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(a, w.wu0), _mm256_mullo_epi16(b, w.wu1));
    const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(c, w.wu0), _mm256_mullo_epi16(d, w.wu1));
    const __m256i tl = _mm256_mullo_epi16(top, w.wv0), th = _mm256_mulhi_epu16(top, w.wv0);
    const __m256i bl = _mm256_mullo_epi16(bottom, w.wv1), bh = _mm256_mulhi_epu16(bottom, w.wv1);
    const __m256i round = _mm256_set1_epi32(32768);
    const __m256i first = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(tl, th), _mm256_unpacklo_epi16(bl, bh)), round), 16);
    const __m256i second = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_unpackhi_epi16(tl, th), _mm256_unpackhi_epi16(bl, bh)), round), 16);
    return _mm256_packs_epi32(first, second);
}

// The fixed-weight loops: eight samples at a time, each 128-bit half of the
// unpacked texels combined by `combine` (a functor, so that its body takes
// the target attribute).
template<class Combine>
KV_AVX2 int EachFixedAvx2(const FixedFootprints& f, int n, uint32_t* out, const Combine& combine) {
    const __m256i z = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t00 + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t10 + i));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t01 + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t11 + i));
        const __m256i lo = combine(_mm256_unpacklo_epi8(a, z), _mm256_unpacklo_epi8(b, z), _mm256_unpacklo_epi8(c, z),
            _mm256_unpacklo_epi8(d, z));
        const __m256i hi = combine(_mm256_unpackhi_epi8(a, z), _mm256_unpackhi_epi8(b, z), _mm256_unpackhi_epi8(c, z),
            _mm256_unpackhi_epi8(d, z));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

struct BlendFixed {
    Weights8 w;
    KV_AVX2 __m256i operator()(__m256i a, __m256i b, __m256i c, __m256i d) const { return Blend8(a, b, c, d, w); }
};
KV_AVX2 int BilinearFixedAvx2(const FixedFootprints& f, int n, uint32_t* out) {
    const BlendFixed blend{{_mm256_set1_epi16(short(256 - f.fu)), _mm256_set1_epi16(short(f.fu)),
        _mm256_set1_epi16(short(256 - f.fv)), _mm256_set1_epi16(short(f.fv))}};
    return EachFixedAvx2(f, n, out, blend);
}

// The rounded mean of four (all weights 128), as MeanOfFourSse2 forms it.
struct MeanFixed {
    KV_AVX2 __m256i operator()(__m256i a, __m256i b, __m256i c, __m256i d) const {
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(a, b), _mm256_add_epi16(_mm256_add_epi16(c, d), _mm256_set1_epi16(2))),
            2);
    }
};
KV_AVX2 int MeanOfFourAvx2(const FixedFootprints& f, int n, uint32_t* out) {
    return EachFixedAvx2(f, n, out, MeanFixed{});
}

// Eight 64-bit texel coordinates (two registers of four, pixels 0–3 and
// 4–7, already moved back half a texel and not negative) as whole texels
// with 8-bit fractions in 32-bit lanes, in the order 0, 1, 4, 5 | 2, 3, 6, 7:
// one in-lane shuffle, and the weights of each pixel pair the bilinear rows
// need are then in-lane shuffles too.
KV_AVX2 inline __m256i Fixed8(__m256i first, __m256i second) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_srli_epi64(first, kUvBits - 8)),
        _mm256_castsi256_ps(_mm256_srli_epi64(second, kUvBits - 8)), _MM_SHUFFLE(2, 0, 2, 0)));
}
// Mul255 in 16-bit lanes: with t = x·f + 128 (below 2^16), (t + t / 256) / 256
// equals the high half of t · 257.
KV_AVX2 inline __m256i Mul255x16(__m256i x, __m256i f) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, f), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}
KV_AVX2 inline __m256i AlphaLanes16(__m256i lanes) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, 0xFF), 0xFF);
}
KV_AVX2 inline __m256i BlendHalf(__m256i s, __m256i d) {
    const __m256i a = AlphaLanes16(s);
    return _mm256_add_epi16(Mul255x16(s, a), Mul255x16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
}
#endif

} // namespace

#if KV_GPU_X86
// The first count (below 8) pixels of a register stored, and loaded with the
// other lanes zero: in whole pieces of four, two and one, as masked moves
// are slow on some processors.
KV_AVX2 inline void StoreFirst(uint32_t* out, __m256i r, int count) {
    __m128i part = _mm256_castsi256_si128(r);
    if (count >= 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), part);
        part = _mm256_extracti128_si256(r, 1);
        out += 4, count -= 4;
    }
    if (count >= 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), part);
        part = _mm_srli_si128(part, 8);
        out += 2, count -= 2;
    }
    if (count) *out = uint32_t(_mm_cvtsi128_si32(part));
}
KV_AVX2 inline __m256i LoadFirst(const uint32_t* in, int count) {
    // Built in registers: a 256-bit load of values just stored piecewise
    // would wait for the stores to retire.
    __m128i low = _mm_setzero_si128(), part = low;
    const bool upper = count >= 4;
    if (upper) {
        low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        in += 4, count -= 4;
    }
    if (count >= 2) {
        part = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
        if (count == 3) part = _mm_insert_epi32(part, int32_t(in[2]), 2);
    } else if (count == 1) {
        part = _mm_cvtsi32_si128(int32_t(in[0]));
    }
    return upper ? _mm256_setr_m128i(low, part) : _mm256_castsi128_si256(part);
}
// Four samples from their texel pairs (left and right texel of the upper or
// lower row, 64 bits each): the pairs' bytes interleaved channel by channel
// so that one multiply-add of 16-bit lanes forms each row's blend, in 32-bit
// lanes; then the blend of the two rows. Pixels 0 and 2 come out in `even`,
// 1 and 3 in `odd`, each a 32-bit lane per channel.
struct Pairs4 {
    __m256i upper, lower; // the pairs of pixels 0, 1 | 2, 3
};
KV_AVX2 inline __m256i Rows4(
    const Pairs4& p, __m256i wuEven, __m256i wuOdd, __m256i wv0Even, __m256i wv0Odd, __m256i wv1Even, __m256i wv1Odd) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i interleave = _mm256_setr_epi8(
        0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i up = _mm256_shuffle_epi8(p.upper, interleave), low = _mm256_shuffle_epi8(p.lower, interleave);
    const __m256i topEven = _mm256_madd_epi16(_mm256_unpacklo_epi8(up, z), wuEven);
    const __m256i topOdd = _mm256_madd_epi16(_mm256_unpackhi_epi8(up, z), wuOdd);
    const __m256i bottomEven = _mm256_madd_epi16(_mm256_unpacklo_epi8(low, z), wuEven);
    const __m256i bottomOdd = _mm256_madd_epi16(_mm256_unpackhi_epi8(low, z), wuOdd);
    const __m256i round = _mm256_set1_epi32(32768);
    const __m256i even = _mm256_srli_epi32(
        _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(topEven, wv0Even), _mm256_mullo_epi32(bottomEven, wv1Even)), round),
        16);
    const __m256i odd = _mm256_srli_epi32(
        _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(topOdd, wv0Odd), _mm256_mullo_epi32(bottomOdd, wv1Odd)), round),
        16);
    return _mm256_packus_epi32(even, odd); // pixels 0, 1 | 2, 3 in 16-bit lanes
}

// Lane K of each 128-bit half in all four of its lanes: of Fixed8's order,
// pixels 0 | 2, 1 | 3, 4 | 6 and 5 | 7 for K = 0, 1, 2, 3.
template<int K>
KV_AVX2 inline __m256i Spread(__m256i x) {
    return _mm256_shuffle_epi32(x, K * 0x55);
}
// The texel pairs of four pixels whose indices are at[k0], at[k1], at[k2], at[k3].
KV_AVX2 inline __m256i Gather4(const uint32_t* base, const int32_t* at, int k0, int k1, int k2, int k3) {
    int64_t v[4];
    std::memcpy(&v[0], base + at[k0], 8);
    std::memcpy(&v[1], base + at[k1], 8);
    std::memcpy(&v[2], base + at[k2], 8);
    std::memcpy(&v[3], base + at[k3], 8);
    return _mm256_setr_epi64x(v[0], v[1], v[2], v[3]);
}
// The pairs of 32-bit texels in the two rows of four footprints.
struct PairsOf32 {
    const uint32_t *upper, *lower;
    KV_AVX2 Pairs4 operator()(const int32_t* at, int k0, int k1, int k2, int k3) const {
        return Pairs4{Gather4(upper, at, k0, k1, k2, k3), Gather4(lower, at, k0, k1, k2, k3)};
    }
};

// 16-bit texels, one in the low half of each 32-bit lane, widened as the
// scalar Expand functions do: shifts and masks within the lane.
KV_AVX2 inline __m256i Mask32(__m256i v, uint32_t mask) {
    return _mm256_and_si256(v, _mm256_set1_epi32(int32_t(mask)));
}
// A 5-bit channel at the bottom of each lane with its top bits repeated below it.
KV_AVX2 inline __m256i FiveToEight8(__m256i c) {
    return _mm256_or_si256(_mm256_slli_epi32(c, 3), _mm256_srli_epi32(c, 2));
}
struct WidenA4R4G4B4 {
    KV_AVX2 __m256i operator()(__m256i v) const {
        // Each nibble to the low half of its byte, then copied to the high half (×17).
        const __m256i spread = _mm256_or_si256(_mm256_or_si256(Mask32(v, 0xF), _mm256_slli_epi32(Mask32(v, 0xF0), 4)),
            _mm256_or_si256(_mm256_slli_epi32(Mask32(v, 0xF00), 8), _mm256_slli_epi32(Mask32(v, 0xF000), 12)));
        return _mm256_or_si256(spread, _mm256_slli_epi32(spread, 4));
    }
};
KV_AVX2 inline __m256i Colour555(__m256i v) {
    const __m256i r = FiveToEight8(Mask32(_mm256_srli_epi32(v, 10), 31));
    const __m256i g = FiveToEight8(Mask32(_mm256_srli_epi32(v, 5), 31));
    const __m256i b = FiveToEight8(Mask32(v, 31));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
}
struct WidenX1R5G5B5 {
    KV_AVX2 __m256i operator()(__m256i v) const {
        return _mm256_or_si256(Colour555(v), _mm256_set1_epi32(int32_t(0xFF000000u)));
    }
};
struct WidenA1R5G5B5 {
    KV_AVX2 __m256i operator()(__m256i v) const {
        // The top bit of the texel spread over the whole lane, kept in the alpha byte.
        const __m256i alpha = Mask32(_mm256_srai_epi32(_mm256_slli_epi32(v, 16), 31), 0xFF000000u);
        return _mm256_or_si256(Colour555(v), alpha);
    }
};
struct WidenR5G6B5 {
    KV_AVX2 __m256i operator()(__m256i v) const {
        const __m256i r = FiveToEight8(Mask32(_mm256_srli_epi32(v, 11), 31));
        const __m256i g6 = Mask32(_mm256_srli_epi32(v, 5), 63);
        const __m256i g = _mm256_or_si256(_mm256_slli_epi32(g6, 2), _mm256_srli_epi32(g6, 4));
        const __m256i b = FiveToEight8(Mask32(v, 31));
        return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)),
            _mm256_or_si256(b, _mm256_set1_epi32(int32_t(0xFF000000u))));
    }
};
// job(widen) for the widening of the format; 0 for formats without one.
template<class Job>
int With16BitFormat(Format format, const Job& job) {
    switch (format) {
    case Format::A4R4G4B4: return job(WidenA4R4G4B4{});
    case Format::A1R5G5B5: return job(WidenA1R5G5B5{});
    case Format::X1R5G5B5: return job(WidenX1R5G5B5{});
    case Format::R5G6B5: return job(WidenR5G6B5{});
    default: return 0;
    }
}

// The pairs of 16-bit texels in the two rows of four footprints (two texels
// in 32 bits), each texel widened into a lane of its own: the layout of
// PairsOf32.
KV_AVX2 inline __m256i Gather4Of16(const uint8_t* base, const int32_t* at, int k0, int k1, int k2, int k3) {
    uint32_t v[4];
    std::memcpy(&v[0], base + size_t(at[k0]) * 2, 4);
    std::memcpy(&v[1], base + size_t(at[k1]) * 2, 4);
    std::memcpy(&v[2], base + size_t(at[k2]) * 2, 4);
    std::memcpy(&v[3], base + size_t(at[k3]) * 2, 4);
    return _mm256_cvtepu16_epi32(_mm_setr_epi32(int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])));
}
template<class Widen>
struct PairsOf16 {
    const uint8_t *upper, *lower;
    Widen widen;
    KV_AVX2 Pairs4 operator()(const int32_t* at, int k0, int k1, int k2, int k3) const {
        return Pairs4{widen(Gather4Of16(upper, at, k0, k1, k2, k3)), widen(Gather4Of16(lower, at, k0, k1, k2, k3))};
    }
};

// The loop of BilinearStepsAvx2 over the texel pairs `pairs` reads, rows
// `pitch` texels apart.
template<class Pairs>
KV_AVX2 inline __attribute__((always_inline)) int BilinearStepsOf(
    const Pairs& pairs, size_t pitch, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
    constexpr int64_t kHalf = int64_t{1} << (kUvBits - 1);
    const __m256i k256 = _mm256_set1_epi32(256), kFraction = _mm256_set1_epi32(0xFF);
    const __m256i pitch8 = _mm256_set1_epi32(int32_t(pitch));
    const int64_t su = u - kHalf, sv = v - kHalf;
    __m256i u0 = _mm256_setr_epi64x(su, su + du, su + 2 * du, su + 3 * du);
    __m256i v0 = _mm256_setr_epi64x(sv, sv + dv, sv + 2 * dv, sv + 3 * dv);
    const __m256i du4 = _mm256_set1_epi64x(4 * du), dv4 = _mm256_set1_epi64x(4 * dv);
    const __m256i du8 = _mm256_set1_epi64x(8 * du), dv8 = _mm256_set1_epi64x(8 * dv);
    const __m256i lane = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7); // the pixel in each lane (Fixed8's order)
    alignas(32) int32_t at[8];
    for (int i = 0; i < n; i += 8) {
        const __m256i fu8 = Fixed8(u0, _mm256_add_epi64(u0, du4)), fv8 = Fixed8(v0, _mm256_add_epi64(v0, dv4));
        u0 = _mm256_add_epi64(u0, du8), v0 = _mm256_add_epi64(v0, dv8);
        // The lanes beyond the run read texel 0 (the footprint at the
        // texture's corner lies inside) and are not stored.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
            _mm256_and_si256(
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(fv8, 8), pitch8), _mm256_srli_epi32(fu8, 8)),
                live));
        const __m256i fu = _mm256_and_si256(fu8, kFraction), fv = _mm256_and_si256(fv8, kFraction);
        const __m256i wu = _mm256_or_si256(_mm256_sub_epi32(k256, fu), _mm256_slli_epi32(fu, 16));
        const __m256i wv0 = _mm256_sub_epi32(k256, fv);
        // Pixels 0 | 2, 1 | 3, 4 | 6 and 5 | 7 of the lanes' order.
        const __m256i a = Rows4(pairs(at, 0, 1, 4, 5), Spread<0>(wu), Spread<1>(wu), Spread<0>(wv0), Spread<1>(wv0),
            Spread<0>(fv), Spread<1>(fv));
        __m256i b = _mm256_setzero_si256();
        if (n - i > 4) // short runs (minified sprites) often fill half a group
            b = Rows4(pairs(at, 2, 3, 6, 7), Spread<2>(wu), Spread<3>(wu), Spread<2>(wv0), Spread<3>(wv0),
                Spread<2>(fv), Spread<3>(fv));
        // Bytes of pixels 0, 1, 4, 5 | 2, 3, 6, 7: put back in order.
        const __m256i r = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
        if (n - i >= 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
        else
            StoreFirst(out + i, r, n - i);
    }
    return n;
}

KV_AVX2 int BilinearStepsAvx2(
    const uint32_t* texels, size_t pitch, int64_t u, int64_t v, int64_t du, int64_t dv, int n, uint32_t* out) {
    return BilinearStepsOf(PairsOf32{texels, texels + pitch}, pitch, u, v, du, dv, n, out);
}

struct Steps16Job {
    const uint8_t* texels;
    size_t pitch;
    int64_t u, v, du, dv;
    int n;
    uint32_t* out;
    template<class Widen>
    KV_AVX2 int operator()(Widen widen) const {
        const PairsOf16<Widen> pairs{texels, texels + pitch * 2, widen};
        return BilinearStepsOf(pairs, pitch, u, v, du, dv, n, out);
    }
};
int BilinearSteps16Avx2(Format format, const uint8_t* texels, size_t pitch, int64_t u, int64_t v, int64_t du,
    int64_t dv, int n, uint32_t* out) {
    return With16BitFormat(format, Steps16Job{texels, pitch, u, v, du, dv, n, out});
}

struct WidenJob {
    const uint8_t* in;
    int count;
    uint32_t* out;
    template<class Widen>
    KV_AVX2 int operator()(Widen widen) const {
        int i = 0;
        for (; i + 8 <= count; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                widen(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(i) * 2)))));
        if (i < count) { // the last few through a copy, reading nothing past them
            uint16_t rest[8] = {};
            std::memcpy(rest, in + size_t(i) * 2, size_t(count - i) * 2);
            StoreFirst(out + i, widen(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rest)))),
                count - i);
        }
        return count;
    }
};
int WidenTexelsAvx2(Format format, const uint8_t* in, int count, uint32_t* out) {
    return With16BitFormat(format, WidenJob{in, count, out});
}

// A run's colours combined with its texels as `use` says, eight pixels at a
// time (the tail in pieces); `colours` gives the next eight colours as two
// registers of 16-bit channels, pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 (the
// order unpacking texels from bytes gives).
template<class Colours>
KV_AVX2 inline void CombineRun(const uint32_t* tex, TexelUse use, int n, uint32_t* out, Colours& colours) {
    const __m256i z = _mm256_setzero_si256(), rgb = _mm256_set1_epi32(0x00FFFFFF);
    for (int i = 0; i < n; i += 8) {
        const bool whole = n - i >= 8;
        __m256i low, high;
        colours.Next(low, high);
        __m256i r;
        if (use == TexelUse::None) {
            r = _mm256_packus_epi16(low, high);
        } else {
            const __m256i t =
                whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tex + i)) : LoadFirst(tex + i, n - i);
            r = _mm256_packus_epi16(
                Mul255x16(_mm256_unpacklo_epi8(t, z), low), Mul255x16(_mm256_unpackhi_epi8(t, z), high));
            if (use == TexelUse::ModulateColour)
                r = _mm256_or_si256(_mm256_and_si256(r, rgb), _mm256_andnot_si256(rgb, t));
        }
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
        else
            StoreFirst(out + i, r, n - i);
    }
}

// The low 32 bits of four values, read and put together one by one: they
// were just stored one by one, and a wide load of them would wait for those
// stores to retire.
KV_AVX2 inline __m128i Low32Of4(const int64_t* v) {
    __m128i r = _mm_cvtsi32_si128(int32_t(v[0]));
    r = _mm_insert_epi32(r, int32_t(v[1]), 1);
    r = _mm_insert_epi32(r, int32_t(v[2]), 2);
    r = _mm_insert_epi32(r, int32_t(v[3]), 3);
    __asm__("" : "+x"(r)); // kept as built
    return r;
}
// Stepped colours: 32-bit fixed-point lanes kept as four registers holding
// pixels (0, 4), (1, 5), (2, 6), (3, 7), so that the in-lane packs put the
// pixels in the order above; clamped to 0..255. Lanes wrap as the 64-bit sums
// truncated to 32 bits would, and those fit (ColoursFitLanes).
struct SteppedColours {
    __m256i c0, c1, c2, c3, step8;
    KV_AVX2 explicit SteppedColours(const SpanAttrs& a) {
        const __m256i base = _mm256_broadcastsi128_si256(Low32Of4(a.c));
        const __m256i step = _mm256_broadcastsi128_si256(Low32Of4(a.dc));
        c0 = _mm256_add_epi32(base, _mm256_mullo_epi32(step, _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4)));
        c1 = _mm256_add_epi32(c0, step), c2 = _mm256_add_epi32(c1, step), c3 = _mm256_add_epi32(c2, step);
        step8 = _mm256_slli_epi32(step, 3);
    }
    KV_AVX2 void Next(__m256i& low, __m256i& high) {
        const __m256i z = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
        low = _mm256_packs_epi32(_mm256_srai_epi32(c0, kColourBits), _mm256_srai_epi32(c1, kColourBits));
        high = _mm256_packs_epi32(_mm256_srai_epi32(c2, kColourBits), _mm256_srai_epi32(c3, kColourBits));
        low = _mm256_min_epi16(_mm256_max_epi16(low, z), k255);
        high = _mm256_min_epi16(_mm256_max_epi16(high, z), k255);
        c0 = _mm256_add_epi32(c0, step8), c1 = _mm256_add_epi32(c1, step8);
        c2 = _mm256_add_epi32(c2, step8), c3 = _mm256_add_epi32(c3, step8);
    }
};
struct FlatColours {
    __m256i lanes;
    KV_AVX2 explicit FlatColours(uint32_t flat)
        : lanes(_mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(flat)), _mm256_setzero_si256())) {}
    KV_AVX2 void Next(__m256i& low, __m256i& high) const { low = high = lanes; }
};

KV_AVX2 int GouraudAvx2(const SpanAttrs& a, const uint32_t* tex, TexelUse use, int n, uint32_t* out) {
    if (!ColoursFitLanes(a)) return 0;
    SteppedColours colours(a);
    CombineRun(tex, use, n, out, colours);
    return n;
}
KV_AVX2 int FlatAvx2(uint32_t flat, const uint32_t* tex, TexelUse use, int n, uint32_t* out) {
    FlatColours colours(flat);
    CombineRun(tex, use, n, out, colours);
    return n;
}

KV_AVX2 int SplitPairsAvx2(const uint32_t* in, int n, uint32_t* even, uint32_t* odd) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(in + 2 * i));
        const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(in + 2 * i + 8));
        // In each 128-bit half the even (odd) words of a, then of b: put
        // the halves' pieces back in order.
        const __m256i e = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i o = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(even + i), _mm256_permute4x64_epi64(e, 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(odd + i), _mm256_permute4x64_epi64(o, 0xD8));
    }
    return i;
}

KV_AVX2 int CopyOrAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t orMask) {
    const __m256i orm = _mm256_set1_epi32(int32_t(orMask));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), orm));
    if (i < n) {
        StoreFirst(dst + i, _mm256_or_si256(LoadFirst(src + i, n - i), orm), n - i);
    }
    return n;
}

KV_AVX2 int BlendSrcAlphaAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t writeMask, uint32_t orMask) {
    const __m256i z = _mm256_setzero_si256(), wm = _mm256_set1_epi32(int32_t(writeMask)),
                  keep = _mm256_set1_epi32(int32_t(~writeMask)), orm = _mm256_set1_epi32(int32_t(orMask));
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Sprites are mostly clear or opaque: with alpha 0 the blend gives
        // the target's pixel, with 255 the source's, exactly.
        __m256i r;
        if (_mm256_testz_si256(s, alpha))
            r = d;
        else if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), alpha)) == -1)
            r = s;
        else
            r = _mm256_packus_epi16(BlendHalf(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z)),
                BlendHalf(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
            _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(r, wm), _mm256_and_si256(d, keep)), orm));
    }
    return i;
}
#undef KV_AVX2
#else
int BilinearStepsAvx2(const uint32_t*, size_t, int64_t, int64_t, int64_t, int64_t, int, uint32_t*) { return 0; }
int BilinearSteps16Avx2(Format, const uint8_t*, size_t, int64_t, int64_t, int64_t, int64_t, int, uint32_t*) {
    return 0;
}
int WidenTexelsAvx2(Format, const uint8_t*, int, uint32_t*) { return 0; }
int GouraudAvx2(const SpanAttrs&, const uint32_t*, TexelUse, int, uint32_t*) { return 0; }
int FlatAvx2(uint32_t, const uint32_t*, TexelUse, int, uint32_t*) { return 0; }
int SplitPairsAvx2(const uint32_t*, int, uint32_t*, uint32_t*) { return 0; }
int CopyOrAvx2(const uint32_t*, uint32_t*, int, uint32_t) { return 0; }
int BlendSrcAlphaAvx2(const uint32_t*, uint32_t*, int, uint32_t, uint32_t) { return 0; }
#endif

void BilinearFixed(SimdLevel level, const FixedFootprints& f, int n, uint32_t* out) {
    int done = 0;
#if KV_GPU_X86
    if (f.fu == kHalfTexelWeight && f.fv == kHalfTexelWeight && level != SimdLevel::Plain) {
        if (level == SimdLevel::Avx2) done = MeanOfFourAvx2(f, n, out);
        const FixedFootprints rest{f.t00 + done, f.t10 + done, f.t01 + done, f.t11 + done, f.fu, f.fv};
        done += MeanOfFourSse2(rest, n - done, out + done);
        BilinearFixedPlain(f, done, n, out);
        return;
    }
    if (level == SimdLevel::Avx2)
        done = BilinearFixedAvx2(f, n, out);
    else if (level == SimdLevel::Sse2)
        done = BilinearFixedSse2(f, n, out);
    if (level == SimdLevel::Avx2 && n - done >= 4) {
        const FixedFootprints rest{f.t00 + done, f.t10 + done, f.t01 + done, f.t11 + done, f.fu, f.fv};
        done += BilinearFixedSse2(rest, n - done, out + done);
    }
#else
    (void)level;
#endif
    BilinearFixedPlain(f, done, n, out);
}

void BilinearVarying(SimdLevel level, const Footprints& f, int n, uint32_t* out) {
    int done = 0;
#if KV_GPU_X86
    if (level != SimdLevel::Plain) done = BilinearVaryingSse2(f, n, out);
#else
    (void)level;
#endif
    for (int i = done; i < n; ++i) out[i] = BilinearPixel(f.t00[i], f.t10[i], f.t01[i], f.t11[i], f.fu[i], f.fv[i]);
}

SimdLevel BestSimdLevel() {
#if KV_GPU_X86
    static const SimdLevel best = __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
    return best;
#else
    return SimdLevel::Plain;
#endif
}

} // namespace gpu::detail
