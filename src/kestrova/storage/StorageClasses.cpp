// SPDX-License-Identifier: MIT
#include <kestrova/storage/StorageClasses.h>

#include <string>

#include <kestrova/storage/KestrovaLib.h>

namespace Kestrova {

using namespace Platform;

const std::vector<TIdent<TKestrovaLibType>>& LibTypeIdents() {
    static const std::vector<TIdent<TKestrovaLibType>> idents = {
        {"ltImage", ltImage}, {"ltColor", ltColor}, {"ltInt", ltInt}, {"ltFont", ltFont}};
    return idents;
}

void RegisterStorageClasses(TClassRegistry& registry) {
    // DataType comes before the value properties, so a stored value finds its kind already set.
    // AsColor has no default (a colour item's value is always stored); an image is a nested object
    // with no text form of its own, published like the item's other values.
    registry.RegisterComponentClass<TKestrovaLibItem>("TKestrovaLibItem")
        .Property("Name", &TKestrovaLibItem::Name, &TKestrovaLibItem::SetName, std::string())
        .Property("DataType", &TKestrovaLibItem::DataType, &TKestrovaLibItem::SetDataType, LibTypeIdents(), ltImage)
        .Color("AsColor", &TKestrovaLibItem::AsColor, &TKestrovaLibItem::SetAsColor, Platform::clNone)
        .NoDefault()
        .Property("AsInt", &TKestrovaLibItem::AsInt, &TKestrovaLibItem::SetAsInt, std::string())
        .Object("AsImage", &TKestrovaLibItem::AsImage)
        .Object("AsFont", &TKestrovaLibItem::AsFont);

    // Opened has no default of its own: it is always stored; false is only its value in a new library.
    registry.RegisterComponentClass<TKestrovaLib, TComponent>("TKestrovaLib")
        .Property("SkinFile", &TKestrovaLib::SkinFile, &TKestrovaLib::SetSkinFile, std::string())
        .Collection("Items", &TKestrovaLib::Items)
        .Property("AutoOpen", &TKestrovaLib::AutoOpen, &TKestrovaLib::SetAutoOpen, false)
        .Property("Opened", &TKestrovaLib::Opened, &TKestrovaLib::SetOpened, false)
        .NoDefault();
}

}  // namespace Kestrova
