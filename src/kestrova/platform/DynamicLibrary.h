// SPDX-License-Identifier: MIT
// TDynamicLibrary: one shared library opened at run time by its SONAME (dlopen); the handle is
// closed when the object goes (the library itself stays mapped for the rest of the process). The backends reach their window-system libraries through it, so a program that never
// opens a window does not need them installed. A backend's loader turns EDynamicLibraryError into its
// own error, so that a missing library reads like a server that cannot be reached.
#pragma once

#include <kestrova/core/Config.h>

#include <stdexcept>
#include <string>

namespace Kestrova::Platform {

// A library that cannot be loaded, or lacks a function; the message names both.
class KESTROVA_API EDynamicLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KESTROVA_API TDynamicLibrary {
public:
    // Opens soname ("libX11.so.6"); EDynamicLibraryError when it cannot be loaded.
    explicit TDynamicLibrary(const char* soname);
    ~TDynamicLibrary();
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    const std::string& Name() const { return FName; }

    // Sets function to the library's function called name; EDynamicLibraryError when it has none.
    template <typename F>
    void Resolve(F& function, const char* name) const {
        function = reinterpret_cast<F>(Find(name));
    }

private:
    void* Find(const char* name) const;

    std::string FName;
    void* FHandle = nullptr;
};

}  // namespace Kestrova::Platform
