// SPDX-License-Identifier: MIT
#include <kestrova/core/FormReader.h>

#include <algorithm>

#include <kestrova/core/FormParser.h>
#include <kestrova/core/ReadError.h>

namespace Kestrova::Platform {

namespace {

// Fills an existing root component from a form description and creates the components nested in
// it. ReadComponentRes parses the text and calls ReadState on the root, which leads back to
// ReadData; that sets the properties and then reads each child in the same way. FCurrent,
// FCurrentNode and FCurrentRead tell whose data is due, and ReadChild saves and restores them
// around a child. References by name wait in FFixups until the tree is read, since they may name
// later components. Loaded is called last, after the references are set.
bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string DescribeValue(const TFormValue& v) {
    switch (v.Kind) {
        case vkInteger:
            return "the integer " + std::to_string(v.Integer);
        case vkString:
            return "a string";
        case vkIdent:
            return "'" + v.Text + "'";
        case vkSet:
            return "a set";
        case vkCollection:
            return "a collection";
    }
    return {};
}

std::string NameList(const std::vector<TIdent<std::int64_t>>& idents) {
    std::string list;
    for (const auto& ident : idents) {
        if (!list.empty()) list += ", ";
        list += ident.Name;
    }
    return list;
}

// Case matters here, unlike for True, False and nil, which go through SameText. The result points
// into idents and is valid only as long as that list.
const TIdent<std::int64_t>* FindIdent(const std::vector<TIdent<std::int64_t>>& idents, std::string_view name) {
    for (const auto& ident : idents) {
        if (ident.Name == name) return &ident;
    }
    return nullptr;
}

// Closes a collection's update bracket however the reading of its items ends.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TCollection& c) : FCollection(c) { FCollection.BeginUpdate(); }
    ~TUpdateBracket() { FCollection.EndUpdate(); }
    // A copy would close the same bracket a second time.
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TCollection& FCollection;
};

// True while component is root or still owned by it: setters and reading-finished steps may
// destroy components, and a destroyed one is neither loaded nor given references.
bool IsAliveIn(const TComponent& root, const TComponent* component) {
    // Compares addresses only and never reads through component, which may be gone. Searching the
    // root's own list is enough, because ReadChild passes the root to Create for each child.
    if (component == &root) return true;
    for (int i = 0; i < root.ComponentCount(); ++i) {
        if (root.Components(i) == component) return true;
    }
    return false;
}

}  // namespace

// The text and the class are checked before the reader or root is touched, so an error in either
// leaves both unchanged.
void TFormReader::ReadComponentRes(TComponent& root, std::string_view text, bool designing) {
    const std::unique_ptr<TFormObject> node = TFormParser::Parse(text);
    const TClassInfo* cls = FRegistry.FindClass(node->ClassName);
    if (cls == nullptr) throw EReadError(node->Line, "unknown class " + node->ClassName);
    if (!cls->IsInstance(root)) {
        throw EReadError(node->Line, "the form being read is not a " + node->ClassName);
    }

    Reset();
    FRoot = &root;
    FRootClass = cls;
    try {
        // Comes before any child exists, so a component inserted into the root takes the flag over
        // at once.
        if (designing) root.SetDesigning(true);
        SetState(root, csLoading, true);
        SetState(root, csReading, true);
        // Each component enters the list before its children, so Loaded later runs from the root
        // downwards in the order of the text.
        FLoaded.push_back(&root);
        root.SetName(node->Name);
        FCurrent = &root;
        FCurrentNode = node.get();
        FCurrentRead = false;
        root.ReadState(*this);
        // With no component due, a late ReadData call is refused.
        FCurrent = nullptr;
        SetState(root, csReading, false);
        // csReading is off by now but csLoading is not, so a reference setter can still tell that
        // loading goes on.
        ResolveFixups();
    } catch (...) {
        // Leave no component in a reading state it can never leave.
        for (TComponent* c : FLoaded) {
            // Components created before the failure are kept. Only their flags are cleared, and
            // Loaded is not called on them.
            if (IsAliveIn(root, c)) {
                SetState(*c, csReading, false);
                SetState(*c, csLoading, false);
            }
        }
        Reset();
        throw;
    }
    // The list is moved out and the reader reset first, so a Loaded method may start another read
    // with this reader without disturbing the loop.
    const std::vector<TComponent*> loaded = std::move(FLoaded);
    Reset();
    for (TComponent* c : loaded) {
        if (IsAliveIn(root, c)) c->Loaded();
    }
}

void TFormReader::ReadData(TComponent& instance) {
    // Only the component whose turn it is may read, and only once. A ReadState that called this
    // twice would otherwise set its properties again and read its children again.
    if (&instance != FCurrent || FCurrentRead) {
        throw EReadError(FCurrentNode != nullptr ? FCurrentNode->Line : 0,
                         "stored data of " + instance.Name() + " read out of turn");
    }
    // Set before the reading starts, so a repeated call from inside a setter is refused too.
    FCurrentRead = true;
    TComponent& self = *FCurrent;
    const TFormObject& node = *FCurrentNode;
    ReadProperties(self, node.Properties, self);
    for (const auto& child : node.Children) ReadChild(*child, self);
}

