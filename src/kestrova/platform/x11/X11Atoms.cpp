// SPDX-License-Identifier: MIT
#include <kestrova/platform/x11/X11Atoms.h>

#include <X11/Xlib.h>
#include <kestrova/platform/x11/X11Calls.h>

#include <array>
#include <string>
#include <utility>

namespace Kestrova::Platform {

namespace {

using TField = unsigned long TX11Atoms::*;

// Every atom but the per-screen compositor selection, by name.
constexpr std::array<std::pair<TField, const char*>, 20> Names{{
    {&TX11Atoms::WmProtocols, "WM_PROTOCOLS"},
    {&TX11Atoms::WmDeleteWindow, "WM_DELETE_WINDOW"},
    {&TX11Atoms::WmState, "WM_STATE"},
    {&TX11Atoms::WmChangeState, "WM_CHANGE_STATE"},
    {&TX11Atoms::WmClientMachine, "WM_CLIENT_MACHINE"},
    {&TX11Atoms::MotifWmHints, "_MOTIF_WM_HINTS"},
    {&TX11Atoms::Utf8String, "UTF8_STRING"},
    {&TX11Atoms::CompoundText, "COMPOUND_TEXT"},
    {&TX11Atoms::NetWmName, "_NET_WM_NAME"},
    {&TX11Atoms::NetWmPid, "_NET_WM_PID"},
    {&TX11Atoms::NetWmState, "_NET_WM_STATE"},
    {&TX11Atoms::NetWmStateMaxVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
    {&TX11Atoms::NetWmStateMaxHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
    {&TX11Atoms::NetWmStateHidden, "_NET_WM_STATE_HIDDEN"},
    {&TX11Atoms::NetWmMoveResize, "_NET_WM_MOVERESIZE"},
    {&TX11Atoms::NetSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
    {&TX11Atoms::NetSupported, "_NET_SUPPORTED"},
    {&TX11Atoms::NetActiveWindow, "_NET_ACTIVE_WINDOW"},
    {&TX11Atoms::NetWorkArea, "_NET_WORKAREA"},
    {&TX11Atoms::GtkFrameExtents, "_GTK_FRAME_EXTENTS"},
}};

}  // namespace

// Lays out one request with the table's 20 names at indexes 0 to 19 and the screen's own name at
// 20, then reads the replies back by the same indexes, so filling and reading must keep the same
// order.
TX11Atoms::TX11Atoms(_XDisplay* display, int screen) {
    // Screen 0 gives "_NET_WM_CM_S0". The string stays a named local because the request holds
    // only a pointer into its buffer.
    const std::string cm = "_NET_WM_CM_S" + std::to_string(screen);
    std::array<char*, Names.size() + 1> names{};
    // Xlib's parameter is a plain char**, though it only reads the names, hence the casts.
    for (std::size_t i = 0; i < Names.size(); ++i) names[i] = const_cast<char*>(Names[i].second);
    names[Names.size()] = const_cast<char*>(cm.c_str());
    std::array<Atom, Names.size() + 1> atoms{};
    // False has the server create names it does not know yet, so a nonzero atom is no proof that a
    // window manager supports it.
    XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
    // The member pointer selects the field: i = 0 stores into WmProtocols.
    for (std::size_t i = 0; i < Names.size(); ++i) this->*Names[i].first = atoms[i];
    NetWmCm = atoms[Names.size()];
}

}  // namespace Kestrova::Platform
