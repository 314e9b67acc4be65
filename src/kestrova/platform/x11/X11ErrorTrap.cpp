// SPDX-License-Identifier: MIT
#include <kestrova/platform/x11/X11ErrorTrap.h>

#include <X11/Xlib.h>
#include <kestrova/platform/x11/X11Calls.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Kestrova::Platform {

namespace {

// Xlib's error handlers are process-wide and receive only the display, so the traps of the live
// connections are found through this table. It is the one piece of state Xlib forces on us.
struct TTrapTable {
    std::vector<std::pair<Display*, TX11ErrorTrap*>> Traps;
    XErrorHandler PreviousError = nullptr;
    XIOErrorHandler PreviousIOError = nullptr;
};

TTrapTable& Table() {
    static TTrapTable table;
    return table;
}

TX11ErrorTrap* Find(Display* display) {
    for (auto& [d, trap] : Table().Traps)
        if (d == display) return trap;
    return nullptr;
}

int OnXError(Display* display, XErrorEvent* event) {
    TX11Error error;
    error.ErrorCode = event->error_code;
    error.RequestCode = event->request_code;
    error.MinorCode = event->minor_code;
    error.ResourceId = event->resourceid;
    error.Serial = event->serial;
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    char request[64];
    std::snprintf(request, sizeof request, "%d", event->request_code);
    char requestName[128] = {};
    XGetErrorDatabaseText(display, "XRequest", request, request, requestName, sizeof requestName);
    char message[512];
    std::snprintf(message, sizeof message, "X error: %s (request %s, minor %d, resource 0x%lx)", text, requestName,
                  event->minor_code, event->resourceid);
    error.Text = message;
    if (TX11ErrorTrap* trap = Find(display)) {
        trap->Record(std::move(error));
    } else {
        std::fprintf(stderr, "%s\n", message);
    }
    return 0;
}

int OnXIOError(Display* display) {
    const std::string message = "X connection lost: the X server went away or closed the connection";
    std::fprintf(stderr, "kestrova: %s\n", message.c_str());
    if (TX11ErrorTrap* trap = Find(display); trap && trap->OnConnectionLost) trap->OnConnectionLost(message);
    return 0;
}

// Called by Xlib after the I/O error handler, in place of its default that exits the process. Once
// it returns, Xlib treats the connection as dead and its calls on it return without waiting.
void OnXIOErrorExit(Display*, void* trap) { static_cast<TX11ErrorTrap*>(trap)->MarkConnectionLost(); }

}  // namespace

TX11ErrorTrap::TX11ErrorTrap(_XDisplay* display) : FDisplay(display) {
    XSetIOErrorExitHandler(display, OnXIOErrorExit, this);
    TTrapTable& table = Table();
    if (table.Traps.empty()) {
        table.PreviousError = XSetErrorHandler(OnXError);
        table.PreviousIOError = XSetIOErrorHandler(OnXIOError);
    }
    table.Traps.emplace_back(display, this);
}

TX11ErrorTrap::~TX11ErrorTrap() {
    TTrapTable& table = Table();
    std::erase_if(table.Traps, [this](const auto& entry) { return entry.second == this; });
    if (table.Traps.empty()) {
        XSetErrorHandler(table.PreviousError);
        XSetIOErrorHandler(table.PreviousIOError);
    }
}

void TX11ErrorTrap::Record(TX11Error error) { FErrors.push_back(std::move(error)); }

std::vector<TX11Error> TX11ErrorTrap::Take() { return std::exchange(FErrors, {}); }


bool TX11ErrorTrap::HasErrorsSince(unsigned long serial) const {
    return std::any_of(FErrors.begin(), FErrors.end(), [serial](const TX11Error& e) { return e.Serial >= serial; });
}

void TX11ErrorTrap::DropSince(unsigned long serial) {
    std::erase_if(FErrors, [serial](const TX11Error& error) { return error.Serial >= serial; });
}

}  // namespace Kestrova::Platform
