// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TClassRegistry
/// TClassRegistry: the classes a form description may name, each with a factory and its published
/// properties in stored order. Registration is typed and fluent:
///
///     registry.RegisterComponentClass<TButton, TWinControl>("TButton")
///         .Property("Caption", &TButton::Caption, &TButton::SetCaption, std::string())
///         .Event("OnClick", &TButton::OnClick);
///
/// A class inherits the properties, methods and parent hook of its registered parent class.
/// TClassInfo and TPropertyInfo are the registry's read-only view for the form reader.
///
/// Not thread-safe: fill it before reading, then only read.
#pragma once

#include <kestrova/core/Config.h>

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <kestrova/core/Collection.h>
#include <kestrova/core/Component.h>
#include <kestrova/core/Set.h>
#include <kestrova/core/Types.h>

namespace Kestrova::Platform {

/// One name of an identifier table: an enumerator, a set element, a named colour or constant.
template <class E>
struct TIdent {
    /// The name as a form description writes it.
    std::string_view Name;
    /// The value the name stands for.
    E Value;
};

/// The named colours a colour property accepts besides numbers.
KESTROVA_API const std::vector<TIdent<TColor>>& ColorIdents();

/// How a property's value is written in a form description and how it is bound.
enum TPropertyKind : std::uint8_t {
    pkInteger,     ///< a number, or one of the property's named constants
    pkBoolean,     ///< True or False
    pkString,      ///< a quoted string
    pkEnum,        ///< one name of the property's table
    pkSet,         ///< [names] of the property's element table
    pkColor,       ///< a colour name or a 32-bit number
    pkObject,      ///< a nested object set through its own properties: Font.Name
    pkCollection,  ///< < item ... end >, replacing every item
    pkReference,   ///< the name of another component, resolved once the whole description is read
    pkEvent        ///< the name of a method of the form class
};

/// A published property: its kind, its binding to the object's getter and setter, and its default.
/// Ordinal kinds (integer, boolean, enum, set, colour) travel as 64-bit integers; sets as bits.
struct KESTROVA_API TPropertyInfo {
    /// The property's name in form descriptions.
    std::string Name;
    /// How the value is written and bound.
    TPropertyKind Kind = pkInteger;
    std::vector<TIdent<std::int64_t>> Idents;  ///< enum names, set element bit numbers, named constants
    /// The smallest value an ordinal property accepts.
    std::int64_t Min = 0;
    /// The largest value an ordinal property accepts.
    std::int64_t Max = 0;
    /// The default of an ordinal property.
    std::int64_t DefaultOrdinal = 0;
    /// The default of a string property.
    std::string DefaultString;
    /// False for a property declared without a default: its value is always stored.
    bool HasDefault = true;

    /// Reads an ordinal property of an object.
    std::function<std::int64_t(const TObject&)> GetOrdinal;
    /// Writes an ordinal property through its setter.
    std::function<void(TObject&, std::int64_t)> SetOrdinal;
    /// Reads a string property of an object.
    std::function<std::string(const TObject&)> GetString;
    /// Writes a string property through its setter.
    std::function<void(TObject&, const std::string&)> SetString;
    std::function<TPersistent*(TObject&)> GetNested;  ///< nested object or collection
    /// Reads a reference property: the component it names, or nullptr.
    std::function<TComponent*(const TObject&)> GetReference;
    /// Returns false when the component is not of the class the property accepts.
    std::function<bool(TObject&, TComponent*)> SetReference;
    std::type_index ReferenceType = typeid(void);  ///< the class a reference accepts
    /// The std::function type of an event property.
    std::type_index EventType = typeid(void);
    /// Takes a std::function of the event's own type, or an empty std::any to clear the event.
    std::function<void(TObject&, const std::any&)> SetEvent;

