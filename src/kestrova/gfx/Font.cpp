// SPDX-License-Identifier: MIT
#include <kestrova/gfx/Font.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Kestrova::Platform {

namespace {

// -(a * b / c) rounded half away from zero, as the framework converts between points and pixels
// (the sign flips between the two). Held in the int range so that no size, however absurd, overflows.
int NegMulDiv(int a, int b, int c) {
    const long long num = static_cast<long long>(a) * b;
    const long long q = (std::llabs(num) * 2 + c) / (2LL * c);
    const long long result = num < 0 ? q : -q;
    return static_cast<int>(std::clamp<long long>(result, INT_MIN + 1, INT_MAX));
}

}  // namespace

void TFont::SetName(const std::string& value) {
    if (FName == value) return;
    FName = value;
    Changed();
}

int TFont::Size() const { return NegMulDiv(FHeight, 72, PixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(NegMulDiv(points, PixelsPerInch, 72)); }

void TFont::SetHeight(int pixels) {
    if (FHeight == pixels) return;
    FHeight = pixels;
    Changed();
}

void TFont::SetColor(TColor value) {
    if (FColor == value) return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}

void TFont::SetCharset(TFontCharset value) {
    if (FCharset == value) return;
    FCharset = value;
    Changed();
}

void TFont::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TFont*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this) return;
    FName = other->FName;
    FHeight = other->FHeight;
    FColor = other->FColor;
    FStyle = other->FStyle;
    FCharset = other->FCharset;
    Changed();
}

void TFont::Changed() {
    if (OnChange) OnChange(*this);
}

}  // namespace Kestrova::Platform
