// SPDX-License-Identifier: MIT
/// \file
/// The platform classes a form description can name or reach through nested properties, and the
/// named constants their properties accept.
#pragma once

#include <kestrova/core/Config.h>

#include <vector>

#include <kestrova/core/ClassRegistry.h>
#include <kestrova/ui/CustomForm.h>
#include <kestrova/gfx/Font.h>

namespace Kestrova::Platform {

/// The names of a property's enum or set elements, as form descriptions write them (fsBold, ...).
/// @{
KESTROVA_API const std::vector<TIdent<TFontStyle>>& FontStyleIdents();
KESTROVA_API const std::vector<TIdent<TFontCharset>>& CharsetIdents();
KESTROVA_API const std::vector<TIdent<TAlignment>>& AlignmentIdents();
KESTROVA_API const std::vector<TIdent<TAlign>>& AlignIdents();
KESTROVA_API const std::vector<TIdent<TCursor>>& CursorIdents();
KESTROVA_API const std::vector<TIdent<TFormBorderStyle>>& BorderStyleIdents();
KESTROVA_API const std::vector<TIdent<TBorderIcon>>& BorderIconIdents();
KESTROVA_API const std::vector<TIdent<TWindowState>>& WindowStateIdents();
/// @}

/// Registers TComponent (the root of every registered component class), TFont, the controls
/// (TControl, TWinControl, TCustomControl, TButton), the forms (TCustomForm, TForm) and TTimer.
/// Controls nested in a description are placed into the control they are nested in.
KESTROVA_API void RegisterPlatformClasses(TClassRegistry& registry);
/// A registry holding the platform classes.
KESTROVA_API TClassRegistry PlatformClassRegistry();

}  // namespace Kestrova::Platform