    /// True when the property has a default and the object's value equals it (ordinal and string
    /// kinds only).
    bool IsDefault(const TObject& object) const;
};

/// A method of a form class that event properties can name: Bind makes a std::function of the
/// method's type, held in a std::any, calling the method on the given form.
struct KESTROVA_API TMethodInfo {
    /// The method's name, as event properties name it.
    std::string Name;
    /// The method's std::function type; an event accepts it only when its own type is the same.
    std::type_index Type = typeid(void);
    /// Makes the std::function calling the method on form.
    std::function<std::any(TObject& form)> Bind;
};

/// The registry's read-only view of one registered class, for the form reader.
class KESTROVA_API TClassInfo {
public:
    /// The name the class is registered under.
    const std::string& Name() const { return FName; }
    /// The registered parent class; nullptr for a root class.
    const TClassInfo* Parent() const { return FParent; }

    /// Own properties first registered, searched from this class up through its parents.
    const TPropertyInfo* FindProperty(std::string_view name) const;
    /// The method named name, searched from this class up through its parents; nullptr when none is.
    const TMethodInfo* FindMethod(std::string_view name) const;
    /// Every property in stored order: the parent's first, then this class's own; a property the
    /// class registers again (with another default) keeps its parent's place.
    std::vector<const TPropertyInfo*> Properties() const;

    /// True when the class has a factory (see Create).
    bool CanCreate() const { return static_cast<bool>(FCreate); }
    /// Creates an instance owned by owner; only for classes registered with a factory.
    TComponent* Create(TComponent& owner) const { return FCreate(owner); }
    /// True when object is of this class or a class derived from it.
    bool IsInstance(const TObject& object) const { return FIsInstance(object); }
    /// Places child into parent by the nearest parent hook of the class chain; no hook, no parent.
    void Adopt(TComponent& child, TComponent& parent) const;

private:
    friend class TClassRegistry;
    template <class T>
    friend class TClassBuilder;

    std::string FName;
    const TClassInfo* FParent = nullptr;
    std::type_index FType = typeid(void);
    std::function<TComponent*(TComponent&)> FCreate;
    std::function<bool(const TObject&)> FIsInstance;
    std::function<void(TComponent&, TComponent&)> FParentHook;
    std::vector<std::unique_ptr<TPropertyInfo>> FProperties;
    std::vector<TMethodInfo> FMethods;
};

template <class T>
class TClassBuilder;

class KESTROVA_API TClassRegistry {
public:
    /// Registers class T under name, inheriting from the registered class of TParent (void: none).
    /// Classes constructible from an owner get a factory; the others (fonts, collection items,
    /// abstract bases, the forms that are read into) are known for their properties only.
    /// Throws std::invalid_argument when the name or the type is registered already, or TParent is not.
    template <class T, class TParent = void>
    TClassBuilder<T> RegisterComponentClass(std::string name);

    /// The class registered under name; nullptr when none is.
    const TClassInfo* FindClass(std::string_view name) const;
    /// The class registered for type; nullptr when none is.
    const TClassInfo* FindClass(std::type_index type) const;
    /// The class registered for the object's own (most derived) type, nullptr when none is.
    const TClassInfo* ClassOf(const TObject& object) const;

private:
    TClassInfo& Add(std::string name, std::type_index type, std::type_index parent);

    std::vector<std::unique_ptr<TClassInfo>> FClasses;
};

namespace Detail {

template <class V>
struct TIsSet : std::false_type {};
template <class E>
struct TIsSet<TSet<E>> : std::true_type {
    using Element = E;
};

}  // namespace Detail

template <class T>
/// The fluent registration of class T's properties, events and methods, made by
/// TClassRegistry::RegisterComponentClass. Each call returns the builder; a name registered twice
/// for a class throws std::invalid_argument.
class TClassBuilder {
public:
    /// A builder adding to info, which the registry owns.
    explicit TClassBuilder(TClassInfo& info) : FInfo(info) {}

