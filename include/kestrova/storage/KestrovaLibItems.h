/// \class Kestrova::TKestrovaLibItems
/// TKestrovaLibItems: the ordered items of a skin library, looked up by exact name.
///
/// Owned by its library; it owns its items.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string>

#include <kestrova/core/Collection.h>
#include <kestrova/storage/KestrovaLibItem.h>

namespace Kestrova {

class TKestrovaLib;

class KESTROVA_API TKestrovaLibItems : public Platform::TCollection {
public:
    /// The items of lib (the owner that GetOwner reports).
    explicit TKestrovaLibItems(TKestrovaLib* lib) : FLib(lib) {}

    /// Appends a new, empty image item and returns it; the collection owns it.
    TKestrovaLibItem* Add() { return static_cast<TKestrovaLibItem*>(TCollection::Add()); }
    /// The item at index, in collection order; nullptr when the index is out of range.
    TKestrovaLibItem* GetItem(int index) const { return static_cast<TKestrovaLibItem*>(Item(index)); }
    /// The first item, in collection order, whose name has exactly the same bytes; nullptr if none.
    TKestrovaLibItem* Find(const std::string& name) const;

    Platform::TPersistent* GetOwner() const override;

protected:
    std::unique_ptr<Platform::TCollectionItem> CreateItem() override;

private:
    TKestrovaLib* FLib = nullptr;
};

}  // namespace Kestrova
