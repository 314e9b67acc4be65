// SPDX-License-Identifier: MIT
/// \class Kestrova::TKestrovaLibItem
/// TKestrovaLibItem: one named, typed item of a skin library, owning its value: an image, a colour,
/// a metric list or a font. Reads of another kind give the defined empty values; writes of another
/// kind are ignored.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <variant>

#include <kestrova/core/Collection.h>
#include <kestrova/gfx/Font.h>
#include <kestrova/gfx/PNGObject.h>
#include <kestrova/core/Types.h>

namespace Kestrova {

/// The kind of a skin item: an image, a colour, a metric list or a font.
enum TKestrovaLibType : std::uint8_t { ltImage = 0, ltColor = 1, ltInt = 2, ltFont = 3 };

class KESTROVA_API TKestrovaLibItem : public Platform::TCollectionItem {
public:
    TKestrovaLibItem();
    ~TKestrovaLibItem() override;

    /// The item's name, which skinned forms and controls look items up by.
    const std::string& Name() const { return FName; }
    /// Sets the name.
    void SetName(const std::string& value);
    /// The item's kind (default ltImage).
    TKestrovaLibType DataType() const { return FDataType; }
    /// Replaces the value by the new kind's initial value; the same kind keeps the value.
    void SetDataType(TKestrovaLibType value);

    /// The colour of a colour item; clNone for another kind.
    Platform::TColor AsColor() const;
    /// Sets the colour of a colour item.
    void SetAsColor(Platform::TColor value);
    /// The metric list of a metric item as text (its comma-separated expressions); empty for another kind.
    std::string AsInt() const;
    /// Sets the metric list; a change forgets the evaluated fields.
    void SetAsInt(const std::string& value);
    /// The item's own image or font (it keeps owning them), or nullptr for another kind.
    Platform::TPNGObject* AsImage() const;
    /// Copies value's picture into the item's own image (image items only; nullptr does nothing).
    void SetAsImage(const Platform::TPNGObject* value);
    /// The item's own font (it keeps owning it), or nullptr for another kind.
    Platform::TFont* AsFont() const;
    /// Copies value's attributes into the item's own font (font items only; nullptr does nothing).
    void SetAsFont(const Platform::TFont* value);

    /// Field index of the metric list, evaluated with the library owner's width and height. Each
    /// field is evaluated once per owner size and text; its value, or its error, is kept until
    /// either changes. Errors (EMetricError) name the skin file, the item and the field.
    std::int32_t GetMetric(std::uint32_t index) const;
    /// Fields 0 to 3 as left, top, width and height.
    Platform::TRect GetRect() const;

    std::string GetDisplayName() const override;
    /// Copies name, kind and value of another item.
    void Assign(const Platform::TPersistent& source) override;

private:
    /// "file: item 'name' field i: ", the start of a metric error's message.
    std::string MetricContext(std::uint32_t index) const;

    using TData = std::variant<std::unique_ptr<Platform::TPNGObject>, Platform::TColor, std::string,
                               std::unique_ptr<Platform::TFont>>;

    /// The fields of the metric list as last evaluated, and the owner size they were evaluated at.
    struct TMetricCache {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        std::uint8_t Done = 0;  ///< bit i: field i is evaluated
        std::int32_t Values[4] = {};
        std::exception_ptr Errors[4];
    };

    TKestrovaLibType FDataType = ltImage;
    mutable TMetricCache FMetrics;
    TData FData = std::make_unique<Platform::TPNGObject>();
    std::string FName;
};

/// Reads through an item that may be none (a name Find did not find): the values of an item of
/// another kind.
/// @{
KESTROVA_API Platform::TColor AsColor(const TKestrovaLibItem* item);
KESTROVA_API std::string AsInt(const TKestrovaLibItem* item);
KESTROVA_API Platform::TPNGObject* AsImage(const TKestrovaLibItem* item);
KESTROVA_API Platform::TFont* AsFont(const TKestrovaLibItem* item);
KESTROVA_API std::int32_t GetMetric(const TKestrovaLibItem* item, std::uint32_t index);
KESTROVA_API Platform::TRect GetRect(const TKestrovaLibItem* item);
/// @}

/// The fields of a metric list that describes a rectangle, by the index GetMetric takes.
enum TMetricField : std::uint32_t { mfLeft = 0, mfTop = 1, mfWidth = 2, mfHeight = 3 };

}  // namespace Kestrova
