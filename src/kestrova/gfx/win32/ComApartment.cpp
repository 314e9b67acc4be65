// SPDX-License-Identifier: MIT
#include <kestrova/gfx/win32/ComApartment.h>

#include <windows.h>
#include <objbase.h>

namespace Kestrova::Platform {

// A thread that already joined in another mode (RPC_E_CHANGED_MODE) can use WIC all the same.
TComApartment::TComApartment() : FJoined(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

TComApartment::~TComApartment() {
    if (FJoined) ::CoUninitialize();
}

}  // namespace Kestrova::Platform
