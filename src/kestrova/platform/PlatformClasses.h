// The platform classes a form description can name or reach through nested properties, and the
// named constants their properties accept.
#pragma once

#include <vector>

#include <kestrova/platform/ClassRegistry.h>
#include <kestrova/platform/CustomForm.h>
#include <kestrova/platform/Font.h>

namespace Kestrova::Platform {

const std::vector<TIdent<TFontStyle>>& FontStyleIdents();
const std::vector<TIdent<TFontCharset>>& CharsetIdents();
const std::vector<TIdent<TAlignment>>& AlignmentIdents();
const std::vector<TIdent<TAlign>>& AlignIdents();
const std::vector<TIdent<TCursor>>& CursorIdents();
const std::vector<TIdent<TFormBorderStyle>>& BorderStyleIdents();
const std::vector<TIdent<TBorderIcon>>& BorderIconIdents();
const std::vector<TIdent<TWindowState>>& WindowStateIdents();

// Registers TComponent (the root of every registered component class), TFont, the controls
// (TControl, TWinControl, TCustomControl, TButton), the forms (TCustomForm, TForm) and TTimer.
// Controls nested in a description are placed into the control they are nested in.
void RegisterPlatformClasses(TClassRegistry& registry);
// A registry holding the platform classes.
TClassRegistry PlatformClassRegistry();

}  // namespace Kestrova::Platform
