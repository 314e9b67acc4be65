// SPDX-License-Identifier: MIT
// Checks the committed default skin (skins/default: skin.txt and src_image.png) before it is packed:
// every catalogue name with the right kind, slices inside the picture, stretched pieces that survive
// stretching, and window metrics that keep the caption, its buttons and the drag area apart.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <kestrova/gfx/PNGObject.h>
#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/MetricExpression.h>

namespace {

const std::string SkinDir = KESTROVA_SKIN_DIR;

struct TEntry {
    std::string Kind, Value;
    int Count = 0;
};

// Reads "NAME = KIND VALUE" lines; blank lines and # comments are skipped.
std::map<std::string, TEntry> ReadList() {
    std::map<std::string, TEntry> items;
    std::ifstream in(SkinDir + "/skin.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string name, eq, kind, value;
        s >> name >> eq >> kind;
        std::getline(s >> std::ws, value);
        TEntry& e = items[name];
        e.Kind = kind;
        e.Value = value;
        ++e.Count;
    }
    return items;
}

// The catalogue, built family by family from its words.
std::map<std::string, std::string> Catalogue() {
    std::map<std::string, std::string> names{{"src_image", "image"}, {"font_window_caption", "font"}};
    const auto text = [&](const std::string& n) { names[n] = "text"; };
    const char* states[] = {"normal", "hover", "push", "disable"};
    const char* pieces[] = {"lefttop", "left", "leftbottom", "middletop", "middle",
                            "middlebottom", "righttop", "right", "rightbottom"};
    for (const char* a : {"inactive", "active"})
        for (const char* p : {"lefttop", "righttop", "leftbottom", "rightbottom", "left", "right", "top", "bottom", "bckg"})
            text(std::string("window_src_wnd_") + a + "_" + p);
    for (const char* b : {"close", "minimize", "maximize"}) {
        text(std::string("window_pos_button_") + b);
        for (const char* s : states) text(std::string("window_src_button_") + b + "_" + s);
    }
    for (const char* n : {"window_pos_caption", "window_pos_caption_align", "window_size_caption", "window_size_min"}) text(n);
    for (const char* e : {"lefttop", "top", "righttop", "right", "rightbottom", "bottom", "leftbottom", "left"})
        text(std::string("window_size_") + e);
    for (const char* s : states) {
        for (const char* p : pieces) text(std::string("src_button_") + s + "_" + p);
        for (const char* c : {"unchecked", "checked"}) {
            text(std::string("src_checkbox_") + c + "_" + s);
            text(std::string("src_radiobox_") + c + "_" + s);
        }
    }
    for (const char* l : {"bckg", "fill"})
        for (const char* p : pieces) text(std::string("src_horizontal_progressbar_") + l + "_" + p);
    return names;
}

// The names a skin may leave out: the denser pictures, the controls' fonts and the palette.
std::map<std::string, std::string> OptionalNames() {
    std::map<std::string, std::string> names;
    for (const Kestrova::TDensityPicture& density : Kestrova::SourceImageDensities) names[std::string(density.Name)] = "image";
    for (const char* c : {"button", "checkbox", "radiobox"})
        for (const char* s : {"normal", "hover", "push", "disable"}) names[std::string("font_") + c + "_" + s] = "font";
    for (const char* s : {"normal", "disable"}) names[std::string("font_progressbar_") + s] = "font";
    for (const char* n : {"window", "window_text", "button_face", "button_text", "button_light", "button_shadow",
                          "highlight", "disabled_text"})
        names[std::string("color_") + n] = "value";
    return names;
}

struct TRect {
    int L = 0, T = 0, R = 0, B = 0;
    bool Overlaps(const TRect& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
};

class DefaultSkin : public ::testing::Test {
protected:
    void SetUp() override {
        Items = ReadList();
        Image.LoadFromFile(SkinDir + "/src_image.png");
        Dense.LoadFromFile(SkinDir + "/src_image@2x.png");
    }
    std::vector<int> Fields(const std::string& name, int w = 345, int h = 287) const {
        std::vector<int> f;
        for (std::uint32_t k = 0; k < 4; ++k) f.push_back(Kestrova::EvaluateMetric(Items.at(name).Value, k, w, h));
        return f;
    }
    TRect Rect(const std::string& name, int w = 345, int h = 287) const {
        const auto f = Fields(name, w, h);
        return {f[0], f[1], f[0] + f[2], f[1] + f[3]};
    }
    // The picture of density d (1 or 2) and a pixel of it.
    const Kestrova::Platform::TPNGObject& Picture(int d) const { return d == 1 ? Image : Dense; }
    std::uint32_t Pixel(int x, int y, int d = 1) const {
        const std::uint8_t* p = Picture(d).ScanLine(y) + x * 4;
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    }
    int Alpha(int x, int y, int d = 1) const { return static_cast<int>(Pixel(x, y, d) >> 24); }

