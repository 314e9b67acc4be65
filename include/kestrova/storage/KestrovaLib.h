// TKestrovaLib: the skin library component. It loads a skin container into its items and, after
// every load, asks each skinned form of the application to redraw.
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
    explicit TKestrovaLib(Platform::TComponent* owner);
    ~TKestrovaLib() override;

    const std::string& SkinFile() const { return FSkinFile; }
    void SetSkinFile(const std::string& value);
    TKestrovaLibItems* Items() const { return FItems.get(); }
    // Copies the given items into the library's own collection.
    void SetItems(const TKestrovaLibItems& value);
    bool AutoOpen() const { return FAutoOpen; }
    void SetAutoOpen(bool value);
    bool Opened() const { return FOpened; }
    void SetOpened(bool value);

    // Replaces every item by the entries of the container fileName (none for a missing or damaged
    // file), marks the library opened and redraws every skinned form. An image that does not decode
    // or exceeds the skin's pixel budget raises EPNGError naming the file and the entry; the items
    // read before it stay and no form is redrawn. Items whose entries share an image share its
    // pixels.
    void LoadFromFile(const std::string& fileName);
    // The same from a container opened read-only by the caller (a file, or bytes in memory): its
    // images are decoded, and its FileName is the one named in the errors of the items.
    void LoadFromContainer(TKestrovaFS& container);
    void Open() { LoadFromFile(FSkinFile); }
    // The file of the last LoadFromFile, named in the errors of its items.
    const std::string& LoadedFile() const { return FLoadedFile; }
    // Tells every skinned form component of every form of the screen that a new skin is loaded.
    void RefreshForms();

    void ReadState(Platform::TReader& reader) override;

private:
    std::unique_ptr<TKestrovaLibItems> FItems = std::make_unique<TKestrovaLibItems>(this);
    bool FAutoOpen = false;
    bool FOpened = false;
    std::string FSkinFile;
    std::string FLoadedFile;
};

}  // namespace Kestrova
