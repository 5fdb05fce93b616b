// The rasterizer's vector loops: bilinear filtering in SSE2 and AVX2 (with
// one set of weights for a run, which is what a texture drawn at its own
// size, or at a whole number of texels per pixel, along its rows needs, or a
// set per pixel) and alpha blending in AVX2; and the choice of instruction
// set at start.
#include "platform/gpu/RasterKernels.h"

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

KV_AVX2 int BilinearFixedAvx2(const FixedFootprints& f, int n, uint32_t* out) {
    const __m256i z = _mm256_setzero_si256();
    const Weights8 w{_mm256_set1_epi16(short(256 - f.fu)), _mm256_set1_epi16(short(f.fu)),
        _mm256_set1_epi16(short(256 - f.fv)), _mm256_set1_epi16(short(f.fv))};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t00 + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t10 + i));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t01 + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.t11 + i));
        const __m256i lo = Blend8(_mm256_unpacklo_epi8(a, z), _mm256_unpacklo_epi8(b, z), _mm256_unpacklo_epi8(c, z),
            _mm256_unpacklo_epi8(d, z), w);
        const __m256i hi = Blend8(_mm256_unpackhi_epi8(a, z), _mm256_unpackhi_epi8(b, z), _mm256_unpackhi_epi8(c, z),
            _mm256_unpackhi_epi8(d, z), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

KV_AVX2 inline __m256i Mul255x16(__m256i x, __m256i f) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, f), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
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
KV_AVX2 int BlendSrcAlphaAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t writeMask, uint32_t orMask) {
    const __m256i z = _mm256_setzero_si256(), wm = _mm256_set1_epi32(int32_t(writeMask)),
                  keep = _mm256_set1_epi32(int32_t(~writeMask)), orm = _mm256_set1_epi32(int32_t(orMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i r = _mm256_packus_epi16(BlendHalf(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z)),
            BlendHalf(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
            _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(r, wm), _mm256_and_si256(d, keep)), orm));
    }
    return i;
}
#undef KV_AVX2
#else
int BlendSrcAlphaAvx2(const uint32_t*, uint32_t*, int, uint32_t, uint32_t) { return 0; }
#endif

void BilinearFixed(SimdLevel level, const FixedFootprints& f, int n, uint32_t* out) {
    int done = 0;
#if KV_GPU_X86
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