    /// An integer, boolean or string property, chosen by the getter's type.
    template <class G, class S, class V>
    TClassBuilder& Property(std::string name, G get, S set, V def) {
        using TValue = ValueOf<G>;
        auto& p = Add(std::move(name));
        if constexpr (std::is_same_v<TValue, std::string>) {
            p.Kind = pkString;
            p.DefaultString = std::string(def);
            p.GetString = [get](const TObject& o) { return std::string(std::invoke(get, Cast(o))); };
            p.SetString = [set](TObject& o, const std::string& v) { std::invoke(set, Cast(o), v); };
        } else if constexpr (std::is_same_v<TValue, bool>) {
            p.Kind = pkBoolean;
            p.Min = 0;
            p.Max = 1;
            p.DefaultOrdinal = def ? 1 : 0;
            p.GetOrdinal = [get](const TObject& o) -> std::int64_t { return std::invoke(get, Cast(o)) ? 1 : 0; };
            p.SetOrdinal = [set](TObject& o, std::int64_t v) { std::invoke(set, Cast(o), v != 0); };
        } else {
            static_assert(std::is_integral_v<TValue>, "integer, boolean or string property expected");
            BindIntegral<TValue>(p, get, set, static_cast<TValue>(def));
        }
        return *this;
    }

    /// An enum property (names from the table), a set property (element names from the table) or
    /// an integer property that also accepts the table's named constants.
    template <class G, class S, class E, class V>
    TClassBuilder& Property(std::string name, G get, S set, const std::vector<TIdent<E>>& idents, V def) {
        using TValue = ValueOf<G>;
        auto& p = Add(std::move(name));
        for (const auto& ident : idents) p.Idents.push_back({ident.Name, static_cast<std::int64_t>(ident.Value)});
        if constexpr (Detail::TIsSet<TValue>::value) {
            static_assert(std::is_same_v<typename Detail::TIsSet<TValue>::Element, E>, "set of another enum");
            p.Kind = pkSet;
            for (const auto& ident : p.Idents) {
                if (ident.Value < 0 || ident.Value >= 32) {
                    throw std::invalid_argument("set element " + std::string(ident.Name) + " does not fit 32 bits");
                }
            }
            p.Min = 0;
            p.Max = std::numeric_limits<std::uint32_t>::max();
            p.DefaultOrdinal = static_cast<TValue>(def).Bits();
            p.GetOrdinal = [get](const TObject& o) -> std::int64_t { return std::invoke(get, Cast(o)).Bits(); };
            p.SetOrdinal = [set](TObject& o, std::int64_t v) {
                std::invoke(set, Cast(o), TValue::FromBits(static_cast<std::uint32_t>(v)));
            };
        } else if constexpr (std::is_enum_v<TValue>) {
            static_assert(std::is_same_v<TValue, E>, "enum table of another enum");
            p.Kind = pkEnum;
            p.DefaultOrdinal = static_cast<std::int64_t>(static_cast<TValue>(def));
            p.GetOrdinal = [get](const TObject& o) { return static_cast<std::int64_t>(std::invoke(get, Cast(o))); };
            p.SetOrdinal = [set](TObject& o, std::int64_t v) { std::invoke(set, Cast(o), static_cast<TValue>(v)); };
        } else {
            static_assert(std::is_integral_v<TValue> && !std::is_same_v<TValue, bool>, "integer property expected");
            BindIntegral<TValue>(p, get, set, static_cast<TValue>(def));
        }
        return *this;
    }

    /// A colour: a name from ColorIdents or a number; hex up to $FFFFFFFF is taken as the 32-bit pattern.
    template <class G, class S>
    TClassBuilder& Color(std::string name, G get, S set, TColor def) {
        static_assert(std::is_same_v<ValueOf<G>, TColor>, "colour property expected");
        auto& p = Add(std::move(name));
        p.Kind = pkColor;
        for (const auto& ident : ColorIdents()) p.Idents.push_back({ident.Name, ident.Value});
        p.Min = std::numeric_limits<std::int32_t>::min();
        p.Max = std::numeric_limits<std::uint32_t>::max();
        p.DefaultOrdinal = def;
        p.GetOrdinal = [get](const TObject& o) -> std::int64_t { return std::invoke(get, Cast(o)); };
        p.SetOrdinal = [set](TObject& o, std::int64_t v) {
            std::invoke(set, Cast(o), static_cast<TColor>(static_cast<std::uint32_t>(v)));
        };
        return *this;
    }

