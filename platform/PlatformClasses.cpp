/*
 * Supplies the tables that pair constant names with their values, and describes TComponent and
 * TFont to a class registry. The charset and style tables feed the TFont properties registered
 * here.
 */
#include "platform/PlatformClasses.h"

#include <string>

namespace Kestrova::Platform {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<TIdent<TFontStyle>>& FontStyleIdents() {
    static const std::vector<TIdent<TFontStyle>> idents = {
        {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
    return idents;
}

const std::vector<TIdent<TFontCharset>>& CharsetIdents() {
    static const std::vector<TIdent<TFontCharset>> idents = {
        {"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"RUSSIAN_CHARSET", RUSSIAN_CHARSET}};
    return idents;
}

const std::vector<TIdent<TAlignment>>& AlignmentIdents() {
    static const std::vector<TIdent<TAlignment>> idents = {
        {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
    return idents;
}

void RegisterPlatformClasses(TClassRegistry& registry) {
    registry.RegisterClass<TComponent>("TComponent");
    // A freshly constructed font supplies the default of each property, so the registered defaults
    // follow TFont's constructor.
    TFont defaults;
    registry.RegisterClass<TFont>("TFont")
        .Property("Charset", &TFont::Charset, &TFont::SetCharset, CharsetIdents(), defaults.Charset())
        .Color("Color", &TFont::Color, &TFont::SetColor, defaults.Color())
        .Property("Height", &TFont::Height, &TFont::SetHeight, defaults.Height())
        .Property("Name", &TFont::Name, &TFont::SetName, defaults.Name())
        .Property("Style", &TFont::Style, &TFont::SetStyle, FontStyleIdents(), defaults.Style());
}

}  // namespace Kestrova::Platform