    std::map<std::string, TEntry> Items;
    Kestrova::Platform::TPNGObject Image;
    Kestrova::Platform::TPNGObject Dense;  // src_image@2x
};

TEST_F(DefaultSkin, ListsEveryCatalogueNameOnceWithItsKind) {
    const auto catalogue = Catalogue();
    ASSERT_EQ(catalogue.size(), 117u);
    for (const auto& [name, kind] : catalogue) {
        ASSERT_TRUE(Items.count(name)) << name << " is missing";
        EXPECT_EQ(Items.at(name).Count, 1) << name;
        EXPECT_EQ(Items.at(name).Kind, kind) << name;
    }
    const auto optional = OptionalNames();
    for (const auto& [name, entry] : Items) {
        const bool known = catalogue.count(name) != 0 || optional.count(name) != 0;
        EXPECT_TRUE(known) << name << " is not read by the library";
        if (optional.count(name)) {
            EXPECT_EQ(entry.Count, 1) << name;
            EXPECT_EQ(entry.Kind, optional.at(name)) << name;
        }
    }
    EXPECT_EQ(Items.at("src_image").Value, "src_image.png");
    EXPECT_EQ(Items.at("src_image@2x").Value, "src_image@2x.png");
    EXPECT_EQ(Dense.Width(), 2 * Image.Width());
    EXPECT_EQ(Dense.Height(), 2 * Image.Height());
}

// The default skin declares the palette plain controls were drawn in before skins had one, so that
// nothing it shows changes; its controls keep the program's fonts.
TEST_F(DefaultSkin, DeclaresThePlatformsOwnColoursAsItsPaletteAndNoControlFonts) {
    for (const Kestrova::TPaletteEntry& entry : Kestrova::PaletteNames) {
        const std::string name(entry.Name);
        ASSERT_TRUE(Items.count(name)) << name;
        EXPECT_EQ(std::stoul(Items.at(name).Value, nullptr, 16), Kestrova::Platform::ColorToRGB(entry.SystemColor))
            << name << " = " << Items.at(name).Value;
    }
    for (const auto& [name, entry] : Items) {
        if (name.rfind("font_", 0) == 0) {
            EXPECT_EQ(name, "font_window_caption");
        }
    }
}

TEST_F(DefaultSkin, CaptionFontIsInstalled) {
    // The face is the quoted part of the font item; fontconfig must find that very family, not a fallback.
    const std::string& v = Items.at("font_window_caption").Value;
    ASSERT_EQ(v.front(), '"');
    const std::string face = v.substr(1, v.find('"', 1) - 1);
    ASSERT_TRUE(FcInit());
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(family)), face);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcFini();  // releases fontconfig's caches, which it would otherwise keep until exit
}

TEST_F(DefaultSkin, EverySliceLiesInsideThePicture) {
    for (const auto& [name, entry] : Items) {
        if (name.rfind("src_", 0) != 0 && name.rfind("window_src_", 0) != 0) continue;
        if (entry.Kind == "image") continue;
        const TRect r = Rect(name);
        EXPECT_TRUE(r.L >= 0 && r.T >= 0 && r.R > r.L && r.B > r.T && r.R <= Image.Width() && r.B <= Image.Height())
            << name << " = " << entry.Value;
    }
}

