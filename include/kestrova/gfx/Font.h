// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TFont
/// TFont: the description of a font (face name, size, colour, style, character set). It holds data
/// only; the text renderer resolves it to a face when text is measured or drawn.
///
/// Changing any attribute raises OnChange. Fonts are owned by the canvas or control that holds
/// them.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <functional>
#include <string>

#include <kestrova/core/Persistent.h>
#include <kestrova/core/Set.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

/// A font style: bold, italic, underlined or struck out.
enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
/// A set of font styles.
using TFontStyles = TSet<TFontStyle>;

/// A character set number, kept as a property of the font; text is drawn from Unicode whatever it is.
using TFontCharset = std::uint8_t;
/// The ANSI character set.
inline constexpr TFontCharset fcAnsi = 0;
/// The default character set (the default of TFont).
inline constexpr TFontCharset fcDefault = 1;
/// The Cyrillic character set.
inline constexpr TFontCharset fcRussian = 204;

class KESTROVA_API TFont : public TPersistent {
public:
    /// Pixels per inch of every surface and screen of this platform.
    static constexpr int PixelsPerInch = 96;

    TFont() = default;

    /// The face name, resolved through the system's font matching (default "MS Sans Serif").
    const std::string& Name() const { return FName; }
    /// Sets the face name.
    void SetName(const std::string& value);
    /// Size in points; reading converts from the height in pixels, rounding half away from zero.
    int Size() const;
    /// Sets the size in points: the height becomes -(points * 96 / 72), rounded.
    void SetSize(int points);
    /// Height in pixels; negative values give the character height without internal leading.
    int Height() const { return FHeight; }
    /// Sets the height in pixels.
    void SetHeight(int pixels);
    /// The text colour (default clWindowText).
    TColor Color() const { return FColor; }
    /// Sets the text colour.
    void SetColor(TColor value);
    /// The styles (default none).
    TFontStyles Style() const { return FStyle; }
    /// Sets the styles.
    void SetStyle(TFontStyles value);
    /// The character set (default fcDefault).
    TFontCharset Charset() const { return FCharset; }
    /// Sets the character set.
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
