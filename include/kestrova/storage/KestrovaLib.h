// SPDX-License-Identifier: MIT
/// \class Kestrova::TKestrovaLib
/// TKestrovaLib: the skin library component. It loads a skin container into its items and, after
/// every load, asks each skinned form of the application to redraw.
///
/// Usually owned by a form and named in its description; it owns its items. Used from the
/// application's thread.
#pragma once

#include <kestrova/core/Config.h>

#include <memory>
#include <string>

#include <kestrova/core/Component.h>
#include <kestrova/storage/KestrovaLibItems.h>

namespace Kestrova {

class TKestrovaFS;

class KESTROVA_API TKestrovaLib : public Platform::TComponent {
public:
    /// A library owned by owner, with no items until a skin is loaded.
    explicit TKestrovaLib(Platform::TComponent* owner);
    ~TKestrovaLib() override;

    /// The container file Open loads (a path, UTF-8).
    const std::string& SkinFile() const { return FSkinFile; }
    /// Sets the container file; nothing is loaded until Open.
    void SetSkinFile(const std::string& value);
    /// The items of the loaded skin; owned by the library.
    TKestrovaLibItems* Items() const { return FItems.get(); }
    /// Copies the given items into the library's own collection.
    void SetItems(const TKestrovaLibItems& value);
    /// Whether reading the library from a form description opens SkinFile at once (default false).
    bool AutoOpen() const { return FAutoOpen; }
    /// Sets AutoOpen.
    void SetAutoOpen(bool value);
    /// Whether a skin was loaded (set by LoadFromFile).
    bool Opened() const { return FOpened; }
    /// Sets the flag; loads nothing.
    void SetOpened(bool value);

    /// Replaces every item by the entries of the container fileName (none for a missing or damaged
    /// file), marks the library opened and redraws every skinned form. An image that does not decode
    /// or exceeds the skin's pixel budget raises EPNGError naming the file and the entry; the items
    /// read before it stay and no form is redrawn. Items whose entries share an image share its
    /// pixels.
    void LoadFromFile(const std::string& fileName);
    /// The same from a container opened read-only by the caller (a file, or bytes in memory): its
    /// images are decoded, and its FileName is the one named in the errors of the items.
    void LoadFromContainer(TKestrovaFS& container);
    /// Loads SkinFile (see LoadFromFile).
    void Open() { LoadFromFile(FSkinFile); }
    /// The file of the last LoadFromFile, named in the errors of its items.
    const std::string& LoadedFile() const { return FLoadedFile; }
    /// Tells every skinned form component of every form of the screen that a new skin is loaded.
    void RefreshForms();

    /// Reads the stored properties, then opens SkinFile when AutoOpen is set.
    void ReadState(Platform::TReader& reader) override;

private:
    std::unique_ptr<TKestrovaLibItems> FItems = std::make_unique<TKestrovaLibItems>(this);
    bool FAutoOpen = false;
    bool FOpened = false;
    std::string FSkinFile;
    std::string FLoadedFile;
};

}  // namespace Kestrova
