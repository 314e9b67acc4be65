// SPDX-License-Identifier: MIT
#include <kestrova/platform/DynamicLibrary.h>

#include <dlfcn.h>

namespace Kestrova::Platform {

TDynamicLibrary::TDynamicLibrary(const char* soname) : FName(soname) {
    // Bound now, so that a library lacking what its own code needs fails here rather than in the
    // middle of a call; local, so that its symbols serve no other library; never unmapped, even when
    // the last handle is closed, because window-system libraries keep process-wide state (Xlib's
    // locale and input-method caches, handlers, the plugins libdecor loads) that must outlive any
    // one use of them.
    FHandle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (FHandle == nullptr) {
        const char* why = ::dlerror();
        throw EDynamicLibraryError(FName + " cannot be loaded (" + (why != nullptr ? why : "no reason given") + ")");
    }
}

TDynamicLibrary::~TDynamicLibrary() { ::dlclose(FHandle); }

void* TDynamicLibrary::Find(const char* name) const {
    void* address = ::dlsym(FHandle, name);
    if (address == nullptr) throw EDynamicLibraryError(FName + " has no function " + name);
    return address;
}

}  // namespace Kestrova::Platform
