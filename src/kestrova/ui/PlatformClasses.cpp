// SPDX-License-Identifier: MIT
#include <kestrova/ui/PlatformClasses.h>

#include <string>

#include <kestrova/ui/Button.h>
#include <kestrova/ui/CustomControl.h>
#include <kestrova/ui/Form.h>
#include <kestrova/ui/Label.h>
#include <kestrova/ui/Timer.h>

namespace Kestrova::Platform {

// Describes the component classes to a TClassRegistry: their names, bases, properties, events and
// references. RegisterPlatformClasses fills a registry the caller supplies, and
// PlatformClassRegistry wraps it to hand back a new one. Enumerated properties take one of the
// ident tables, which pair a text name with an enumerator. Each table is a function-local static,
// built on the first call and alive until the program ends, so the returned references stay valid
// after registration has finished.
const std::vector<TIdent<TFontStyle>>& FontStyleIdents() {
    static const std::vector<TIdent<TFontStyle>> idents = {
        {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
    return idents;
}

const std::vector<TIdent<TFontCharset>>& CharsetIdents() {
    // The text names differ from the enumerators here, RUSSIAN_CHARSET against fcRussian, while
    // the other tables spell both alike.
    static const std::vector<TIdent<TFontCharset>> idents = {
        {"ANSI_CHARSET", fcAnsi}, {"DEFAULT_CHARSET", fcDefault}, {"RUSSIAN_CHARSET", fcRussian}};
    return idents;
}

const std::vector<TIdent<TAlignment>>& AlignmentIdents() {
    static const std::vector<TIdent<TAlignment>> idents = {
        {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
    return idents;
}

const std::vector<TIdent<TAlign>>& AlignIdents() {
    static const std::vector<TIdent<TAlign>> idents = {{"alNone", alNone},     {"alTop", alTop},
                                                       {"alBottom", alBottom}, {"alLeft", alLeft},
                                                       {"alRight", alRight},   {"alClient", alClient}};
    return idents;
}

const std::vector<TIdent<TCursor>>& CursorIdents() {
    static const std::vector<TIdent<TCursor>> idents = {{"crDefault", crDefault},   {"crArrow", crArrow},
                                                        {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS},
                                                        {"crSizeNWSE", crSizeNWSE}, {"crSizeWE", crSizeWE}};
    return idents;
}

const std::vector<TIdent<TFormBorderStyle>>& BorderStyleIdents() {
    static const std::vector<TIdent<TFormBorderStyle>> idents = {
        {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
        {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
    return idents;
}

const std::vector<TIdent<TBorderIcon>>& BorderIconIdents() {
    // These are single icons; the BorderIcons property holds a TBorderIcons set of them, and its
    // default leaves out biHelp.
    static const std::vector<TIdent<TBorderIcon>> idents = {
        {"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}, {"biHelp", biHelp}};
    return idents;
}

const std::vector<TIdent<TWindowState>>& WindowStateIdents() {
    static const std::vector<TIdent<TWindowState>> idents = {
        {"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
    return idents;
}

// Every base given as the second template argument is registered further up than the class that
// names it, so a new class belongs below its base. A property entry gives the name, getter and
// setter, then an ident table if the type is enumerated, and last the default.
void RegisterPlatformClasses(TClassRegistry& registry) {
    registry.RegisterComponentClass<TComponent>("TComponent");
    // Font defaults are read from a newly constructed TFont, so they follow its constructor
    // instead of being repeated here. The object lives only for this call.
    TFont defaults;
    registry.RegisterComponentClass<TFont>("TFont")
        .Property("Charset", &TFont::Charset, &TFont::SetCharset, CharsetIdents(), defaults.Charset())
        .Color("Color", &TFont::Color, &TFont::SetColor, defaults.Color())
        .Property("Height", &TFont::Height, &TFont::SetHeight, defaults.Height())
        .Property("Name", &TFont::Name, &TFont::SetName, defaults.Name())
        .Property("Style", &TFont::Style, &TFont::SetStyle, FontStyleIdents(), defaults.Style());

    // Left, Top, Width and Height are registered with 0 whatever a constructor sets: a TLabel
    // starts at 65 by 17 and still has 0 here. Font has a getter but no setter, so its contents
    // are described by the TFont entries. The hook at the end sets a parent only when the
    // enclosing component is a TWinControl: a label nested in a TButton gets the button as its
    // parent, one nested in a TTimer gets none from it.
    registry.RegisterComponentClass<TControl, TComponent>("TControl")
        .Property("Left", &TControl::Left, &TControl::SetLeft, 0)
        .Property("Top", &TControl::Top, &TControl::SetTop, 0)
        .Property("Width", &TControl::Width, &TControl::SetWidth, 0)
        .Property("Height", &TControl::Height, &TControl::SetHeight, 0)
        .Property("Align", &TControl::Align, &TControl::SetAlign, AlignIdents(), alNone)
        .Color("Color", &TControl::Color, &TControl::SetColor, clBtnFace)
        .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, CursorIdents(), crDefault)
        .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
        .Object("Font", &TControl::Font)
        .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
        .Property("Visible", &TControl::Visible, &TControl::SetVisible, true)
        .Property("AccessibleName", &TControl::AccessibleName, &TControl::SetAccessibleName, "")
        .Property("AccessibleDescription", &TControl::AccessibleDescription, &TControl::SetAccessibleDescription, "")
        .Event("OnClick", &TControl::OnClick)
        .Event("OnDblClick", &TControl::OnDblClick)
        .Event("OnMouseDown", &TControl::OnMouseDown)
        .Event("OnMouseUp", &TControl::OnMouseUp)
        .Event("OnMouseMove", &TControl::OnMouseMove)
        .Event("OnMouseEnter", &TControl::OnMouseEnter)
        .Event("OnMouseLeave", &TControl::OnMouseLeave)
        .Event("OnResize", &TControl::OnResize)
        .Event("OnContextPopup", &TControl::OnContextPopup)
        .Event("OnDragDrop", &TControl::OnDragDrop)
        .Event("OnDragOver", &TControl::OnDragOver)
        .Event("OnEndDock", &TControl::OnEndDock)
        .Event("OnEndDrag", &TControl::OnEndDrag)
        .Event("OnStartDock", &TControl::OnStartDock)
        .Event("OnStartDrag", &TControl::OnStartDrag)
        .ParentHook([](TControl& control, TComponent& parent) {
            // Controls nested in a component that holds no controls stay without a parent.
            if (auto* container = dynamic_cast<TWinControl*>(&parent)) control.SetParent(container);
        });
    // A TabOrder of -1 means unnumbered: TabList compares it as unsigned, which puts it after the
    // numbers from 0 up.
    registry.RegisterComponentClass<TWinControl, TControl>("TWinControl")
        .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1)
        .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false)
        .Event("OnEnter", &TWinControl::OnEnter)
        .Event("OnExit", &TWinControl::OnExit)
        .Event("OnKeyDown", &TWinControl::OnKeyDown)
        .Event("OnKeyPress", &TWinControl::OnKeyPress)
        .Event("OnKeyUp", &TWinControl::OnKeyUp);
    // Adds no entries of its own; it is registered for its name and its place under TWinControl.
    registry.RegisterComponentClass<TCustomControl, TWinControl>("TCustomControl");
    // FocusControl points to another component, so it is entered as a reference, with no default.
    // Caption is not among the TControl entries; the classes that offer it register it themselves.
    registry.RegisterComponentClass<TLabel, TControl>("TLabel")
        .Property("Caption", &TLabel::Caption, &TLabel::SetCaption, "")
        .Reference("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    // TabStop is entered again because its default is true for a button and false for TWinControl.
    registry.RegisterComponentClass<TButton, TWinControl>("TButton")
        .Property("Caption", &TButton::Caption, &TButton::SetCaption, "")
        .Property("TabOrder", &TButton::TabOrder, &TButton::SetTabOrder, -1)
        .Property("TabStop", &TButton::TabStop, &TButton::SetTabStop, true)
        .Property("Default", &TButton::Default, &TButton::SetDefault, false)
        .Property("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
    registry.RegisterComponentClass<TCustomForm, TWinControl>("TCustomForm")
        .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons, BorderIconIdents(),
                  TBorderIcons{biSystemMenu, biMinimize, biMaximize})
        .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, BorderStyleIdents(),
                  bsSizeable)
        .Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption, "")
        .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false)
        .Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, WindowStateIdents(), wsNormal)
        .Event("OnCreate", &TCustomForm::OnCreate)
        .Event("OnDestroy", &TCustomForm::OnDestroy)
        .Event("OnShow", &TCustomForm::OnShow)
        .Event("OnHide", &TCustomForm::OnHide)
        .Event("OnActivate", &TCustomForm::OnActivate)
        .Event("OnDeactivate", &TCustomForm::OnDeactivate)
        .Event("OnClose", &TCustomForm::OnClose)
        .Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
    registry.RegisterComponentClass<TForm, TCustomForm>("TForm");
    // The default is 1000u because SetInterval takes an unsigned 32-bit value. Both setters
    // restart the countdown when the value changes: for a running timer at tick 5000, a new
    // Interval of 250 makes it due at 5250, whatever was left of the old one.
    registry.RegisterComponentClass<TTimer, TComponent>("TTimer")
        .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
        .Property("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000u)
        .Event("OnTimer", &TTimer::OnTimer);
}

TClassRegistry PlatformClassRegistry() {
    // Built anew on each call, so entries added to one caller's registry are not part of the next
    // one returned.
    TClassRegistry registry;
    RegisterPlatformClasses(registry);
    return registry;
}

}  // namespace Kestrova::Platform
