// SPDX-License-Identifier: MIT
#include <kestrova/storage/KestrovaLibItem.h>

#include <kestrova/storage/KestrovaLib.h>
#include <kestrova/storage/KestrovaLibItems.h>
#include <kestrova/storage/MetricExpression.h>

#include <kestrova/ui/Control.h>

namespace Kestrova {

using Platform::TColor;
using Platform::TFont;
using Platform::TPNGObject;

namespace {

struct TOwnerSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The size of the component that owns the item's library: item, collection, library, owner.
TOwnerSize LibraryOwnerSize(const TKestrovaLibItem& item) {
    const Platform::TCollection* items = item.Collection();
    // Any link of the chain may be null, for instance when the item is in no collection; the size
    // is then 0 by 0 and a field such as "$form.width-20" gives -20.
    const auto* lib = items != nullptr ? dynamic_cast<const TKestrovaLib*>(items->GetOwner()) : nullptr;
    const Platform::TComponent* owner = lib != nullptr ? lib->Owner() : nullptr;
    // A library owner that is not a control has no size and reads as 0 by 0.
    if (const auto* control = dynamic_cast<const Platform::TControl*>(owner)) {
        return {control->Width(), control->Height()};
    }
    return {};
}

}  // namespace

TKestrovaLibItem::TKestrovaLibItem() = default;
TKestrovaLibItem::~TKestrovaLibItem() = default;

void TKestrovaLibItem::SetName(const std::string& value) {
    if (FName == value) return;
    // The collection's index of names holds a view of this name: it is made again before use.
    if (auto* items = dynamic_cast<TKestrovaLibItems*>(Collection())) items->NameChanged();
    FName = value;
    // Cached errors carry the item's name in their text, so they must not outlive a rename.
    FMetrics = TMetricCache{};
}

// Switching kind discards the old value and stores an empty one of the new kind; setting the
// current kind again keeps the value.
void TKestrovaLibItem::SetDataType(TKestrovaLibType value) {
    if (FDataType == value) return;
    switch (value) {
        case ltImage: FData = std::make_unique<TPNGObject>(); break;
        case ltColor: FData = Platform::clNone; break;
        case ltInt: FData = std::string(); break;
        case ltFont: FData = std::make_unique<TFont>(); break;
        default: return;  // not a kind: nothing changes
    }
    // Set only after the new storage exists, so an exception while creating it leaves the old kind
    // and value together.
    FDataType = value;
    FMetrics = TMetricCache{};
}

TColor TKestrovaLibItem::AsColor() const {
    const auto* cell = std::get_if<TColor>(&FData);
    return cell != nullptr ? *cell : Platform::clNone;
}

// Ignored when the item holds another kind; Assign relies on this in all four setters.
void TKestrovaLibItem::SetAsColor(TColor value) {
    if (auto* cell = std::get_if<TColor>(&FData)) *cell = value;
}

std::string TKestrovaLibItem::AsInt() const {
    const auto* text = std::get_if<std::string>(&FData);
    return text != nullptr ? *text : std::string();
}

void TKestrovaLibItem::SetAsInt(const std::string& value) {
    if (auto* text = std::get_if<std::string>(&FData); text != nullptr && *text != value) {
        *text = value;
        FMetrics = TMetricCache{};
    }
}

// The item keeps ownership. The pointer goes stale when the kind changes or the item is destroyed.
TPNGObject* TKestrovaLibItem::AsImage() const {
    const auto* image = std::get_if<std::unique_ptr<TPNGObject>>(&FData);
    return image != nullptr ? image->get() : nullptr;
}

void TKestrovaLibItem::SetAsImage(const TPNGObject* value) {
    TPNGObject* own = AsImage();
    // Null leaves the present picture as it is rather than clearing it.
    if (own == nullptr || value == nullptr || value == own) return;
    own->Assign(*value);
}

TFont* TKestrovaLibItem::AsFont() const {
    const auto* font = std::get_if<std::unique_ptr<TFont>>(&FData);
    return font != nullptr ? font->get() : nullptr;
}

void TKestrovaLibItem::SetAsFont(const TFont* value) {
    TFont* own = AsFont();
    if (own == nullptr || value == nullptr || value == own) return;
    own->Assign(*value);
}

// Evaluates one comma-separated field of the text on first use and then answers from the cache,
// for values and failures alike. With the text "10,20,$form.width-20,30" and an owner 200 wide,
// index 2 becomes "200-20" and returns 180. Items of other kinds and indexes from 4 up return 0.
std::int32_t TKestrovaLibItem::GetMetric(std::uint32_t index) const {
    const auto* text = std::get_if<std::string>(&FData);
    if (FDataType != ltInt || text == nullptr || index >= 4) return 0;
    const TOwnerSize size = LibraryOwnerSize(*this);
    // Any field may refer to the owner's size, so a resize drops all four results at once. The
    // size is compared on each call because nothing here is notified of a resize.
    if (size.Width != FMetrics.Width || size.Height != FMetrics.Height) {
        FMetrics = TMetricCache{};
        FMetrics.Width = size.Width;
        FMetrics.Height = size.Height;
    }
    // One bit per field: index 2 uses bit value 4. The index check above keeps the shift and the
    // array accesses in range.
    const auto bit = static_cast<std::uint8_t>(1u << index);
    if ((FMetrics.Done & bit) != 0) {
        // A field that failed once throws the same stored error again without being parsed again,
        // until the text, name, kind or owner size changes.
        if (FMetrics.Errors[index]) std::rethrow_exception(FMetrics.Errors[index]);
        return FMetrics.Values[index];
    }
    try {
        FMetrics.Values[index] = EvaluateMetric(*text, index, size.Width, size.Height);
        FMetrics.Done |= bit;
        return FMetrics.Values[index];
    } catch (const EMetricError& e) {
        const std::string context = MetricContext(index) + e.what();
        try {
            // The error is rebuilt with its context under the same type, so callers can still tell
            // the cases apart. What is neither a division by zero nor an overflow is reported as a
            // too long expression.
            if (dynamic_cast<const EZeroDivide*>(&e) != nullptr) throw EZeroDivide(context);
            if (dynamic_cast<const EOverflow*>(&e) != nullptr) throw EOverflow(context);
            throw EExpressionTooLong(context);
        } catch (const EMetricError&) {
            // The new error is thrown and caught on the spot so that current_exception can capture
            // it for later calls; the bare throw then passes it on to this caller.
            FMetrics.Errors[index] = std::current_exception();
            FMetrics.Done |= bit;
            throw;
        }
    }
}

// Builds the prefix that locates a failing field, such as "a.bin: item 'Panel' field 2: ". The
// file part is left out when the item has no library or nothing was loaded.
std::string TKestrovaLibItem::MetricContext(std::uint32_t index) const {
    const Platform::TCollection* items = Collection();
    const auto* lib = items != nullptr ? dynamic_cast<const TKestrovaLib*>(items->GetOwner()) : nullptr;
    std::string context;
    if (lib != nullptr && !lib->LoadedFile().empty()) context = lib->LoadedFile() + ": ";
    return context + "item '" + FName + "' field " + std::to_string(index) + ": ";
}

// Fields 2 and 3 are a width and a height, not corners: "10,20,180,30" gives right 190 and bottom
// 50. An error in one field leaves no partial rectangle, since it propagates to the caller.
Platform::TRect TKestrovaLibItem::GetRect() const {
    Platform::TRect r;
    r.Left = GetMetric(0);
    r.Top = GetMetric(1);
    // Sums wrap like the 32-bit results they are made of.
    r.Right = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Left) + static_cast<std::uint32_t>(GetMetric(2)));
    r.Bottom = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Top) + static_cast<std::uint32_t>(GetMetric(3)));
    return r;
}