// Pieces that are stretched by nearest neighbour must repeat along the stretch, or the stretch shows;
// in the 2x picture as much as in the 1x one.
TEST_F(DefaultSkin, StretchedPiecesAreUniformAlongTheirStretch) {
    for (int d : {1, 2}) {
        SCOPED_TRACE("density " + std::to_string(d));
        const auto uniformAcross = [&](const std::string& name) {  // every column the same
            const TRect r = Rect(name);
            for (int y = r.T * d; y < r.B * d; ++y)
                for (int x = r.L * d + 1; x < r.R * d; ++x)
                    if (Pixel(x, y, d) != Pixel(r.L * d, y, d)) return ::testing::AssertionFailure() << name << " at " << x << "," << y;
            return ::testing::AssertionSuccess();
        };
        const auto uniformDown = [&](const std::string& name) {  // every row the same
            const TRect r = Rect(name);
            for (int y = r.T * d + 1; y < r.B * d; ++y)
                for (int x = r.L * d; x < r.R * d; ++x)
                    if (Pixel(x, y, d) != Pixel(x, r.T * d, d)) return ::testing::AssertionFailure() << name << " at " << x << "," << y;
            return ::testing::AssertionSuccess();
        };
        for (const char* a : {"inactive", "active"}) {
            const std::string f = std::string("window_src_wnd_") + a + "_";
            EXPECT_TRUE(uniformAcross(f + "top"));
            EXPECT_TRUE(uniformAcross(f + "bottom"));
            EXPECT_TRUE(uniformDown(f + "left"));
            EXPECT_TRUE(uniformDown(f + "right"));
        }
        std::vector<std::string> controls;
        for (const char* s : {"normal", "hover", "push", "disable"}) controls.push_back(std::string("src_button_") + s + "_");
        controls.push_back("src_horizontal_progressbar_bckg_");
        controls.push_back("src_horizontal_progressbar_fill_");
        for (const std::string& c : controls) {
            EXPECT_TRUE(uniformAcross(c + "middletop"));
            EXPECT_TRUE(uniformAcross(c + "middle"));
            EXPECT_TRUE(uniformAcross(c + "middlebottom"));
            // The edges are stretched down over the same rows as the middle; they must start on the same row.
            EXPECT_EQ(Fields(c + "left")[1], Fields(c + "middle")[1]) << c;
            EXPECT_EQ(Fields(c + "left")[3], Fields(c + "middle")[3]) << c;
            EXPECT_EQ(Fields(c + "right")[3], Fields(c + "middle")[3]) << c;
        }
    }
}

TEST_F(DefaultSkin, FrameHasRoundedTransparentCornersAndAnOpaqueInside) {
    for (int d : {1, 2}) {
        for (const char* a : {"inactive", "active"}) {
            SCOPED_TRACE(std::string(a) + " at density " + std::to_string(d));
            const std::string f = std::string("window_src_wnd_") + a + "_";
            const TRect lt = Rect(f + "lefttop"), rt = Rect(f + "righttop");
            const TRect lb = Rect(f + "leftbottom"), rb = Rect(f + "rightbottom");
            EXPECT_EQ(Alpha(lt.L * d, lt.T * d, d), 0);
            EXPECT_EQ(Alpha(rt.R * d - 1, rt.T * d, d), 0);
            EXPECT_EQ(Alpha(lb.L * d, lb.B * d - 1, d), 0);
            EXPECT_EQ(Alpha(rb.R * d - 1, rb.B * d - 1, d), 0);
            const TRect bg = Rect(f + "bckg");
            for (int y = bg.T * d; y < bg.B * d; ++y)
                for (int x = bg.L * d; x < bg.R * d; ++x) ASSERT_EQ(Alpha(x, y, d), 255);
            // The caption rectangle is made opaque after the text is drawn: it must not reach the
            // transparent shadow or corner pixels of the top edge.
            const TRect cap = Rect("window_pos_caption");
            const TRect top = Rect(f + "top");
            for (int y = cap.T * d; y < cap.B * d; ++y) EXPECT_EQ(Alpha(top.L * d, top.T * d + y, d), 255) << "row " << y;
            EXPECT_GE(cap.L, lt.R - lt.L) << "the caption starts inside the rounded corner";
        }
    }
    // The active and the inactive frame must look different.
    const TRect act = Rect("window_src_wnd_active_top"), ina = Rect("window_src_wnd_inactive_top");
    int differing = 0;
    for (int y = 0; y < act.B - act.T; ++y) differing += Pixel(act.L, act.T + y) != Pixel(ina.L, ina.T + y);
    EXPECT_GT(differing, (act.B - act.T) / 2);
}