    /// Declares the property registered last without a default, so that its value is always stored.
    TClassBuilder& NoDefault() {
        if (FInfo.FProperties.empty()) throw std::logic_error("NoDefault before any property of " + FInfo.Name());
        FInfo.FProperties.back()->HasDefault = false;
        return *this;
    }

    /// A nested object (such as a font) whose own registered properties are stored as Name.Prop.
    /// The getter is the non-const accessor returning a reference or a pointer; where a class also
    /// has a const overload, the parameter type picks the non-const one.
    template <class C, class P>
    TClassBuilder& Object(std::string name, P& (C::*get)()) {
        return AddObject<P>(std::move(name), pkObject, [get](T& o) { return &(o.*get)(); });
    }
    /// A nested object reached through a non-const accessor returning a pointer.
    template <class C, class P>
    TClassBuilder& Object(std::string name, P* (C::*get)()) {
        return AddObject<P>(std::move(name), pkObject, [get](T& o) { return (o.*get)(); });
    }

    /// Accessors that are const members yet hand out the object for writing (a value kept behind
    /// a pointer) are taken as they are.
    template <class C, class P>
    TClassBuilder& Object(std::string name, P* (C::*get)() const) {
        return AddObject<P>(std::move(name), pkObject, [get](T& o) { return (o.*get)(); });
    }

    /// A collection; its items' properties are those registered for the item class.
    template <class C, class P>
    TClassBuilder& Collection(std::string name, P& (C::*get)()) {
        static_assert(std::is_base_of_v<TCollection, P>, "collection property expected");
        return AddObject<P>(std::move(name), pkCollection, [get](T& o) { return &(o.*get)(); });
    }
    /// A collection reached through a non-const accessor returning a pointer.
    template <class C, class P>
    TClassBuilder& Collection(std::string name, P* (C::*get)()) {
        static_assert(std::is_base_of_v<TCollection, P>, "collection property expected");
        return AddObject<P>(std::move(name), pkCollection, [get](T& o) { return (o.*get)(); });
    }
    /// A collection reached through a const accessor returning a pointer.
    template <class C, class P>
    TClassBuilder& Collection(std::string name, P* (C::*get)() const) {
        static_assert(std::is_base_of_v<TCollection, P>, "collection property expected");
        return AddObject<P>(std::move(name), pkCollection, [get](T& o) { return (o.*get)(); });
    }

    /// A reference to another component, resolved after the whole description is read; the setter
    /// takes a pointer to the referenced class R.
    template <class G, class R>
    TClassBuilder& Reference(std::string name, G get, void (T::*set)(R*)) {
        static_assert(std::is_base_of_v<TComponent, R>, "references name components");
        auto& p = Add(std::move(name));
        p.Kind = pkReference;
        p.ReferenceType = typeid(R);
        p.GetReference = [get](const TObject& o) -> TComponent* { return std::invoke(get, Cast(o)); };
        p.SetReference = [set](TObject& o, TComponent* c) {
            R* r = dynamic_cast<R*>(c);
            if (c != nullptr && r == nullptr) return false;
            (Cast(o).*set)(r);
            return true;
        };
        return *this;
    }

    /// An event: a public std::function member, bound to a method of the form class by name.
    template <class F, class C>
    TClassBuilder& Event(std::string name, std::function<F> C::*field) {
        static_assert(std::is_base_of_v<C, T>, "event of another class");
        auto& p = Add(std::move(name));
        p.Kind = pkEvent;
        p.EventType = typeid(std::function<F>);
        p.SetEvent = [field](TObject& o, const std::any& handler) {
            T& obj = Cast(o);
            if (!handler.has_value()) {
                obj.*field = nullptr;
            } else {
                obj.*field = std::any_cast<const std::function<F>&>(handler);
            }
        };
        return *this;
    }

