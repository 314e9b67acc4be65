// SPDX-License-Identifier: MIT
#include <kestrova/core/Collection.h>

#include <utility>

namespace Kestrova::Platform {

// Keeps an ordered list of owned items and reports changes through two hooks. Add, Delete and
// Clear call Notify for the single items and then Changed, which calls Update unless an update
// bracket is open. BeginUpdate and EndUpdate nest through FUpdateCount, so a batch ends in one
// Update call from the outermost EndUpdate.
TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// Searches the list on each call, so the result follows deletions before the item. An item already
// taken out of the list gets -1.
int TCollectionItem::Index() const {
    if (FCollection == nullptr) return -1;
    for (int i = 0; i < FCollection->Count(); ++i) {
        if (FCollection->Item(i) == this) return i;
    }
    return -1;
}

std::string TCollectionItem::GetDisplayName() const { return {}; }

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}

TCollectionItem* TCollection::Add() {
    std::unique_ptr<TCollectionItem> item = CreateItem();
    item->FCollection = this;
    FItems.push_back(std::move(item));
    Notify(FItems.back().get(), cnAdded);
    Changed();
    return FItems.back().get();
}

void TCollection::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    // The item is still in its place while the hook runs, so Index() still works there.
    Notify(FItems[static_cast<std::size_t>(index)].get(), cnDeleting);
    std::unique_ptr<TCollectionItem> item = std::move(FItems[static_cast<std::size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    item.reset();
    Changed();
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    for (const std::unique_ptr<TCollectionItem>& item : FItems) Notify(item.get(), cnDeleting);
    // Destroy outside the list so that an item's destructor never sees a half-cleared collection.
    std::vector<std::unique_ptr<TCollectionItem>> items = std::move(FItems);
    FItems.clear();
    items.clear();
    Changed();
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
    // A call without an open bracket is ignored, so the count cannot go negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TCollection*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would destroy the very items that are to be copied.
    if (other == this) return;
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < other->Count(); ++i) Add()->Assign(*other->Item(i));
    } catch (...) {
        // Without this the count would stay above zero and Update would never be called again.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

}  // namespace Kestrova::Platform
