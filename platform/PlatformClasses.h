// The platform classes a form description can name or reach through nested properties, and the
// named constants their properties accept.
#pragma once

#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Font.h"

namespace Kestrova::Platform {

const std::vector<TIdent<TFontStyle>>& FontStyleIdents();
const std::vector<TIdent<TFontCharset>>& CharsetIdents();
const std::vector<TIdent<TAlignment>>& AlignmentIdents();

// Registers TComponent (the root of every registered component class) and TFont.
void RegisterPlatformClasses(TClassRegistry& registry);

}  // namespace Kestrova::Platform
