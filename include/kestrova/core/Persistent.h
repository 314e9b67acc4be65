// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TPersistent
/// An object whose contents can be copied into another of a compatible class with Assign.
#pragma once

#include <kestrova/core/Config.h>

#include <stdexcept>

#include <kestrova/core/Object.h>

namespace Kestrova::Platform {

/// A value that cannot be converted: an object assigned to one of an unrelated class, a bad format pattern or date.
class KESTROVA_API EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KESTROVA_API TPersistent : public TObject {
public:
    /// Copies source's contents into this object. The base asks the source to AssignTo this
    /// object and fails with EConvertError when neither class knows the other.
    virtual void Assign(const TPersistent& source);

    /// The object this one belongs to, for owner chains (item, collection, component, form).
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    /// Copies this object's contents into dest. The base throws EConvertError; a class that can copy
    /// itself into another class overrides it.
    virtual void AssignTo(TPersistent& dest) const;
};

}  // namespace Kestrova::Platform
