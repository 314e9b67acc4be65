// SPDX-License-Identifier: MIT
#include <kestrova/storage/KestrovaLib.h>

#include <algorithm>
#include <array>

#include <kestrova/ui/CustomForm.h>
#include <kestrova/ui/Screen.h>
#include <kestrova/storage/KestrovaFS.h>
#include <kestrova/storage/SkinnedFormLink.h>

namespace Kestrova {

namespace {

// Item kind for each container kind code 1 to 4, indexed by code - 1.
constexpr std::array<TKestrovaLibType, 4> KindToLibType = {ltImage, ltColor, ltInt, ltFont};

// The bound applies to both signs: a stored size of 20000 loads as 16384 and -20000 as -16384,
// while -12 passes unchanged.
constexpr std::int32_t MaxFontPoints = 16384;

// Closes an update bracket however the load ends.
class TUpdateBracket {
public:
    explicit TUpdateBracket(Platform::TCollection& items) : FItems(items) { FItems.BeginUpdate(); }
    ~TUpdateBracket() { FItems.EndUpdate(); }
    // Not copyable, because a copy's destructor would call EndUpdate a second time for one
    // BeginUpdate.
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    Platform::TCollection& FItems;
};

}  // namespace

TKestrovaLib::TKestrovaLib(Platform::TComponent* owner) : TComponent(owner) {}

TKestrovaLib::~TKestrovaLib() = default;

void TKestrovaLib::SetSkinFile(const std::string& value) {
    if (FSkinFile == value) return;
    FSkinFile = value;
}

// Copies the contents into the library's own collection; the collection object itself is not
// replaced here.
void TKestrovaLib::SetItems(const TKestrovaLibItems& value) {
    if (&value == FItems.get()) return;
    FItems->Assign(value);
}

void TKestrovaLib::SetAutoOpen(bool value) {
    if (FAutoOpen == value) return;
    FAutoOpen = value;
}

void TKestrovaLib::SetOpened(bool value) {
    if (FOpened == value) return;
    FOpened = value;
}

void TKestrovaLib::LoadFromFile(const std::string& fileName) {
    TKestrovaFS fs(fileName, true);
    LoadFromContainer(fs);
}

// Replaces the items with one item per container entry, in container order, keeping entries with
// equal names. An empty container leaves an empty library that is still marked open. An exception
// midway closes the bracket and keeps the items added so far, but the steps after the loop do not
// run.
void TKestrovaLib::LoadFromContainer(TKestrovaFS& fs) {
    {
        TUpdateBracket bracket(*FItems);
        FItems->Clear();
        FLoadedFile = fs.FileName();
        for (int i = 0; i < fs.Count(); ++i) {
            TKestrovaFSItem entry = fs.GetItem(i);
            TKestrovaLibItem* item = FItems->Add();
            item->SetName(entry.Name);
            // The kind must be set before the value: the SetAs calls and AsFont below work only on
            // storage of their own kind, which this call puts in place.
            item->SetDataType(KindToLibType[entry.DataType - 1u]);
            switch (item->DataType()) {
                case ltImage:
                    fs.SetImageLoaded(i, true);
                    // The entry is fetched again because the one above was taken before the
                    // picture was loaded.
                    item->SetAsImage(fs.GetItem(i).Image());
                    break;
                case ltColor:
                    item->SetAsColor(*entry.Integer());
                    break;
                case ltInt:
                    item->SetAsInt(*entry.String());
                    break;
                case ltFont: {
                    const TKestrovaFSFont& source = *entry.Font();
                    Platform::TFont* font = item->AsFont();
                    font->SetName(source.Name);
                    // Sizes come from the file; keep them in a range whose pixel height is representable.
                    font->SetSize(std::clamp(source.Size, -MaxFontPoints, MaxFontPoints));
                    font->SetColor(static_cast<Platform::TColor>(source.Color));
                    font->SetStyle(FlagsToFontStyle(source.Style));
                    break;
                }
            }
        }
        SetOpened(true);
    }
    // Lookups by name go through an index, made once here rather than on the first drawing.
    FItems->RebuildIndex();
    // Runs last, so a link that looks up items in response finds the update closed and the index
    // ready.
    RefreshForms();
}

void TKestrovaLib::RefreshForms() {
    Platform::TScreen& screen = Platform::Screen();
    for (int f = 0; f < screen.FormCount(); ++f) {
        Platform::TCustomForm* form = screen.Forms(f);
        for (int c = 0; c < form->ComponentCount(); ++c) {
            // Links are not filtered by library, so those using another one are told too;
            // components of other types cast to null and are skipped.
            if (auto* skinned = dynamic_cast<TSkinnedFormLink*>(form->Components(c))) skinned->SkinChanged();
        }
    }
}

void TKestrovaLib::ReadState(Platform::TReader& reader) {
    TComponent::ReadState(reader);
    // Tested after the inherited call, so a value set while streaming is the one seen.
    if (FAutoOpen) Open();
}

}  // namespace Kestrova
