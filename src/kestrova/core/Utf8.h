// SPDX-License-Identifier: MIT
// UTF-8, the encoding of every string the library hands around: decoding into code points and
// encoding one code point.
#pragma once

#include <kestrova/core/Config.h>

#include <string>

namespace Kestrova::Platform {

// Decodes UTF-8 into code points; a malformed or overlong sequence gives U+FFFD for its first byte.
KESTROVA_API std::u32string DecodeUtf8(const std::string& text);

// Appends the UTF-8 bytes of one code point (at most U+10FFFF; callers pass code points, not
// UTF-16 halves).
KESTROVA_API void AppendUtf8(std::string& out, char32_t c);

}  // namespace Kestrova::Platform
