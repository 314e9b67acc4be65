// SPDX-License-Identifier: MIT
#include <kestrova/storage/CRC.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Kestrova {
namespace {

std::uint32_t ByteWise(const std::vector<std::uint8_t>& data) {
    std::uint32_t r = 0;
    for (std::uint8_t b : data) r = CrcUpdateByte(b, r);
    return r;
}

TEST(Crc, TableHoldsTheReflectedPolynomial) {
    EXPECT_EQ(CrcTable[0], 0u);
    EXPECT_EQ(CrcTable[1], 0x77073096u);
    EXPECT_EQ(CrcTable[128], 0xEDB88320u);
    EXPECT_EQ(CrcTable[255], 0x2D02EF8Du);
}

TEST(Crc, CheckValues) {
    struct Case { std::string input; std::uint32_t expected; };
    for (const Case& c : {Case{"", 0u}, Case{"abc", 0xCA6598D0u}, Case{"123456789", 0x2DFD2D88u}}) {
        std::uint32_t r = 0;
        CrcUpdate(r, c.input.data(), c.input.size());
        EXPECT_EQ(r, c.expected) << c.input;
        EXPECT_EQ(ByteWise({c.input.begin(), c.input.end()}), c.expected) << c.input;
    }
}

// The buffer routine must give the byte routine's register for any start value and any split.
TEST(Crc, BufferRoutineMatchesByteRoutineAcrossSplits) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> data(3000);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    const std::uint32_t expected = ByteWise(data);
    for (std::size_t split : {0u, 1u, 1023u, 1024u, 2999u}) {
        std::uint32_t r = 0;
        CrcUpdate(r, data.data(), split);
        CrcUpdate(r, data.data() + split, data.size() - split);
        EXPECT_EQ(r, expected) << split;
    }
}

// Zero runs fed at once give the register of feeding them byte by byte, from any register.
TEST(Crc, ZeroRunsMatchFeedingZeroBytes) {
    const std::vector<std::uint8_t> zeros(5000, 0);
    for (std::uint32_t start : {0u, 1u, 0xCA6598D0u, 0xFFFFFFFFu}) {
        for (std::size_t count : {0u, 1u, 7u, 1024u, 4999u}) {
            std::uint32_t expected = start;
            CrcUpdate(expected, zeros.data(), count);
            std::uint32_t r = start;
            CrcUpdateZeros(r, count);
            EXPECT_EQ(r, expected) << start << " " << count;
        }
    }
}

}  // namespace
}  // namespace Kestrova
