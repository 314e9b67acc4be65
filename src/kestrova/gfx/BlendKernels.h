// SPDX-License-Identifier: MIT
// Row kernels for the surface's pixel operations: blending image pixels into surface pixels and
// making transparent pixels opaque. The scalar set is the reference, and the only set on processors
// other than x86-64; there the SSE2 and AVX2 sets give exactly its bytes. The fastest set the
// processor runs is chosen once, at the first draw; the AVX2 set leaves the upper halves of the
// vector registers clean on every way out.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

namespace Kestrova {

struct KESTROVA_API TRowKernels {
    const char* Name = "";
    // Blends count BGRA pixels of src into dst: per colour byte ((255 - a) * D + a * S + 255) div 256
    // with a the source alpha; alpha 0 leaves the colour, alpha 255 replaces it. With writeAlpha the
    // destination alpha becomes the source alpha, otherwise it is kept.
    void (*BlendRow)(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count, bool writeAlpha) = nullptr;
    // Gives alpha 255 to each of count pixels whose alpha is 0; colour bytes are kept.
    void (*MakeOpaqueRow)(std::uint8_t* row, std::int32_t count) = nullptr;
    // Copies the colour bytes of count pixels and keeps the destination's alpha: what BlendRow
    // without writeAlpha does with a source whose every alpha is 255.
    void (*CopyColorRow)(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) = nullptr;
};

KESTROVA_API const TRowKernels& ScalarRowKernels();
// Null on processors other than x86-64.
KESTROVA_API const TRowKernels* SSE2RowKernels();
// Null when the processor lacks AVX2 (or is no x86-64 processor).
KESTROVA_API const TRowKernels* AVX2RowKernels();
// The fastest set this processor runs.
KESTROVA_API const TRowKernels& RowKernels();

}  // namespace Kestrova
