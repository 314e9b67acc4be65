/*
 * Checks that the SIMD row kernels give byte for byte the same rows as the scalar ones, which
 * serve as the reference. The scalar blend is first pinned to hand-computed values, so that
 * agreeing with it means something. The blend tests then build rows of four-byte pixels with alpha
 * last and hand them to a shared helper, which runs each available kernel set on its own copy. The
 * opaque-row test does its own comparing, because that kernel works in place on a single row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include <kestrova/raster/BlendKernels.h>

using namespace Kestrova;

namespace {

// SSE2 is taken as present, while the AVX2 getter may return null, in which case that set is left
// out and the tests still pass.
std::vector<const TRowKernels*> VectorKernels() {
    std::vector<const TRowKernels*> sets{&SSE2RowKernels()};
    if (const TRowKernels* avx2 = AVX2RowKernels()) sets.push_back(avx2);
    return sets;
}

// Runs blend on copies of dst with every kernel set and compares each to the reference bytes.
void ExpectSameAsReference(const std::vector<std::uint8_t>& dst, const std::vector<std::uint8_t>& src,
                           std::int32_t offset, std::int32_t count) {
    for (bool writeAlpha : {false, true}) {
        std::vector<std::uint8_t> expected = dst;
        // The offset shifts both pointers by whole pixels, so kernels also start at addresses off
        // a vector boundary.
        ScalarRowKernels().BlendRow(expected.data() + offset * 4, src.data() + offset * 4, count, writeAlpha);
        for (const TRowKernels* set : VectorKernels()) {
            SCOPED_TRACE(testing::Message() << set->Name << " writeAlpha=" << writeAlpha << " offset=" << offset
                                            << " count=" << count);
            std::vector<std::uint8_t> actual = dst;
            set->BlendRow(actual.data() + offset * 4, src.data() + offset * 4, count, writeAlpha);
            // Whole buffers are compared, not just the blended span, so a write before the offset
            // or past the count fails too.
            ASSERT_EQ(actual, expected);
        }
    }
}

}  // namespace

TEST(BlendKernels, ReferenceFollowsTheBlendRule) {
    struct Case {
        std::uint8_t a, d, s, expected;
    };
    // Colours are not premultiplied: (200 * 128 + 100 * 127) / 255 is 150.2, giving 150. Alpha 0
    // must keep the destination and 255 must copy the source exactly.
    const Case cases[] = {{128, 100, 200, 150}, {1, 255, 255, 255}, {254, 0, 0, 0}, {128, 0, 255, 128},
                          {0, 77, 200, 77},     {255, 77, 200, 200}};
    for (const Case& c : cases) {
        std::uint8_t dst[4] = {c.d, c.d, c.d, 9};
        const std::uint8_t src[4] = {c.s, c.s, c.s, c.a};
        ScalarRowKernels().BlendRow(dst, src, 1, false);
        EXPECT_EQ(dst[0], c.expected) << int(c.a);
        EXPECT_EQ(dst[2], c.expected) << int(c.a);
        EXPECT_EQ(dst[3], 9);
    }
}

TEST(BlendKernels, EveryAlphaAgainstEveryDestinationMatchesReference) {
    // Every source alpha against every destination byte, with colour bytes that vary per pixel.
    std::vector<std::uint8_t> dst, src;
    for (int a = 0; a < 256; ++a)
        for (int d = 0; d < 256; ++d) {
            const auto s = static_cast<std::uint8_t>(d * 7 + a * 13);
            // Each colour channel runs through all 256 values for a given alpha, since inverting
            // or XORing d only reorders them.
            dst.insert(dst.end(), {std::uint8_t(d), std::uint8_t(255 - d), std::uint8_t(d ^ 0x5A), std::uint8_t(a ^ d)});
            src.insert(src.end(), {s, std::uint8_t(255 - s), std::uint8_t(s + 1), std::uint8_t(a)});
        }
    ExpectSameAsReference(dst, src, 0, static_cast<std::int32_t>(dst.size() / 4));
}

TEST(BlendKernels, RandomRowsWithRunsMatchReference) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::int32_t pixels = 160;
    for (int round = 0; round < 60; ++round) {
        std::vector<std::uint8_t> dst(pixels * 4), src(pixels * 4);
        for (auto& b : dst) b = static_cast<std::uint8_t>(byte(random));
        for (auto& b : src) b = static_cast<std::uint8_t>(byte(random));
        // Skin-like alpha: runs of 0 and 255 of random lengths between random pixels.
        if (round % 2) {
            for (std::int32_t k = 0; k < pixels;) {
                // Kind 0 clears the alphas of the run, 1 sets them to 255, and 2 keeps the random
                // ones.
                const int len = 1 + byte(random) % 24;
                const int kind = byte(random) % 3;
                for (int n = 0; n < len && k < pixels; ++n, ++k)
                    if (kind < 2) src[k * 4 + 3] = kind ? 255 : 0;
            }
        }
        const std::int32_t offset = byte(random) % 8;
        // The span stays inside the row: offset 7 allows counts 0 to 153, and 7 + 153 is 160.
        const std::int32_t count = byte(random) % (pixels - offset + 1);
        ExpectSameAsReference(dst, src, offset, count);
    }
}

TEST(BlendKernels, MakeOpaqueRowsMatchReference) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::int32_t count : {0, 1, 3, 4, 7, 8, 9, 17, 33, 100}) {
        std::vector<std::uint8_t> row(count * 4);
        for (std::size_t k = 0; k < row.size(); ++k)
            row[k] = static_cast<std::uint8_t>(k % 4 == 3 && byte(random) < 128 ? 0 : byte(random));
        std::vector<std::uint8_t> expected = row;
        ScalarRowKernels().MakeOpaqueRow(expected.data(), count);
        // Tests the reference itself: only alpha 0 becomes 255, while 254, say, stays.
        for (std::int32_t k = 0; k < count; ++k)
            EXPECT_EQ(expected[k * 4 + 3], row[k * 4 + 3] == 0 ? 255 : row[k * 4 + 3]);
        for (const TRowKernels* set : VectorKernels()) {
            std::vector<std::uint8_t> actual = row;
            set->MakeOpaqueRow(actual.data(), count);
            EXPECT_EQ(actual, expected) << set->Name << " count=" << count;
        }
    }
    // One transparent pixel among opaque ones, wherever it falls in a block.
    for (std::int32_t at : {0, 5, 31, 32, 63, 64, 95, 99}) {
        // The other alphas are 200, not 255, so a kernel that overwrites every alpha is caught.
        std::vector<std::uint8_t> row(100 * 4, 200);
        row[at * 4 + 3] = 0;
        for (const TRowKernels* set : VectorKernels()) {
            std::vector<std::uint8_t> actual = row;
            set->MakeOpaqueRow(actual.data(), 100);
            std::vector<std::uint8_t> expected(100 * 4, 200);
            expected[at * 4 + 3] = 255;
            EXPECT_EQ(actual, expected) << set->Name << " at=" << at;
        }
    }
}
