// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::TFormReader
/// TFormReader: reads a form description into a form. It creates the described components through
/// a class registry (owned by the form, placed into the object they are nested in), sets each
/// property through its setter the moment it is read, lets each component finish its own reading
/// as soon as it is read, resolves references to components only once the whole description is
/// read, in the order they were met, and then tells every component it is loaded.
#pragma once

#include <kestrova/core/Config.h>

#include <string>
#include <string_view>
#include <vector>

#include <kestrova/core/ClassRegistry.h>
#include <kestrova/core/FormDescription.h>
#include <kestrova/core/Reader.h>

namespace Kestrova::Platform {

class KESTROVA_API TFormReader : public TReader {
public:
    /// A reader that creates classes from registry, which must outlive it.
    explicit TFormReader(const TClassRegistry& registry) : FRegistry(registry) {}

    /// Reads text into root, whose class must be registered under the class name the text gives.
    /// With designing, root and every component created are in the designing state. Failures
    /// raise EReadError naming the line; components already created stay owned by root.
    void ReadComponentRes(TComponent& root, std::string_view text, bool designing = false);

    void ReadData(TComponent& instance) override;

private:
    /// A reference met while reading: set on Target (a component, font or collection item) once
    /// every component exists. Holder is the component Target belongs to.
    struct TFixup {
        TObject* Target = nullptr;
        TComponent* Holder = nullptr;
        const TPropertyInfo* Property = nullptr;
        std::string Name;
        int Line = 0;
    };

    void ReadProperties(TObject& target, const std::vector<TFormProperty>& properties, TComponent& holder);
    void ReadProperty(TObject& target, const TFormProperty& property, TComponent& holder);
    void SetValue(TObject& target, const TPropertyInfo& info, const TFormProperty& property, TComponent& holder);
    void ReadCollection(TCollection& collection, const TFormProperty& property, TComponent& holder);
    void ReadChild(const TFormObject& node, TComponent& parent);
    void ResolveFixups();
    void Reset();

    const TClassRegistry& FRegistry;
    TComponent* FRoot = nullptr;
    const TClassInfo* FRootClass = nullptr;
    /// The component whose ReadState is running and its description; ReadData reads exactly it.
    TComponent* FCurrent = nullptr;
    const TFormObject* FCurrentNode = nullptr;
    bool FCurrentRead = false;
    std::vector<TFixup> FFixups;
    std::vector<TComponent*> FLoaded;  ///< root first, then in reading order
};

}  // namespace Kestrova::Platform
