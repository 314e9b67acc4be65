// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TSet
/// A set of enumerators held as bits, for the framework's flag sets (font styles, border icons, states).
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <initializer_list>

namespace Kestrova::Platform {

template <class E>
class TSet {
public:
    /// The empty set.
    constexpr TSet() = default;
    /// The set of the given elements.
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items) FBits |= Bit(e);
    }

    /// True when e is in the set.
    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    /// True when no element is.
    constexpr bool Empty() const { return FBits == 0; }
    /// Adds e; returns this set.
    constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
    /// Removes e; returns this set.
    constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }
    /// The set as bits: element e is bit e.
    constexpr std::uint32_t Bits() const { return FBits; }
    /// The set whose elements are the given bits.
    static constexpr TSet FromBits(std::uint32_t bits) { TSet s; s.FBits = bits; return s; }

    /// Union.
    friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
    /// Difference: the elements of a that are not in b.
    friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.FBits & ~b.FBits); }
    /// Intersection.
    friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.FBits & b.FBits); }
    /// Equal when they hold the same elements.
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr std::uint32_t Bit(E e) { return 1u << static_cast<unsigned>(e); }
    std::uint32_t FBits = 0;
};

}  // namespace Kestrova::Platform