    /// A method that event properties may name, called on the form the description is read into.
    template <class C, class... Args>
    TClassBuilder& Method(std::string name, void (C::*method)(Args...)) {
        static_assert(std::is_base_of_v<C, T>, "method of another class");
        if (OwnMethod(name) != nullptr) {
            throw std::invalid_argument("method " + name + " registered twice for " + FInfo.Name());
        }
        TMethodInfo m;
        m.Name = std::move(name);
        m.Type = typeid(std::function<void(Args...)>);
        m.Bind = [method](TObject& form) {
            T* self = &Cast(form);
            return std::any(std::function<void(Args...)>(
                [self, method](Args... args) { (self->*method)(static_cast<Args&&>(args)...); }));
        };
        FInfo.FMethods.push_back(std::move(m));
        return *this;
    }

    /// How a created component is placed into the object it is nested in (controls into their
    /// parent control). Inherited by registered subclasses.
    TClassBuilder& ParentHook(std::function<void(T& child, TComponent& parent)> hook) {
        FInfo.FParentHook = [hook = std::move(hook)](TComponent& child, TComponent& parent) {
            hook(Cast(child), parent);
        };
        return *this;
    }

private:
    template <class G>
    using ValueOf = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;

    static T& Cast(TObject& o) { return dynamic_cast<T&>(o); }
    static const T& Cast(const TObject& o) { return dynamic_cast<const T&>(o); }

    const TMethodInfo* OwnMethod(const std::string& name) const {
        for (const auto& m : FInfo.FMethods) {
            if (m.Name == name) return &m;
        }
        return nullptr;
    }

    template <class TValue, class G, class S>
    static void BindIntegral(TPropertyInfo& p, G get, S set, TValue def) {
        p.Kind = pkInteger;
        p.Min = std::numeric_limits<TValue>::min();
        p.Max = std::numeric_limits<TValue>::max();
        p.DefaultOrdinal = def;
        p.GetOrdinal = [get](const TObject& o) -> std::int64_t { return std::invoke(get, Cast(o)); };
        p.SetOrdinal = [set](TObject& o, std::int64_t v) { std::invoke(set, Cast(o), static_cast<TValue>(v)); };
    }

    template <class P, class F>
    TClassBuilder& AddObject(std::string name, TPropertyKind kind, F get) {
        static_assert(std::is_base_of_v<TPersistent, P>, "nested objects are persistent");
        auto& p = Add(std::move(name));
        p.Kind = kind;
        p.GetNested = [get](TObject& o) -> TPersistent* { return get(Cast(o)); };
        return *this;
    }

    TPropertyInfo& Add(std::string name) {
        for (const auto& own : FInfo.FProperties) {
            if (own->Name == name)
                throw std::invalid_argument("property " + name + " registered twice for " + FInfo.Name());
        }
        FInfo.FProperties.push_back(std::make_unique<TPropertyInfo>());
        FInfo.FProperties.back()->Name = std::move(name);
        return *FInfo.FProperties.back();
    }

    TClassInfo& FInfo;
};

template <class T, class TParent>
TClassBuilder<T> TClassRegistry::RegisterComponentClass(std::string name) {
    static_assert(std::is_base_of_v<TObject, T>, "registered classes derive from TObject");
    if constexpr (!std::is_void_v<TParent>) static_assert(std::is_base_of_v<TParent, T>, "parent is no base");
    TClassInfo& info = Add(std::move(name), typeid(T), typeid(TParent));
    info.FIsInstance = [](const TObject& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TComponent*>) {
        info.FCreate = [](TComponent& owner) -> TComponent* { return owner.Create<T>(); };
    }
    return TClassBuilder<T>(info);
}

}  // namespace Kestrova::Platform
