/// \class Kestrova::Platform::TFont
/// TFont: the description of a font (face name, size, colour, style, character set). It holds data
/// only; the text renderer resolves it to a face when text is measured or drawn.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <string>

#include <kestrova/core/Persistent.h>
#include <kestrova/core/Set.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

using TFontCharset = std::uint8_t;
inline constexpr TFontCharset fcAnsi = 0;
inline constexpr TFontCharset fcDefault = 1;
inline constexpr TFontCharset fcRussian = 204;

class KESTROVA_API TFont : public TPersistent {
public:
    /// Pixels per inch of every surface and screen of this platform.
    static constexpr int PixelsPerInch = 96;

    TFont() = default;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& value);
    /// Size in points; reading converts from the height in pixels, rounding half away from zero.
    int Size() const;
    void SetSize(int points);
    /// Height in pixels; negative values give the character height without internal leading.
    int Height() const { return FHeight; }
    void SetHeight(int pixels);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset value);

    void Assign(const TPersistent& source) override;

    /// Raised after every change of an attribute.
    std::function<void(TFont&)> OnChange;

private:
    void Changed();

    std::string FName = "MS Sans Serif";
    int FHeight = -11;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontCharset FCharset = fcDefault;
};

}  // namespace Kestrova::Platform
