// SPDX-License-Identifier: MIT
// What the MSAA tests' clients need beside oleacc: child ids as VARIANTs and strings taken out of
// BSTRs.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace KestrovaTest {

// The VARIANT that names child id (CHILDID_SELF: the object itself).
inline VARIANT ChildId(LONG id) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// s as a string, freed.
inline std::wstring Take(BSTR s) {
    std::wstring out = s != nullptr ? std::wstring(s, ::SysStringLen(s)) : std::wstring();
    ::SysFreeString(s);
    return out;
}

}  // namespace KestrovaTest
