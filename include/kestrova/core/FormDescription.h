// SPDX-License-Identifier: MIT
/// \file
/// The parsed form of a form description: objects with their class, their properties in stored
/// order and their nested objects, as the parser reads them from text and the reader applies them.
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
    /// The line of the description the item starts on, 1-based.
    int Line = 0;
    /// The item's properties.
    std::vector<TFormProperty> Properties;
};

/// What a TFormValue holds: a number, a quoted string, an identifier, a [set] or a collection in angle brackets.
enum TFormValueKind : std::uint8_t { vkInteger, vkString, vkIdent, vkSet, vkCollection };

/// A stored value. Identifiers stand for booleans, enumerators, named colours, component names
/// and handler names alike; the property they are assigned to decides which.
struct KESTROVA_API TFormValue {
    /// Which of the fields below holds the value.
    TFormValueKind Kind = vkInteger;
    /// The number, for vkInteger.
    std::int64_t Integer = 0;
    std::string Text;                ///< the string, or the identifier
    std::vector<std::string> Names;  ///< set elements
    std::vector<TFormItem> Items;    ///< collection items
};

/// One stored property: `Name = value` at a line.
struct KESTROVA_API TFormProperty {
    /// The line of the description the property is on, 1-based.
    int Line = 0;
    std::string Name;  ///< may be a path through nested objects: "Font.Name"
    /// The value as written.
    TFormValue Value;
};

/// One described object: `object Name: ClassName`, its properties and the objects nested in it.
struct KESTROVA_API TFormObject {
    /// The line of the description the object starts on, 1-based.
    int Line = 0;
    /// The component name.
    std::string Name;
    /// The registered class name the object is created as.
    std::string ClassName;
    /// The properties in stored order.
    std::vector<TFormProperty> Properties;
    /// The nested objects, in stored order, owned by this one.
    std::vector<std::unique_ptr<TFormObject>> Children;
};

}  // namespace Kestrova::Platform
