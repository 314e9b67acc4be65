// SPDX-License-Identifier: MIT
// TAtSpiBridge: the library's accessibility tree on the AT-SPI2 accessibility bus, spoken over D-Bus
// by the library itself (no ATK, no GLib main loop): every node is an object at
// /org/a11y/atspi/accessible/<id> answering the Accessible, Component, Action and Value interfaces,
// the application is the root object embedded in the registry, and the tree's events go out as
// AT-SPI signals. The connection is served from the application's own loop: the window system wakes
// when its descriptor is readable and Serve answers what came, without waiting and without threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/ui/Accessibility.h>

struct DBusConnection;
struct DBusMessage;

namespace Kestrova::Platform {

class TDBusLibrary;
class TWriter;

class TAtSpiBridge final : public TAccessibilityBridge, public TAccessibleListener {
public:
    // Connects when an accessibility bus is announced (AT_SPI_BUS_ADDRESS, or an org.a11y.Bus
    // already running on the session bus of DBUS_SESSION_BUS_ADDRESS) and embeds the application in
    // the registry; null when there is none, when libdbus-1 is missing, or when the bus refuses.
    // Nothing is started: a bus launcher that is not running stays so.
    // The window system says whether clients get screen coordinates (and each window's scale).
    static std::unique_ptr<TAtSpiBridge> Start(TAccessibility& accessibility, const TWindowSystem& windowSystem);
    ~TAtSpiBridge() override;
    TAtSpiBridge(const TAtSpiBridge&) = delete;
    TAtSpiBridge& operator=(const TAtSpiBridge&) = delete;

    // The connection's socket, for the loop to wait on.
    int Descriptor() const override { return FDescriptor; }
    // Reads what the bus sent and answers every call, without waiting.
    void Serve() override;

    void AccessibleEvent(const TAccessibleEvent& event) override;
    void AccessibleNodeDestroyed(TAccessibleNode& node) override;

    // Answers one call on an object path (from libdbus's dispatch).
    void HandleCall(DBusMessage* message);

private:
    TAtSpiBridge(std::unique_ptr<TDBusLibrary> dbus, DBusConnection* connection, TAccessibility& accessibility,
                 const TWindowSystem& windowSystem);
    bool Embed();
    // Sends one event signal (signature siiva{sv}) from node's object (null: the application's).
    void Emit(const TAccessibleNode* node, const char* iface, const char* member, const std::string& detail,
              std::int32_t detail1, std::int32_t detail2, const std::function<void(TWriter&)>& value);

    struct TPendingAction {
        std::uint32_t Node;
        TAccessibleAction Action;
        bool Valid;
    };
    std::vector<TPendingAction> FPendingActions;

    std::unique_ptr<TDBusLibrary> FDBus;
    DBusConnection* FConnection = nullptr;
    TAccessibility& FAccessibility;
    const TWindowSystem& FWindowSystem;
    bool FGlobalCoordinates = true;
    int FDescriptor = -1;
    std::string FUniqueName;
    std::string FRegistryName = "org.a11y.atspi.Registry";
    std::string FRegistryPath = "/org/a11y/atspi/accessible/root";
};

}  // namespace Kestrova::Platform
