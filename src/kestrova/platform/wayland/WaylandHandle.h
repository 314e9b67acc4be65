// SPDX-License-Identifier: MIT
// TWaylandHandle: sole ownership of one Wayland protocol object (or of a library object such as an
// xkb keymap), destroyed by Destroy, a function object that calls the destructor named for its kind,
// when the handle goes. Every wl_, xdg_ and xkb_ object the backend creates lives in one of these.
// (The protocol's destructors are static inline functions, so they are called from a function
// object's body rather than named as template arguments.)
#pragma once

#include <utility>

#include <kestrova/platform/wayland/WaylandCalls.h>

namespace Kestrova::Platform {

// Surfaces are made by windows and by the cursor alike.
struct TDestroyWlSurface {
    void operator()(wl_surface* p) const { wl_surface_destroy(p); }
};

template <typename T, typename Destroy>
class TWaylandHandle {
public:
    TWaylandHandle() = default;
    explicit TWaylandHandle(T* object) : FObject(object) {}
    ~TWaylandHandle() { Reset(); }
    TWaylandHandle(TWaylandHandle&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    TWaylandHandle& operator=(TWaylandHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            FObject = std::exchange(other.FObject, nullptr);
        }
        return *this;
    }
    TWaylandHandle(const TWaylandHandle&) = delete;
    TWaylandHandle& operator=(const TWaylandHandle&) = delete;

    T* Get() const { return FObject; }
    explicit operator bool() const { return FObject != nullptr; }
    void Reset(T* object = nullptr) {
        if (FObject != nullptr) Destroy{}(FObject);
        FObject = object;
    }

private:
    T* FObject = nullptr;
};

}  // namespace Kestrova::Platform
