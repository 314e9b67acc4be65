// SPDX-License-Identifier: MIT
// TExtended must give the x87 unit's results bit for bit: the surface's pixel selection (a quotient
// truncated) and the progress bar's fill (a quotient times a width, rounded half to even) are
// defined on that format. The tables hold results the x87 unit gives, among them ones where it
// differs from exact arithmetic, and run on every processor; where long double is the x87 format,
// random cases are compared with it as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <kestrova/core/Extended.h>

namespace Kestrova::Testing {
namespace {

constexpr bool LongDoubleIsX87 = std::numeric_limits<long double>::digits == 64;

// Pixel selection: i divided by the factor dest / source (a double), truncated toward zero.
std::int64_t Select(std::int64_t i, std::int64_t dest, std::int64_t source) {
    return (TExtended(i) / TExtended(static_cast<double>(dest) / static_cast<double>(source))).Trunc();
}

// The progress bar's fill: done / range times width, to the nearest integer, halves to even.
std::int64_t Fill(std::int64_t done, std::int64_t range, std::int64_t width) {
    return ((TExtended(done) / TExtended(range)) * TExtended(width)).RoundHalfEven();
}

TEST(Extended, PixelSelectionGivesTheX87Quotients) {
    struct Case {
        std::int64_t i, dest, source, expected;
    };
    const Case cases[] = {
        {0, 3, 7, 0},
        {2, 3, 7, 4},                  // 4.67
        {6, 3, 7, 14},                 // exactly 14
        {5, 10, -20, -10},             // a negative factor: toward zero
        {3, 10, -20, -6},
        {7, 1, 1 << 30, 7516192768},   // a tiny factor gives a quotient beyond 32 bits
        {45, 60, 84524, 63393},        // exact 63392.99...: the rounded quotient reaches 63393
        {1, 1, 10565, 10565},          // exact 10564.99...
        {5814, 5814, 99372, 99372},    // exact 99371.99...
        {1210, 3025, 23855, 9542},     // exact 9541.99...
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Select(c.i, c.dest, c.source), c.expected) << c.i << " / (" << c.dest << " / " << c.source << ")";
    }
}

TEST(Extended, ProgressFillGivesTheX87Products) {
    struct Case {
        std::int64_t done, range, width, expected;
    };
    const Case cases[] = {
        {0, 100, 200, 0},
        {50, 100, 201, 100},           // 100.5 exactly: the even neighbour
        {1, 2, 3, 2},                  // 1.5: up to the even 2
        {1, 4, 2, 0},                  // 0.5: down to the even 0
        {-1, 4, 10, -2},               // -2.5: to the even -2
        {13, 20, 190, 123},            // exact 123.5 would give 124; 0.65 rounds below
        {22, 28, 77, 61},              // exact 60.5 would give 60
        {5, 14, 1229277, 439027},      // exact 439027.5 would give 439028
        {21, 40, 682121820, 358113955},
        {13, 390, 1948035, 64935},     // exact 64934.5 would give 64934
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fill(c.done, c.range, c.width), c.expected) << c.done << " / " << c.range << " * " << c.width;
    }
}

TEST(Extended, ExactValuesConvertAndRoundAsIntegers) {
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{12345},
                           std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        // Integers of more than 64 significant bits do not exist, so these are exact.
        EXPECT_EQ(TExtended(v).Trunc(), v);
        EXPECT_EQ(TExtended(v).RoundHalfEven(), v);
    }
    EXPECT_EQ(TExtended(2.75).Trunc(), 2);
    EXPECT_EQ(TExtended(-2.75).Trunc(), -2);
    EXPECT_EQ(TExtended(2.75).RoundHalfEven(), 3);
    EXPECT_EQ(TExtended(0.4999999999999999).RoundHalfEven(), 0);
    EXPECT_EQ(TExtended(1e-300).RoundHalfEven(), 0);
    EXPECT_EQ((TExtended(std::int64_t{0}) / TExtended(3.0)).Trunc(), 0);
}

TEST(Extended, RandomQuotientsAndProductsMatchTheX87Unit) {
    if constexpr (!LongDoubleIsX87) {
        GTEST_SKIP() << "long double is not the x87 format here; the tables above hold its results";
    } else {
        std::mt19937_64 random(23);
        auto below = [&random](int maxBits) {
            return static_cast<std::int64_t>(random() % (std::uint64_t{1} << (1 + random() % maxBits)));
        };
        for (int n = 0; n < 200000; ++n) {
            const std::int64_t dest = 1 + below(32);
            const std::int64_t source = (n % 2 == 0 ? 1 : -1) * (1 + below(32));
            const std::int64_t i = below(33) % (dest + 1);
            const double factor = static_cast<double>(dest) / static_cast<double>(source);
            const auto x87 = static_cast<std::int64_t>(static_cast<long double>(i) / static_cast<long double>(factor));
            ASSERT_EQ(Select(i, dest, source), x87) << i << " / (" << dest << " / " << source << ")";
        }
        for (int n = 0; n < 200000; ++n) {
            // Small even ranges and widths make many products land on halves.
            const bool halves = n % 2 == 0;
            const std::int64_t range = halves ? 2 * (1 + below(16)) : (n % 8 == 1 ? -1 : 1) * (1 + below(33));
            const std::int64_t done = below(34) % (std::llabs(range) + 1);
            const std::int64_t width = halves ? 1 + below(16) : 1 + below(31);
            const long double fraction = static_cast<long double>(done) / static_cast<long double>(range);
            const auto x87 = static_cast<std::int64_t>(std::nearbyint(fraction * static_cast<long double>(width)));
            ASSERT_EQ(Fill(done, range, width), x87) << done << " / " << range << " * " << width;
        }
    }
}

}  // namespace
}  // namespace Kestrova::Testing
