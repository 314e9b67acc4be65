// SPDX-License-Identifier: MIT
/// \class Kestrova::TKestrovaLibItems
/// TKestrovaLibItems: the ordered items of a skin library, looked up by exact name through an index
/// of names, made when the items change and kept until they change again.
///
/// Owned by its library; it owns its items.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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
    /// A lookup costs the hashing of name, whatever the number of items: drawing and every pointer
    /// move look names up, and a skin may hold tens of thousands of items.
    TKestrovaLibItem* Find(const std::string& name) const;
    /// Makes the index of names now (the library does after every load); otherwise the first Find
    /// after a change makes it. Of several items with the same name the first, in collection order,
    /// is indexed.
    void RebuildIndex() const;
    /// An item's name changed: the index is made again before the next lookup.
    void NameChanged() { FIndexValid = false; }

    Platform::TPersistent* GetOwner() const override;

protected:
    std::unique_ptr<Platform::TCollectionItem> CreateItem() override;
    /// Keeps the index of names: an item added or deleted makes it again before the next lookup.
    void Notify(Platform::TCollectionItem* item, Platform::TCollectionNotification action) override;

private:
    TKestrovaLib* FLib = nullptr;
    // The first item of each name; the keys are views of the items' own names, valid while the
    // index is (every rename, addition and deletion makes it invalid).
    mutable std::unordered_map<std::string_view, TKestrovaLibItem*> FIndex;
    mutable bool FIndexValid = false;
};

}  // namespace Kestrova
