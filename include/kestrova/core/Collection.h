// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TCollection
/// TCollection and TCollectionItem: an ordered, owned list of items of one class, with an update
/// bracket so that bulk changes report once.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/core/Persistent.h>

namespace Kestrova::Platform {

class TCollection;

/// What happens to an item of a collection, as Notify reports it.
enum TCollectionNotification : std::uint8_t { cnAdded, cnDeleting };

/// An item of a TCollection, which owns it and destroys it with itself or on Delete.
class KESTROVA_API TCollectionItem : public TPersistent {
public:
    TCollectionItem() = default;
    ~TCollectionItem() override = default;

    /// The collection holding the item; nullptr until one adds it.
    TCollection* Collection() const { return FCollection; }
    TPersistent* GetOwner() const override;
    /// The item's position in its collection, 0-based; -1 when it is in none.
    int Index() const;
    /// The name shown for the item in editors and messages.
    virtual std::string GetDisplayName() const;

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

class KESTROVA_API TCollection : public TPersistent {
public:
    TCollection() = default;
    ~TCollection() override;

    /// The number of items.
    int Count() const { return static_cast<int>(FItems.size()); }
    /// The item at index, 0-based in collection order; nullptr when the index is out of range.
    TCollectionItem* Item(int index) const;

    /// Appends a new item made by CreateItem and returns it.
    TCollectionItem* Add();
    /// Destroys the item at index; an index out of range does nothing.
    void Delete(int index);
    /// Destroys every item.
    void Clear();

    /// Opens an update bracket: changes report once, when the last bracket closes.
    void BeginUpdate();
    /// Closes an update bracket; closing the last one reports the change. Unbalanced calls do nothing.
    void EndUpdate();
    /// The number of open update brackets.
    int UpdateCount() const { return FUpdateCount; }

    /// Copies another collection: clears this one and adds one item per source item, assigning each.
    void Assign(const TPersistent& source) override;

protected:
    /// Makes a new, unlisted item of the collection's item class.
    virtual std::unique_ptr<TCollectionItem> CreateItem() = 0;
    /// Called after a change (item nullptr: the whole collection) once no update bracket is open.
    virtual void Update(TCollectionItem* item);
    /// Called for every item as it is added (after, with cnAdded) and deleted (before, with
    /// cnDeleting; Clear tells every item), update bracket or not. The collection keeps owning the
    /// item. The base does nothing.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action);

private:
    void Changed();

    std::vector<std::unique_ptr<TCollectionItem>> FItems;
    int FUpdateCount = 0;
};

}  // namespace Kestrova::Platform
