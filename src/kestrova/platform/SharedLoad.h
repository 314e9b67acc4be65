// SPDX-License-Identifier: MIT
// TSharedLoad<T>: the one loaded T of the process (T: a backend's set of window-system libraries,
// opened at run time), shared by every window system of that backend. The first Acquire loads T and
// resolves its functions (T's constructor raises the backend's error when something is missing);
// later ones share it; it is unloaded with its last holder. Current() is how the backend's calls
// reach it: the system headers' inline functions and the backend's macros name those functions
// with no object at hand, so this is the one place that state is kept outside the application.
#pragma once

#include <memory>

namespace Kestrova::Platform {

template <typename T>
class TSharedLoad {
public:
    static std::shared_ptr<const T> Acquire() {
        std::shared_ptr<THeld> held = FHeld.lock();
        if (!held) {
            held = std::make_shared<THeld>();
            FHeld = held;
            FCurrent = &held->Library;
        }
        return std::shared_ptr<const T>(held, &held->Library);
    }

    // Only while something holds what Acquire gave.
    static const T& Current() { return *FCurrent; }

private:
    struct THeld {
        T Library;
        ~THeld() { FCurrent = nullptr; }
    };

    static inline std::weak_ptr<THeld> FHeld;
    static inline const T* FCurrent = nullptr;
};

}  // namespace Kestrova::Platform
