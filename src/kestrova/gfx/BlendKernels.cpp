// SPDX-License-Identifier: MIT
#include <kestrova/gfx/BlendKernels.h>

// The vector kernels are x86-64's: SSE2 is part of every such processor, AVX2 is asked of the
// processor at run time. On any other processor the scalar kernels are the only set.
#if defined(__x86_64__) || defined(_M_X64)
#define KESTROVA_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace Kestrova {

namespace {

// The reference: the three alpha cases written out as the blend rule states them.
void BlendRowScalar(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count, bool writeAlpha) {
    for (std::int32_t k = 0; k < count; ++k, dst += 4, src += 4) {
        const unsigned a = src[3];
        if (a == 0) {
            if (writeAlpha) dst[3] = 0;
        } else if (a == 255) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            if (writeAlpha) dst[3] = 255;
        } else {
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<std::uint8_t>(((255 - a) * dst[c] + a * src[c] + 255) >> 8);
            if (writeAlpha) dst[3] = static_cast<std::uint8_t>(a);
        }
    }
}

void CopyColorRowScalar(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k, dst += 4, src += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

void MakeOpaqueRowScalar(std::uint8_t* row, std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k, row += 4)
        if (row[3] == 0) row[3] = 255;
}

#ifdef KESTROVA_X86_KERNELS

// The vector kernels use the blend rule in one formula for every alpha: with a = 0 it gives
// (255 * D + 255) div 256 = D and with a = 255 it gives S, so the three cases agree with it. The
// sum (255 - a) * D + a * S + 255 never exceeds 65 280 and fits an unsigned 16-bit lane. Runs of
// alpha 0 and 255 take shortcuts that skip the arithmetic.

template <bool WriteAlpha>
inline __m128i Blend4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i sLo = _mm_unpacklo_epi8(s, zero);
    const __m128i sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero);
    const __m128i dHi = _mm_unpackhi_epi8(d, zero);
    const __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, 0xFF), 0xFF);
    const __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, 0xFF), 0xFF);
    const __m128i rLo = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(c255, aLo)), _mm_mullo_epi16(sLo, aLo)), c255), 8);
    const __m128i rHi = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(c255, aHi)), _mm_mullo_epi16(sHi, aHi)), c255), 8);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i r = _mm_andnot_si128(alpha, _mm_packus_epi16(rLo, rHi));
    return _mm_or_si128(r, _mm_and_si128(WriteAlpha ? s : d, alpha));
}

template <bool WriteAlpha>
void BlendRowSSE2T(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    std::int32_t k = 0;
    for (; k + 4 <= count; k += 4, dst += 16, src += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i sa = _mm_and_si128(s, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) {
            if (WriteAlpha) {
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_andnot_si128(alpha, d));
            }
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha)) == 0xFFFF) {
            if (WriteAlpha) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
            } else {
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                                 _mm_or_si128(_mm_andnot_si128(alpha, s), _mm_and_si128(d, alpha)));
            }
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), Blend4<WriteAlpha>(d, s));
    }
    BlendRowScalar(dst, src, count - k, WriteAlpha);
}

void BlendRowSSE2(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count, bool writeAlpha) {
    if (writeAlpha)
        BlendRowSSE2T<true>(dst, src, count);
    else
        BlendRowSSE2T<false>(dst, src, count);
}

void MakeOpaqueRowSSE2(std::uint8_t* row, std::int32_t count) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    std::int32_t k = 0;
    for (; k + 4 <= count; k += 4, row += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero);
        if (_mm_movemask_epi8(transparent) == 0) continue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_or_si128(v, _mm_and_si128(transparent, alpha)));
    }
    MakeOpaqueRowScalar(row, count - k);
}

void CopyColorRowSSE2(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::int32_t k = 0;
    for (; k + 4 <= count; k += 4, dst += 16, src += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_andnot_si128(alpha, s), _mm_and_si128(d, alpha)));
    }
    CopyColorRowScalar(dst, src, count - k);
}

template <bool WriteAlpha>
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i d, __m256i s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i sLo = _mm256_unpacklo_epi8(s, zero);
    const __m256i sHi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dLo = _mm256_unpacklo_epi8(d, zero);
    const __m256i dHi = _mm256_unpackhi_epi8(d, zero);
    // Each pixel's alpha spread over its four 16-bit lanes, straight from the source bytes (the
    // shuffle works within 128-bit lanes like the unpacking): pixels 0 and 1, then 2 and 3.
    const __m256i spreadLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                                              -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spreadHi = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1,
                                              11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m256i aLo = _mm256_shuffle_epi8(s, spreadLo);
    const __m256i aHi = _mm256_shuffle_epi8(s, spreadHi);
    const __m256i rLo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dLo, _mm256_sub_epi16(c255, aLo)),
                                          _mm256_mullo_epi16(sLo, aLo)),
                         c255),
        8);
    const __m256i rHi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dHi, _mm256_sub_epi16(c255, aHi)),
                                          _mm256_mullo_epi16(sHi, aHi)),
                         c255),
        8);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Unpacking and packing both work within 128-bit lanes, so the pixels come back in order.
    const __m256i r = _mm256_andnot_si256(alpha, _mm256_packus_epi16(rLo, rHi));
    return _mm256_or_si256(r, _mm256_and_si256(WriteAlpha ? s : d, alpha));
}

