// SPDX-License-Identifier: MIT
#include <kestrova/core/Extended.h>

#include <bit>
#include <cmath>

namespace Kestrova {

namespace {

// GCC's and Clang's 128-bit integer holds a product of two significands and a significand shifted
// by 64 bits, which is all the rounding below needs.
__extension__ typedef unsigned __int128 TUInt128;

int BitLength(TUInt128 v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

struct TParts {
    std::uint64_t Significand = 0;
    std::int32_t Exponent = 0;
};

// (q + e) × 2^exponent rounded to a 64-bit significand, nearest with ties to even, where e lies in
// [0, 1) and is not 0 exactly when sticky. A q of 64 bits or fewer is exact, so callers that pass
// sticky make q longer than 65 bits.
TParts Round(TUInt128 q, std::int32_t exponent, bool sticky) {
    if (q == 0) return {};
    const int bits = BitLength(q);
    if (bits <= 64) return {static_cast<std::uint64_t>(q) << (64 - bits), exponent - (64 - bits)};
    const int drop = bits - 64;
    auto significand = static_cast<std::uint64_t>(q >> drop);
    const bool guard = ((q >> (drop - 1)) & 1) != 0;
    const bool rest = sticky || (q & ((TUInt128{1} << (drop - 1)) - 1)) != 0;
    std::int32_t shift = drop;
    if (guard && (rest || (significand & 1) != 0)) {
        if (++significand == 0) {  // carried out of 64 bits: 2^64 is 2^63 × 2
            significand = std::uint64_t{1} << 63;
            ++shift;
        }
    }
    return {significand, exponent + shift};
}

}  // namespace

TExtended::TExtended(std::int64_t value) {
    if (value == 0) return;
    FNegative = value < 0;
    // The magnitude of the most negative value is 2^63, which the unsigned type holds.
    const std::uint64_t magnitude = FNegative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const TParts p = Round(magnitude, 0, false);
    FSignificand = p.Significand;
    FExponent = p.Exponent;
}

TExtended::TExtended(double value) {
    if (value == 0) return;
    FNegative = std::signbit(value);
    int exponent = 0;
    // |value| = fraction × 2^exponent with fraction in [0.5, 1): 53 bits of it make the significand.
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto bits = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    FSignificand = bits;
    FExponent = exponent - 64;
}

TExtended operator*(const TExtended& a, const TExtended& b) {
    if (a.FSignificand == 0 || b.FSignificand == 0) return {};
    const TParts p = Round(TUInt128{a.FSignificand} * b.FSignificand, a.FExponent + b.FExponent, false);
    return TExtended(a.FNegative != b.FNegative, p.Significand, p.Exponent);
}

TExtended operator/(const TExtended& a, const TExtended& b) {
    if (a.FSignificand == 0) return {};
    // Long division of a's significand shifted by 66 bits: 64 of them in one step, then 2 more, so
    // that the quotient has 66 or 67 bits and its remainder says whether anything lies below them.
    const TUInt128 divisor = b.FSignificand;
    const TUInt128 high = (TUInt128{a.FSignificand} << 64) / divisor;
    const TUInt128 remainder = (TUInt128{a.FSignificand} << 64) % divisor;
    const TUInt128 low = (remainder << 2) / divisor;
    const bool sticky = (remainder << 2) % divisor != 0;
    const TParts p = Round((high << 2) | low, a.FExponent - b.FExponent - 66, sticky);
    return TExtended(a.FNegative != b.FNegative, p.Significand, p.Exponent);
}

namespace {

// The signed value of a magnitude and a sign; negated in unsigned arithmetic, so that 2^63 gives the
// most negative value without overflow.
std::int64_t Signed(bool negative, std::uint64_t magnitude) {
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

std::int64_t TExtended::Trunc() const {
    if (FSignificand == 0 || FExponent <= -64) return 0;
    const std::uint64_t magnitude = FExponent >= 0 ? FSignificand << FExponent : FSignificand >> -FExponent;
    return Signed(FNegative, magnitude);
}

std::int64_t TExtended::RoundHalfEven() const {
    if (FSignificand == 0 || FExponent < -64) return 0;  // below one half
    std::uint64_t magnitude = 0;
    if (FExponent >= 0) {
        magnitude = FSignificand << FExponent;
    } else {
        const int shift = -FExponent;
        const std::uint64_t whole = shift == 64 ? 0 : FSignificand >> shift;
        const TUInt128 fraction = TUInt128{FSignificand} & ((TUInt128{1} << shift) - 1);
        const TUInt128 half = TUInt128{1} << (shift - 1);
        magnitude = whole + ((fraction > half || (fraction == half && (whole & 1) != 0)) ? 1 : 0);
    }
    return Signed(FNegative, magnitude);
}

}  // namespace Kestrova
