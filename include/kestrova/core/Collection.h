// TCollection and TCollectionItem: an ordered, owned list of items of one class, with an update
// bracket so that bulk changes report once.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/core/Persistent.h>

namespace Kestrova::Platform {

class TCollection;

// What happens to an item of a collection, as Notify reports it.
enum TCollectionNotification : std::uint8_t { cnAdded, cnDeleting };

class KESTROVA_API TCollectionItem : public TPersistent {
public:
    TCollectionItem() = default;
    ~TCollectionItem() override = default;

    TCollection* Collection() const { return FCollection; }
    TPersistent* GetOwner() const override;
    int Index() const;
    // The name shown for the item in editors and messages.
    virtual std::string GetDisplayName() const;

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

class KESTROVA_API TCollection : public TPersistent {
public:
    TCollection() = default;
    ~TCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // The item at index, 0-based in collection order; nullptr when the index is out of range.
    TCollectionItem* Item(int index) const;

    // Appends a new item made by CreateItem and returns it.
    TCollectionItem* Add();
    void Delete(int index);
    void Clear();

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Copies another collection: clears this one and adds one item per source item, assigning each.
    void Assign(const TPersistent& source) override;

protected:
    // Makes a new, unlisted item of the collection's item class.
    virtual std::unique_ptr<TCollectionItem> CreateItem() = 0;
    // Called after a change (item nullptr: the whole collection) once no update bracket is open.
    virtual void Update(TCollectionItem* item);
    // Called for every item as it is added (after) and deleted (before), update bracket or not.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action);

private:
    void Changed();

    std::vector<std::unique_ptr<TCollectionItem>> FItems;
    int FUpdateCount = 0;
};

}  // namespace Kestrova::Platform
