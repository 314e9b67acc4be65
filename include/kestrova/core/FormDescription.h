// The parsed form of a form description: objects with their class, their properties in stored
// order and their nested objects, as the parser reads them from text and the reader applies them.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestrova::Platform {

struct TFormProperty;

/// One collection item: its properties in stored order.
struct KESTROVA_API TFormItem {
    int Line = 0;
    std::vector<TFormProperty> Properties;
};

enum TFormValueKind : std::uint8_t { vkInteger, vkString, vkIdent, vkSet, vkCollection };

/// A stored value. Identifiers stand for booleans, enumerators, named colours, component names
/// and handler names alike; the property they are assigned to decides which.
struct KESTROVA_API TFormValue {
    TFormValueKind Kind = vkInteger;
    std::int64_t Integer = 0;
    std::string Text;                ///< the string, or the identifier
    std::vector<std::string> Names;  ///< set elements
    std::vector<TFormItem> Items;    ///< collection items
};

struct KESTROVA_API TFormProperty {
    int Line = 0;
    std::string Name;  ///< may be a path through nested objects: "Font.Name"
    TFormValue Value;
};

struct KESTROVA_API TFormObject {
    int Line = 0;
    std::string Name;
    std::string ClassName;
    std::vector<TFormProperty> Properties;
    std::vector<std::unique_ptr<TFormObject>> Children;
};

}  // namespace Kestrova::Platform