void TFormReader::ReadChild(const TFormObject& node, TComponent& parent) {
    const TClassInfo* cls = FRegistry.FindClass(node.ClassName);
    if (cls == nullptr) throw EReadError(node.Line, "unknown class " + node.ClassName);
    if (!cls->CanCreate()) throw EReadError(node.Line, "class " + node.ClassName + " cannot be created");
    // Names are unique in the whole form, not just under one parent, because references are looked
    // up by name from the root. The root's own name counts as taken.
    if (node.Name == FRoot->Name() || FRoot->FindComponent(node.Name) != nullptr) {
        throw EReadError(node.Line, "duplicate component name " + node.Name);
    }
    TComponent* child = cls->Create(*FRoot);
    // The flags are set before the name and the parent, so code run by those steps already sees a
    // component being loaded.
    SetState(*child, csLoading, true);
    SetState(*child, csReading, true);
    FLoaded.push_back(child);
    child->SetName(node.Name);
    // The child is created with the root but adopted by the component that encloses it in the
    // text, so ownership stays flat while the hook learns the nesting.
    cls->Adopt(*child, parent);

    // Restored on normal return only; after an exception ReadComponentRes resets the reader as a
    // whole.
    TComponent* const savedCurrent = FCurrent;
    const TFormObject* const savedNode = FCurrentNode;
    const bool savedRead = FCurrentRead;
    FCurrent = child;
    FCurrentNode = &node;
    FCurrentRead = false;
    child->ReadState(*this);
    SetState(*child, csReading, false);
    FCurrent = savedCurrent;
    FCurrentNode = savedNode;
    FCurrentRead = savedRead;
}

// holder stays the same component even when target is a nested object or a collection item.
// ResolveFixups uses it to see whether the target's component still exists.
void TFormReader::ReadProperties(TObject& target, const std::vector<TFormProperty>& properties, TComponent& holder) {
    for (const TFormProperty& property : properties) ReadProperty(target, property, holder);
}

void TFormReader::ReadProperty(TObject& target, const TFormProperty& property, TComponent& holder) {
    // Walk a dotted path through nested objects: Font.Style names Style of the Font object.
    TObject* object = &target;
    std::string_view path = property.Name;
    for (;;) {
        const TClassInfo* cls = FRegistry.ClassOf(*object);
        if (cls == nullptr) throw EReadError(property.Line, "the class of " + property.Name + " is not registered");
        const std::size_t dot = path.find('.');
        // For Font.Style dot is 4, so head is Font and path becomes Style for the next round.
        // Without a dot, head is all that is left.
        const std::string_view head = path.substr(0, dot);
        const TPropertyInfo* info = cls->FindProperty(head);
        if (info == nullptr) {
            throw EReadError(property.Line, cls->Name() + " has no property " + std::string(head));
        }
        if (dot == std::string_view::npos) {
            SetValue(*object, *info, property, holder);
            return;
        }
        if (info->Kind != pkObject) {
            throw EReadError(property.Line, std::string(head) + " of " + cls->Name() + " has no properties of its own");
        }
        object = info->GetNested(*object);
        if (object == nullptr) throw EReadError(property.Line, std::string(head) + " is not assigned");
        path = path.substr(dot + 1);
    }
}

