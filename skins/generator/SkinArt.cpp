#include "skins/generator/SkinArt.h"

#include <fstream>
#include <stdexcept>

namespace Kestrova::SkinArt {

const char* const States[4] = {"normal", "hover", "push", "disable"};
const char* const ControlPieces[9] = {"lefttop",  "left",   "leftbottom", "middletop",  "middle",
                                      "middlebottom", "righttop", "right", "rightbottom"};

void TSkin::Slice(const std::string& name, TSlice s) {
    Slices[name] = s;
    Add(name, "text", std::to_string(s.X) + "," + std::to_string(s.Y) + "," + std::to_string(s.W) + "," +
                          std::to_string(s.H));
}

void TSkin::Add(const std::string& name, const std::string& kind, const std::string& value) {
    Items.push_back({name, kind, value});
}

const std::string& TSkin::Text(const std::string& name) const {
    for (const TItem& i : Items)
        if (i.Name == name) return i.Value;
    throw std::runtime_error("no item " + name);
}

void ControlSlices(TSkin& skin, const std::string& prefix, int x, int y, int w, int h, int c) {
    const int mw = w - 2 * c, mh = h - 2 * c;
    const TSlice pieces[9] = {{x, y, c, c},          {x, y + c, c, mh},          {x, y + h - c, c, c},
                              {x + c, y, mw, c},     {x + c, y + c, mw, mh},     {x + c, y + h - c, mw, c},
                              {x + w - c, y, c, c},  {x + w - c, y + c, c, mh},  {x + w - c, y + h - c, c, c}};
    for (int k = 0; k < 9; ++k) skin.Slice(prefix + ControlPieces[k], pieces[k]);
}

const std::vector<TSkinArtInfo>& SkinArts() {
    static const std::vector<TSkinArtInfo> arts = {
        {"default", "Kestrova default skin", 200, 120, BuildDefaultSkin},
        {"dusk", "Kestrova dusk skin", 240, 144, BuildDuskSkin},
    };
    return arts;
}

const TSkinArtInfo* FindSkinArt(std::string_view name) {
    for (const TSkinArtInfo& art : SkinArts())
        if (art.Name == name) return &art;
    return nullptr;
}

void WriteList(const TSkin& skin, std::string_view title, const std::string& fileName) {
    std::ofstream out(fileName, std::ios::binary);
    out << "# " << title << ": the item list for \"kvs pack\". Written by skin_generator from the same\n"
           "# rectangles it draws src_image.png with; edit the generator, not this file.\n";
    for (const TItem& i : skin.Items) out << i.Name << " = " << i.Kind << " " << i.Value << "\n";
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

}  // namespace Kestrova::SkinArt
