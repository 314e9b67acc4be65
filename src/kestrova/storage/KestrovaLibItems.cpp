#include <kestrova/storage/KestrovaLibItems.h>

#include <kestrova/storage/KestrovaLib.h>

namespace Kestrova {

TKestrovaLibItem* TKestrovaLibItems::Find(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        TKestrovaLibItem* item = GetItem(i);
        if (item->Name() == name) return item;
    }
    return nullptr;
}

Platform::TPersistent* TKestrovaLibItems::GetOwner() const { return FLib; }

std::unique_ptr<Platform::TCollectionItem> TKestrovaLibItems::CreateItem() {
    return std::make_unique<TKestrovaLibItem>();
}

}  // namespace Kestrova