template <bool WriteAlpha>
__attribute__((target("avx2"))) void BlendRowAVX2T(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::int32_t k = 0;
    for (; k + 8 <= count; k += 8, dst += 32, src += 32) {
        // A kilobyte ahead, once per cache line of each.
        if ((k & 15) == 0) {
            _mm_prefetch(reinterpret_cast<const char*>(src + 1024), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(dst + 1024), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(src + 1088), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(dst + 1088), _MM_HINT_T0);
        }
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i sa = _mm256_and_si256(s, alpha);
        // All alpha 0: no bit of sa set. All alpha 255: no alpha bit missing from sa.
        if (_mm256_testz_si256(sa, sa)) {
            if (WriteAlpha) {
                const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_andnot_si256(alpha, d));
            }
            continue;
        }
        if (_mm256_testc_si256(sa, alpha)) {
            if (WriteAlpha) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
            } else {
                const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                                    _mm256_or_si256(_mm256_andnot_si256(alpha, s), _mm256_and_si256(d, alpha)));
            }
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), Blend8<WriteAlpha>(d, s));
    }
    // The upper halves are cleared before the tail and so on every way out: legacy SSE code that
    // runs after a kernel (the tail's, or the caller's pixman, cairo, codecs) would otherwise pay
    // a state transition on every instruction.
    _mm256_zeroupper();
    BlendRowSSE2T<WriteAlpha>(dst, src, count - k);
}

__attribute__((target("avx2"))) void BlendRowAVX2(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count,
                                                  bool writeAlpha) {
    if (writeAlpha)
        BlendRowAVX2T<true>(dst, src, count);
    else
        BlendRowAVX2T<false>(dst, src, count);
}

__attribute__((target("avx2"))) void MakeOpaqueRowAVX2(std::uint8_t* row, std::int32_t count) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    std::int32_t k = 0;
    // Most pixels are opaque already: 32 pixels at a time are tested together and, when none has
    // alpha 0, left unwritten.
    for (; k + 32 <= count; k += 32, row += 128) {
        __m256i any = zero;
        for (int b = 0; b < 4; ++b) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32 * b));
            any = _mm256_or_si256(any, _mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), zero));
        }
        if (_mm256_testz_si256(any, any)) continue;
        for (int b = 0; b < 4; ++b) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32 * b));
            const __m256i transparent = _mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), zero);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 32 * b),
                                _mm256_or_si256(v, _mm256_and_si256(transparent, alpha)));
        }
    }
    for (; k + 8 <= count; k += 8, row += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
        const __m256i transparent = _mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), zero);
        if (_mm256_testz_si256(transparent, transparent)) continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_or_si256(v, _mm256_and_si256(transparent, alpha)));
    }
    // Clean upper halves before the SSE tail and on return, as in BlendRowAVX2T.
    _mm256_zeroupper();
    MakeOpaqueRowSSE2(row, count - k);
}

__attribute__((target("avx2"))) void CopyColorRowAVX2(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::int32_t k = 0;
    for (; k + 8 <= count; k += 8, dst += 32, src += 32) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                            _mm256_or_si256(_mm256_andnot_si256(alpha, s), _mm256_and_si256(d, alpha)));
    }
    _mm256_zeroupper();
    CopyColorRowSSE2(dst, src, count - k);
}

constexpr TRowKernels SSE2Set{"sse2", BlendRowSSE2, MakeOpaqueRowSSE2, CopyColorRowSSE2};
constexpr TRowKernels AVX2Set{"avx2", BlendRowAVX2, MakeOpaqueRowAVX2, CopyColorRowAVX2};

#endif  // KESTROVA_X86_KERNELS

constexpr TRowKernels ScalarSet{"scalar", BlendRowScalar, MakeOpaqueRowScalar, CopyColorRowScalar};

}  // namespace

const TRowKernels& ScalarRowKernels() { return ScalarSet; }

#ifdef KESTROVA_X86_KERNELS
const TRowKernels* SSE2RowKernels() { return &SSE2Set; }

// The processor is asked once; every draw after that takes the set chosen then.
const TRowKernels* AVX2RowKernels() {
    static const TRowKernels* const supported = __builtin_cpu_supports("avx2") ? &AVX2Set : nullptr;
    return supported;
}
#else
const TRowKernels* SSE2RowKernels() { return nullptr; }
const TRowKernels* AVX2RowKernels() { return nullptr; }
#endif

// The fastest set there is, falling back to the next one down: AVX2, SSE2, scalar.
const TRowKernels& RowKernels() {
    static const TRowKernels& chosen = AVX2RowKernels()   ? *AVX2RowKernels()
                                       : SSE2RowKernels() ? *SSE2RowKernels()
                                                          : ScalarSet;
    return chosen;
}

}  // namespace Kestrova
