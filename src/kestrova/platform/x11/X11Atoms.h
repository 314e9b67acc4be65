// SPDX-License-Identifier: MIT
// TX11Atoms: the atoms the backend speaks (ICCCM, EWMH, Motif hints), interned in one round trip from
// a table that pairs each name with its field, so that no atom depends on its position in a list.
#pragma once

struct _XDisplay;

namespace Kestrova::Platform {

struct TX11Atoms {
    // Fills every field for display's screen (the compositor selection is per screen).
    TX11Atoms(_XDisplay* display, int screen);

    unsigned long WmProtocols = 0, WmDeleteWindow = 0, WmState = 0, WmChangeState = 0, WmClientMachine = 0;
    unsigned long MotifWmHints = 0, Utf8String = 0, CompoundText = 0;
    unsigned long NetWmName = 0, NetWmPid = 0, NetWmState = 0, NetWmStateMaxVert = 0, NetWmStateMaxHorz = 0;
    unsigned long NetWmStateHidden = 0, NetWmMoveResize = 0, NetSupportingWmCheck = 0, NetSupported = 0;
    unsigned long NetActiveWindow = 0, NetWorkArea = 0, NetWmCm = 0;
    unsigned long GtkFrameExtents = 0;
};

}  // namespace Kestrova::Platform