std::string TKestrovaLibItem::GetDisplayName() const { return FName; }

void TKestrovaLibItem::Assign(const Platform::TPersistent& source) {
    const auto* other = dynamic_cast<const TKestrovaLibItem*>(&source);
    if (other == nullptr) {
        TCollectionItem::Assign(source);
        return;
    }
    if (other == this) return;
    SetName(other->FName);
    // Must precede the value setters. Of the four calls below, only the one matching this kind has
    // an effect; the others find foreign storage or a null source and do nothing.
    SetDataType(other->FDataType);
    SetAsColor(other->AsColor());
    SetAsInt(other->AsInt());
    SetAsImage(other->AsImage());
    SetAsFont(other->AsFont());
}

// These free functions accept null, so the result of a Find that matched nothing can be passed
// straight in and reads as an empty value.
TColor AsColor(const TKestrovaLibItem* item) { return item != nullptr ? item->AsColor() : Platform::clNone; }
std::string AsInt(const TKestrovaLibItem* item) { return item != nullptr ? item->AsInt() : std::string(); }
TPNGObject* AsImage(const TKestrovaLibItem* item) { return item != nullptr ? item->AsImage() : nullptr; }
TFont* AsFont(const TKestrovaLibItem* item) { return item != nullptr ? item->AsFont() : nullptr; }
std::int32_t GetMetric(const TKestrovaLibItem* item, std::uint32_t index) {
    return item != nullptr ? item->GetMetric(index) : 0;
}
Platform::TRect GetRect(const TKestrovaLibItem* item) { return item != nullptr ? item->GetRect() : Platform::TRect{}; }

}  // namespace Kestrova
