// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include <kestrova/gfx/BlendKernels.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace Kestrova;

namespace {

// The vector sets this processor runs (none but on x86-64).
std::vector<const TRowKernels*> VectorKernels() {
    std::vector<const TRowKernels*> sets;
    for (const TRowKernels* set : {SSE2RowKernels(), AVX2RowKernels()})
        if (set != nullptr) sets.push_back(set);
    return sets;
}

// Runs blend on copies of dst with every kernel set and compares each to the reference bytes.
void ExpectSameAsReference(const std::vector<std::uint8_t>& dst, const std::vector<std::uint8_t>& src,
                           std::int32_t offset, std::int32_t count) {
    for (bool writeAlpha : {false, true}) {
        std::vector<std::uint8_t> expected = dst;
        ScalarRowKernels().BlendRow(expected.data() + offset * 4, src.data() + offset * 4, count, writeAlpha);
        for (const TRowKernels* set : VectorKernels()) {
            SCOPED_TRACE(testing::Message() << set->Name << " writeAlpha=" << writeAlpha << " offset=" << offset
                                            << " count=" << count);
            std::vector<std::uint8_t> actual = dst;
            set->BlendRow(actual.data() + offset * 4, src.data() + offset * 4, count, writeAlpha);
            ASSERT_EQ(actual, expected);
        }
    }
}

}  // namespace

TEST(BlendKernels, ReferenceFollowsTheBlendRule) {
    struct Case {
        std::uint8_t a, d, s, expected;
    };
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
                const int len = 1 + byte(random) % 24;
                const int kind = byte(random) % 3;
                for (int n = 0; n < len && k < pixels; ++n, ++k)
                    if (kind < 2) src[k * 4 + 3] = kind ? 255 : 0;
            }
        }
        const std::int32_t offset = byte(random) % 8;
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

// Copying the colour of an opaque source is the blend of alpha 255 without writeAlpha.
TEST(BlendKernels, CopyColorRowsAreTheBlendOfOpaquePixels) {
    std::mt19937 random(9);
    for (std::int32_t count : {0, 1, 3, 4, 7, 8, 9, 17, 33, 100}) {
        std::vector<std::uint8_t> src(count * 4), dst(count * 4);
        for (std::size_t k = 0; k < src.size(); ++k) {
            src[k] = k % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
            dst[k] = static_cast<std::uint8_t>(random());
        }
        std::vector<std::uint8_t> expected = dst;
        ScalarRowKernels().BlendRow(expected.data(), src.data(), count, false);
        for (const TRowKernels* set : {&ScalarRowKernels(), SSE2RowKernels(), AVX2RowKernels()}) {
            if (set == nullptr) continue;
            std::vector<std::uint8_t> actual = dst;
            set->CopyColorRow(actual.data(), src.data(), count);
            EXPECT_EQ(actual, expected) << set->Name << " count=" << count;
        }
    }
}

// Draws take the fastest set the processor runs, and the next one down without it: AVX2, then SSE2
// (every x86-64 processor), then the scalar set, which is all there is elsewhere.
TEST(BlendKernels, DrawsTakeTheFastestSetThereIs) {
    const TRowKernels* expected = AVX2RowKernels() ? AVX2RowKernels() : SSE2RowKernels() ? SSE2RowKernels() : &ScalarRowKernels();
    EXPECT_EQ(&RowKernels(), expected) << RowKernels().Name;
#if defined(__x86_64__)
    EXPECT_NE(SSE2RowKernels(), nullptr);
    EXPECT_EQ(AVX2RowKernels() != nullptr, __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_EQ(SSE2RowKernels(), nullptr);
    EXPECT_EQ(AVX2RowKernels(), nullptr);
#endif
}

#if defined(__x86_64__)
namespace {

// XINUSE, read with XGETBV(ECX = 1), has bit 2 set while the upper halves of the vector registers
// may hold data; legacy SSE instructions run slowly in that state on many processors. Readable
// when CPUID leaf 0xD, subleaf 1 reports XGETBV with ECX = 1.
bool CanReadUpperState() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 0xD) return false;
    __cpuid_count(0xD, 1, a, b, c, d);
    return (a & 4u) != 0;
}

bool UpperStateDirty() {
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 4u) != 0;
}

}  // namespace

// Every way out of the AVX2 kernels, full blocks and tails of every length, with the alpha runs
// that take shortcuts and the ones that blend, leaves the upper halves clean.
TEST(BlendKernels, AVX2KernelsLeaveTheUpperStateClean) {
    const TRowKernels* avx2 = AVX2RowKernels();
    if (avx2 == nullptr || !CanReadUpperState()) GTEST_SKIP() << "no AVX2 or no XINUSE";
    // The probe sees dirty state: all ones in ymm0, then cleared again.
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
    ASSERT_TRUE(UpperStateDirty());
    asm volatile("vzeroupper" ::: "xmm0");
    ASSERT_FALSE(UpperStateDirty());

    std::mt19937 random(7);
    for (std::uint32_t alpha : {0x00000000u, 0xFF000000u, 0x80000000u, 0xFFFFFFFFu}) {
        for (std::int32_t count : {0, 1, 5, 8, 13, 16, 31, 32, 39, 64, 100}) {
            SCOPED_TRACE(testing::Message() << "alpha " << (alpha >> 24) << " count " << count);
            std::vector<std::uint32_t> src(static_cast<std::size_t>(count) + 1), dst(src.size());
            for (std::uint32_t& p : src) p = (random() & 0x00FFFFFFu) | (alpha == 0xFFFFFFFFu ? random() << 24 : alpha);
            for (std::uint32_t& p : dst) p = random();
            for (bool writeAlpha : {false, true}) {
                avx2->BlendRow(reinterpret_cast<std::uint8_t*>(dst.data()),
                               reinterpret_cast<const std::uint8_t*>(src.data()), count, writeAlpha);
                EXPECT_FALSE(UpperStateDirty()) << "blend, writeAlpha " << writeAlpha;
            }
            avx2->MakeOpaqueRow(reinterpret_cast<std::uint8_t*>(src.data()), count);
            EXPECT_FALSE(UpperStateDirty()) << "make opaque";
            avx2->CopyColorRow(reinterpret_cast<std::uint8_t*>(dst.data()), reinterpret_cast<const std::uint8_t*>(src.data()),
                               count);
            EXPECT_FALSE(UpperStateDirty()) << "copy colour";
        }
    }
}
#endif  // __x86_64__