// At the demo's size and at the smallest size, the system buttons, the caption and the drag area lie
// in the caption bar without overlapping, and the sizing areas hug the edges.
TEST_F(DefaultSkin, WindowMetricsKeepTheCaptionBarApart) {
    const auto minimum = Fields("window_size_min");
    for (const auto& [w, h] : {std::pair{345, 287}, std::pair{minimum[2], minimum[3]}, std::pair{1200, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const int top = Fields("window_src_wnd_active_top")[3];
        std::vector<TRect> buttons;
        for (const char* b : {"close", "minimize", "maximize"}) {
            const auto pos = Fields(std::string("window_pos_button_") + b, w, h);
            const auto size = Fields(std::string("window_src_button_") + b + "_normal");
            const TRect r{pos[0], pos[1], pos[0] + size[2], pos[1] + size[3]};
            EXPECT_TRUE(r.L >= 0 && r.R <= w && r.T >= 0 && r.B <= top) << b;
            for (const TRect& o : buttons) EXPECT_FALSE(r.Overlaps(o)) << b;
            buttons.push_back(r);
        }
        const TRect caption = Rect("window_pos_caption", w, h), drag = Rect("window_size_caption", w, h);
        for (const TRect& b : buttons) {
            EXPECT_FALSE(caption.Overlaps(b));
            EXPECT_FALSE(drag.Overlaps(b));
        }
        EXPECT_TRUE(caption.R > caption.L && caption.B <= top);
        EXPECT_TRUE(drag.R > drag.L && drag.B <= top);
        // Each sizing area touches its edge of the window and stays within it.
        const std::map<std::string, std::pair<bool, bool>> edges = {  // touches left/right, top/bottom
            {"lefttop", {true, true}},   {"top", {false, true}},      {"righttop", {true, true}},
            {"right", {true, false}},    {"rightbottom", {true, true}}, {"bottom", {false, true}},
            {"leftbottom", {true, true}}, {"left", {true, false}}};
        for (const auto& [edge, touches] : edges) {
            const TRect r = Rect("window_size_" + edge, w, h);
            EXPECT_TRUE(r.L >= 0 && r.T >= 0 && r.R <= w && r.B <= h && r.R > r.L && r.B > r.T) << edge;
            if (touches.first) {
                EXPECT_TRUE(r.L == 0 || r.R == w) << edge;
            }
            if (touches.second) {
                EXPECT_TRUE(r.T == 0 || r.B == h) << edge;
            }
            EXPECT_LE(std::min(r.R - r.L, r.B - r.T), 12) << edge << " is too thick";
        }
    }
}

// The demo's smallest check and radio boxes are 20 pixels high; their glyphs must fit.
TEST_F(DefaultSkin, GlyphsFitTheDemoControls) {
    for (const auto& [name, entry] : Items)
        if (name.rfind("src_checkbox_", 0) == 0 || name.rfind("src_radiobox_", 0) == 0) {
            const auto f = Fields(name);
            EXPECT_LE(f[3], 20) << name;
            EXPECT_LE(f[2], 24) << name;
        }
}

}  // namespace
