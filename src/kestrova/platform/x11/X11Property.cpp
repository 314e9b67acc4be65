// SPDX-License-Identifier: MIT
#include <kestrova/platform/x11/X11Property.h>

#include <X11/Xlib.h>
#include <kestrova/platform/x11/X11Calls.h>

namespace Kestrova::Platform {

// Fetches the property in one request; FCount, set only for a matching reply, bounds every later
// read of Xlib's buffer.
TX11Property::TX11Property(_XDisplay* display, unsigned long window, unsigned long property, unsigned long type,
                           long maxItems) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    // The length counts 32-bit units: of 70 atoms, maxItems 64 reads the first 64.
    const int status = XGetWindowProperty(display, window, property, 0, maxItems, False, type, &actualType, &format,
                                          &items, &after, &FData);
    if (status != Success || !FData) {
        FData = nullptr;
        return;
    }
    // Other formats pack chars or shorts, not longs; FCount then stays 0 while FData is kept for
    // the destructor.
    if (format == 32 && (type == AnyPropertyType || actualType == type)) FCount = items;
}

TX11Property::~TX11Property() {
    if (FData) XFree(FData);
}

unsigned long TX11Property::operator[](std::size_t i) const {
    return i < FCount ? reinterpret_cast<const unsigned long*>(FData)[i] : 0;
}

bool TX11Property::Contains(unsigned long value) const {
    // Stopping at FCount keeps a search for 0 from matching operator[]'s out-of-range 0.
    for (std::size_t i = 0; i < FCount; ++i)
        if ((*this)[i] == value) return true;
    return false;
}

}  // namespace Kestrova::Platform