void TFormReader::SetValue(TObject& target, const TPropertyInfo& info, const TFormProperty& property,
                           TComponent& holder) {
    const TFormValue& value = property.Value;
    const int line = property.Line;
    // Builds the error without throwing it; the callers throw the result.
    auto expect = [&](const std::string& what) -> EReadError {
        return EReadError(line, property.Name + " expects " + what + ", found " + DescribeValue(value));
    };

    switch (info.Kind) {
        case pkInteger:
        case pkColor: {
            std::int64_t v = 0;
            if (value.Kind == vkInteger) {
                v = value.Integer;
                if (v < info.Min || v > info.Max) {
                    throw EReadError(line, property.Name + ": " + std::to_string(v) + " is out of range");
                }
            } else if (value.Kind == vkIdent && FindIdent(info.Idents, value.Text) != nullptr) {
                // A named value is taken as registered; Min and Max apply to plain numbers only.
                v = FindIdent(info.Idents, value.Text)->Value;
            } else {
                throw expect(info.Idents.empty() ? "an integer" : "an integer or one of " + NameList(info.Idents));
            }
            info.SetOrdinal(target, v);
            return;
        }
        case pkBoolean:
            if (value.Kind != vkIdent || !(SameText(value.Text, "True") || SameText(value.Text, "False"))) {
                throw expect("True or False");
            }
            info.SetOrdinal(target, SameText(value.Text, "True") ? 1 : 0);
            return;
        case pkString:
            if (value.Kind != vkString) throw expect("a string");
            info.SetString(target, value.Text);
            return;
        case pkEnum: {
            const TIdent<std::int64_t>* ident = value.Kind == vkIdent ? FindIdent(info.Idents, value.Text) : nullptr;
            if (ident == nullptr) throw expect("one of " + NameList(info.Idents));
            info.SetOrdinal(target, ident->Value);
            return;
        }
        case pkSet: {
            if (value.Kind != vkSet) throw expect("a set of " + NameList(info.Idents));
            // Starts from zero, so the set replaces the old value and [] clears it.
            std::uint32_t bits = 0;
            for (const std::string& name : value.Names) {
                const TIdent<std::int64_t>* ident = FindIdent(info.Idents, name);
                if (ident == nullptr) {
                    throw EReadError(
                        line, property.Name + " has no element " + name + " (expects " + NameList(info.Idents) + ")");
                }
                // The ident's value is a bit position from 0 to 31, not a mask: elements with the
                // values 0 and 2 give 1 | 4 = 5. Naming one twice changes nothing.
                bits |= 1u << ident->Value;
            }
            info.SetOrdinal(target, bits);
            return;
        }
        case pkObject:
            throw EReadError(line, property.Name + " is set through its own properties, as " + property.Name + ".Name");
        case pkCollection: {
            if (value.Kind != vkCollection) throw expect("a collection");
            // The cast gives null both for a missing object and for one that is not a collection.
            auto* collection = dynamic_cast<TCollection*>(info.GetNested(target));
            if (collection == nullptr) throw EReadError(line, property.Name + " is not assigned");
            ReadCollection(*collection, property, holder);
            return;
        }
        case pkReference:
            if (value.Kind != vkIdent) throw expect("a component name");
            // nil needs no lookup and is set at once; a name has to wait, as its component may not
            // exist yet.
            if (SameText(value.Text, "nil")) {
                info.SetReference(target, nullptr);
            } else {
                FFixups.push_back({&target, &holder, &info, value.Text, line});
            }
            return;
        case pkEvent: {
            if (value.Kind != vkIdent) throw expect("a method name");
            if (SameText(value.Text, "nil")) {
                info.SetEvent(target, std::any());
                return;
            }
            // Handlers belong to the root's class, whichever component has the event, and are
            // bound to the root object.
            const TMethodInfo* method = FRootClass->FindMethod(value.Text);
            if (method == nullptr) throw EReadError(line, FRootClass->Name() + " has no method " + value.Text);
            // The types must be identical; a similar signature is not converted.
            if (method->Type != info.EventType) {
                throw EReadError(line, "method " + value.Text + " does not fit the event " + property.Name);
            }
            info.SetEvent(target, method->Bind(*FRoot));
            return;
        }
    }
}

// Replaces all items. The bracket holds back Update while items are half filled and is closed even
// when an item throws.
void TFormReader::ReadCollection(TCollection& collection, const TFormProperty& property, TComponent& holder) {
    const TUpdateBracket bracket(collection);
    collection.Clear();
    for (const TFormItem& item : property.Value.Items) {
        TCollectionItem* added = collection.Add();
        // Checked for each item, so one without properties is refused as well; ReadProperty would
        // look up the class only when there is a property to set.
        if (FRegistry.ClassOf(*added) == nullptr) {
            throw EReadError(item.Line, "the item class of " + property.Name + " is not registered");
        }
        ReadProperties(*added, item.Properties, holder);
    }
}

void TFormReader::ResolveFixups() {
    // Works on a list of its own, so the loop does not depend on FFixups. The clear makes sure
    // that the moved-from member is empty.
    const std::vector<TFixup> fixups = std::move(FFixups);
    FFixups.clear();
    for (const TFixup& fixup : fixups) {
        // The target is the holder or a part of it, so it must not be touched once the holder is
        // gone.
        if (!IsAliveIn(*FRoot, fixup.Holder)) continue;
        // The root is not in its own component list, so its name is compared separately.
        TComponent* found = fixup.Name == FRoot->Name() ? FRoot : FRoot->FindComponent(fixup.Name);
        if (found == nullptr) {
            throw EReadError(fixup.Line, fixup.Property->Name + " names the unknown component " + fixup.Name);
        }
        if (!fixup.Property->SetReference(*fixup.Target, found)) {
            // Serves the message only; the wanted type need not be registered.
            const TClassInfo* wanted = FRegistry.FindClass(fixup.Property->ReferenceType);
            throw EReadError(fixup.Line, fixup.Property->Name + " cannot refer to " + fixup.Name + ", which is not a " +
                                             (wanted != nullptr ? wanted->Name() : std::string("fitting class")));
        }
    }
}

// Drops plain pointers and destroys no component. FCurrentNode points into a tree that ends with
// ReadComponentRes, so it must not be kept.
void TFormReader::Reset() {
    FRoot = nullptr;
    FRootClass = nullptr;
    FCurrent = nullptr;
    FCurrentNode = nullptr;
    FCurrentRead = false;
    FFixups.clear();
    FLoaded.clear();
}

}  // namespace Kestrova::Platform
