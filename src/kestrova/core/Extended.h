// SPDX-License-Identifier: MIT
// TExtended: a number in the x87 extended format, a 64-bit significand and a binary exponent, whose
// arithmetic rounds every result to nearest with ties to even, as that unit does. Some of the
// library's rules are defined on this format (the surface's pixel selection, the progress bar's
// fill). Where long double is that format the rules use it; elsewhere (ARM64, whose long double has
// a 113-bit significand) they use this class, which gives the same results bit for bit.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>

namespace Kestrova {

class KESTROVA_API TExtended {
public:
    TExtended() = default;
    // Exact: every 64-bit integer and every finite double fits the format.
    explicit TExtended(std::int64_t value);
    explicit TExtended(double value);

    // Rounded to the 64-bit significand. The divisor is not zero. Exponents stay far inside the
    // format's range for the values the library divides and multiplies.
    friend KESTROVA_API TExtended operator/(const TExtended& a, const TExtended& b);
    friend KESTROVA_API TExtended operator*(const TExtended& a, const TExtended& b);

    // To an integer toward zero, and to the nearest integer with halves to the even one; the
    // result fits 64 bits.
    std::int64_t Trunc() const;
    std::int64_t RoundHalfEven() const;

private:
    TExtended(bool negative, std::uint64_t significand, std::int32_t exponent)
        : FNegative(negative), FSignificand(significand), FExponent(exponent) {}

    bool FNegative = false;
    std::uint64_t FSignificand = 0;  // the top bit set, unless the value is 0
    std::int32_t FExponent = 0;      // the value is FSignificand × 2^FExponent
};

}  // namespace Kestrova
