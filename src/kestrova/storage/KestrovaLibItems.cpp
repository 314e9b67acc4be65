// SPDX-License-Identifier: MIT
#include <kestrova/storage/KestrovaLibItems.h>

#include <kestrova/storage/KestrovaLib.h>

namespace Kestrova {

TKestrovaLibItem* TKestrovaLibItems::Find(const std::string& name) const {
    if (!FIndexValid) RebuildIndex();
    const auto it = FIndex.find(std::string_view(name));
    return it == FIndex.end() ? nullptr : it->second;
}

void TKestrovaLibItems::RebuildIndex() const {
    FIndex.clear();
    FIndex.reserve(static_cast<std::size_t>(Count()));
    // Items are visited in collection order and an existing key is kept, so the first of several
    // equally named items is the one found.
    for (int i = 0; i < Count(); ++i) {
        TKestrovaLibItem* item = GetItem(i);
        FIndex.emplace(std::string_view(item->Name()), item);
    }
    FIndexValid = true;
}

void TKestrovaLibItems::Notify(Platform::TCollectionItem* item, Platform::TCollectionNotification action) {
    TCollection::Notify(item, action);
    FIndexValid = false;
}

Platform::TPersistent* TKestrovaLibItems::GetOwner() const { return FLib; }

std::unique_ptr<Platform::TCollectionItem> TKestrovaLibItems::CreateItem() {
    return std::make_unique<TKestrovaLibItem>();
}

}  // namespace Kestrova
