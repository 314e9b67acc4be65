// SPDX-License-Identifier: MIT
#include <kestrova/core/ClassRegistry.h>

namespace Kestrova::Platform {

// Holds run-time descriptions of classes and finds their properties, methods and parents. Member
// lookups start at the class itself and climb the FParent links, so a redeclared member hides the
// inherited one. Add demands that a parent is known before its child, so the chains it builds hold
// no cycles. Descriptions are held through unique_ptr, which keeps the FParent pointers valid
// while FClasses grows. The table of colour names is built at the first call and then shared.
const std::vector<TIdent<TColor>>& ColorIdents() {
    static const std::vector<TIdent<TColor>> idents = {
        {"clBlack", clBlack},
        {"clWhite", clWhite},
        {"clRed", clRed},
        {"clGreen", clGreen},
        {"clBlue", clBlue},
        {"clGray", clGray},
        {"clNone", clNone},
        {"clDefault", clDefault},
        {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow},
        {"clGrayText", clGrayText},
        {"clBtnText", clBtnText},
        {"clBtnHighlight", clBtnHighlight},
        {"clWindow", clWindow},
        {"clWindowText", clWindowText},
        {"clHighlight", clHighlight},
    };
    return idents;
}

bool TPropertyInfo::IsDefault(const TObject& object) const {
    if (!HasDefault) return false;
    // The ordinal getter wins when both are set; DefaultString then plays no part.
    if (GetOrdinal) return GetOrdinal(object) == DefaultOrdinal;
    if (GetString) return GetString(object) == DefaultString;
    return false;
}

const TPropertyInfo* TClassInfo::FindProperty(std::string_view name) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent) {
        for (const auto& p : c->FProperties) {
            if (p->Name == name) return p.get();
        }
    }
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent) {
        for (const auto& m : c->FMethods) {
            if (m.Name == name) return &m;
        }
    }
    return nullptr;
}

// Inherited properties come first, and a redeclared one takes over the inherited slot instead of
// being appended. With A and B in the parent and B and C here, the result is A, B, C, with B from
// this class.
std::vector<const TPropertyInfo*> TClassInfo::Properties() const {
    std::vector<const TPropertyInfo*> result =
        FParent != nullptr ? FParent->Properties() : std::vector<const TPropertyInfo*>{};
    for (const auto& p : FProperties) {
        bool replaced = false;
        for (auto& inherited : result) {
            if (inherited->Name == p->Name) {
                inherited = p.get();
                replaced = true;
            }
        }
        if (!replaced) result.push_back(p.get());
    }
    return result;
}

// Runs the nearest hook only: a class with its own hook replaces those of its ancestors. Without a
// hook in the chain nothing happens.
void TClassInfo::Adopt(TComponent& child, TComponent& parent) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent) {
        if (c->FParentHook) {
            c->FParentHook(child, parent);
            return;
        }
    }
}

const TClassInfo* TClassRegistry::FindClass(std::string_view name) const {
    for (const auto& c : FClasses) {
        if (c->FName == name) return c.get();
    }
    return nullptr;
}

const TClassInfo* TClassRegistry::FindClass(std::type_index type) const {
    for (const auto& c : FClasses) {
        if (c->FType == type) return c.get();
    }
    return nullptr;
}

// The match is by exact type, so an object of an unregistered subclass gives null, not its nearest
// registered ancestor.
const TClassInfo* TClassRegistry::ClassOf(const TObject& object) const {
    return FindClass(typeid(object));
}

TClassInfo& TClassRegistry::Add(std::string name, std::type_index type, std::type_index parent) {
    // All checks come before the first change, so a refused class leaves the registry as it was.
    if (FindClass(name) != nullptr) throw std::invalid_argument("class " + name + " registered twice");
    if (FindClass(type) != nullptr) throw std::invalid_argument("class " + name + " registered under two names");
    const TClassInfo* parentInfo = nullptr;
    // typeid(void) stands for a class without a parent.
    if (parent != typeid(void)) {
        parentInfo = FindClass(parent);
        if (parentInfo == nullptr) throw std::invalid_argument("the parent of " + name + " is not registered");
    }
    auto info = std::make_unique<TClassInfo>();
    info->FName = std::move(name);
    info->FType = type;
    info->FParent = parentInfo;
    FClasses.push_back(std::move(info));
    return *FClasses.back();
}

}  // namespace Kestrova::Platform
