// SPDX-License-Identifier: MIT
// TX11Property reads one window property of 32-bit items and frees what Xlib returned when it goes.
// A property that is missing, of another type or format, or shorter than asked reads as empty.
#pragma once

#include <cstddef>

struct _XDisplay;

namespace Kestrova::Platform {

class TX11Property {
public:
    // Reads at most maxItems items of property on window, of the given type (AnyPropertyType: 0).
    TX11Property(_XDisplay* display, unsigned long window, unsigned long property, unsigned long type,
                 long maxItems);
    ~TX11Property();
    TX11Property(const TX11Property&) = delete;
    TX11Property& operator=(const TX11Property&) = delete;

    // Items read; 0 when the property is missing or not 32-bit items of the type asked for.
    std::size_t Count() const { return FCount; }
    // Item i (i < Count()) as Xlib hands 32-bit items out: in a long.
    unsigned long operator[](std::size_t i) const;
    bool Contains(unsigned long value) const;

private:
    unsigned char* FData = nullptr;
    std::size_t FCount = 0;
};

}  // namespace Kestrova::Platform
