// SPDX-License-Identifier: MIT
#include "kestrova/ui/atspi/AtSpiBridge.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include <kestrova/gfx/PixelGrid.h>

#include "kestrova/ui/ScreenGrid.h"
#include "kestrova/ui/atspi/DBusLibrary.h"

namespace Kestrova::Platform {

namespace {

// Publishes the program's accessibility tree to assistive tools over the AT-SPI D-Bus bus. Start
// finds the bus address, connects, and hands the connection to a bridge, whose Embed call
// introduces the application root to the registry. From then on traffic runs two ways: tree events
// arrive in AccessibleEvent and leave as signals through Emit, while Serve reads incoming calls,
// which reach HandleCall through the fallback handler. Nodes go over the wire as paths built from
// their ids, and each call looks its node up again. TWriter and TReader build and read the message
// arguments. Actions are queued during a call and run at the end of Serve.
constexpr const char* RootPath = "/org/a11y/atspi/accessible/root";
// A node's path is this prefix followed by its decimal id, so id 12 becomes ".../accessible/12".
// HandleCall accepts only digits after the prefix, which keeps the word "root" in RootPath from
// ever clashing with a node.
constexpr const char* NodePathPrefix = "/org/a11y/atspi/accessible/";
constexpr const char* AccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* ComponentInterface = "org.a11y.atspi.Component";
constexpr const char* ActionInterface = "org.a11y.atspi.Action";
constexpr const char* ValueInterface = "org.a11y.atspi.Value";
constexpr const char* ApplicationInterface = "org.a11y.atspi.Application";
constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";

// AT-SPI's role numbers (AtspiRole).
std::uint32_t AtSpiRole(TAccessibleRole role) {
    // There is no default case, so a compiler that checks switches can point out a role added
    // later. A value without a case ends in the unknown role below. RoleName holds the matching
    // texts and has to change together with this table, since GetRole and GetRoleName answer from
    // one each.
    switch (role) {
        case arWindow: return 23;       // frame
        case arPanel: return 39;        // panel
        case arPushButton: return 43;   // push button
        case arCheckBox: return 7;      // check box
        case arRadioButton: return 44;  // radio button
        case arProgressBar: return 42;  // progress bar
        case arLabel: return 29;        // label
        case arUnknown: break;
    }
    return 67;  // unknown
}

const char* RoleName(TAccessibleRole role) {
    switch (role) {
        case arWindow: return "frame";
        case arPanel: return "panel";
        case arPushButton: return "push button";
        case arCheckBox: return "check box";
        case arRadioButton: return "radio button";
        case arProgressBar: return "progress bar";
        case arLabel: return "label";
        case arUnknown: break;
    }
    return "unknown";
}

// AT-SPI's state numbers (AtspiStateType) and names, for the states the tree has; maximized has none.
struct TStateMap {
    TAccessibleState State;
    // The number is a bit position in the state set. GetState sends two 32-bit words, so a value
    // here has to stay below 64.
    std::uint32_t AtSpi;
    // This text goes out as the detail of a StateChanged signal, whereas GetState uses only the
    // number.
    const char* Name;
};
// One tree state may map to several AT-SPI states: asEnabled stands here twice, as 8 and as 24.
// Users of the table therefore walk it to the end instead of stopping at the first match, so a
// single change of asEnabled sends two signals, "enabled" and "sensitive", and GetState sets both
// bits.
constexpr TStateMap StateMaps[] = {
    {asActive, 1, "active"},       {asChecked, 4, "checked"},     {asEnabled, 8, "enabled"},
    {asFocusable, 11, "focusable"}, {asFocused, 12, "focused"},   {asMinimized, 15, "iconified"},
    {asPressed, 20, "pressed"},    {asSizeable, 21, "resizable"}, {asEnabled, 24, "sensitive"},
    {asShowing, 25, "showing"},    {asVisible, 30, "visible"},    {asDefault, 39, "is-default"},
    {asCheckable, 41, "checkable"},
};

}  // namespace

// A writer over a message's arguments that keeps the library at hand.
class TWriter {
public:
    TWriter(const TDBusLibrary& dbus, DBusMessage* message) : FDBus(dbus) { FDBus.MessageIterInitAppend(message, &FIter); }
    // Opens a container inside the parent's arguments; the destructor closes it. While this writer
    // lives, the parent must not be written to, because libdbus allows appending only to the
    // innermost open container. Scopes and declaration order therefore decide the message layout.
    // The signature is null for structs and dict entries, as libdbus requires, and names the
    // content for arrays and variants.
    TWriter(const TDBusLibrary& dbus, TWriter& parent, int type, const char* signature) : FDBus(dbus), FParent(&parent) {
        FDBus.MessageIterOpenContainer(&parent.FIter, type, signature, &FIter);
    }
    ~TWriter() {
        // Only nested writers have something to close; the one over the message itself has no
        // parent. Locals are destroyed in reverse order, so inner containers close before outer
        // ones.
        if (FParent != nullptr) FDBus.MessageIterCloseContainer(&FParent->FIter, &FIter);
    }
    // A copy would close the same container a second time.
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    const TDBusLibrary& Library() const { return FDBus; }

    void String(const std::string& value) {
        // libdbus wants the address of the value, which for a string is the address of the
        // character pointer. It copies the text into the message, so a temporary string is fine as
        // an argument.
        const char* p = value.c_str();
        FDBus.MessageIterAppendBasic(&FIter, DBUS_TYPE_STRING, &p);
    }
    void Path(const std::string& value) {
        const char* p = value.c_str();
        FDBus.MessageIterAppendBasic(&FIter, DBUS_TYPE_OBJECT_PATH, &p);
    }
    void Int(std::int32_t value) { FDBus.MessageIterAppendBasic(&FIter, DBUS_TYPE_INT32, &value); }
    void UInt(std::uint32_t value) { FDBus.MessageIterAppendBasic(&FIter, DBUS_TYPE_UINT32, &value); }
    void Short(std::int16_t value) { FDBus.MessageIterAppendBasic(&FIter, DBUS_TYPE_INT16, &value); }
    void Bool(bool value) {
        // A D-Bus boolean is read from a 32-bit dbus_bool_t, so the address of a one-byte C++ bool
        // must not be passed on directly.
        const dbus_bool_t b = value ? 1 : 0;
        FDBus.MessageIterAppendBasic(&FIter, DBUS_TYPE_BOOLEAN, &b);
    }
    void Double(double value) { FDBus.MessageIterAppendBasic(&FIter, DBUS_TYPE_DOUBLE, &value); }
    // An object reference (so): a bus name and a path.
    void Reference(const std::string& name, const std::string& path) {
        // The struct closes when this writer goes out of scope, so the caller can go on writing to
        // its own level straight after the call.
        TWriter s(FDBus, *this, DBUS_TYPE_STRUCT, nullptr);
        s.String(name);
        s.Path(path);
    }

private:
    const TDBusLibrary& FDBus;
    TWriter* FParent = nullptr;
    DBusMessageIter FIter{};
};

namespace {

std::string PathOf(const TAccessibleNode* node) {
    // A null node stands for the application root. That is what makes the root the parent of a
    // top-level window, whose Parent() is null.
    return node == nullptr ? std::string(RootPath) : NodePathPrefix + std::to_string(node->Id());
}

DBusHandlerResult HandleMessage(DBusConnection*, DBusMessage* message, void* data) {
    // The data pointer is the bridge that registered itself in its constructor. The message counts
    // as handled whatever HandleCall did, so libdbus adds no error reply of its own; HandleCall
    // has to send the errors itself.
    static_cast<TAtSpiBridge*>(data)->HandleCall(message);
    return DBUS_HANDLER_RESULT_HANDLED;
}

// One blocking call with a reply; null on any error (the error is dropped: the caller gives up).
DBusMessage* Call(const TDBusLibrary& dbus, DBusConnection* connection, DBusMessage* message) {
    DBusError error;
    dbus.ErrorInit(&error);
    // Blocks the calling thread for up to 2000 milliseconds. The message passed in is released
    // here in every case, so callers must not touch it afterwards, but a reply that comes back is
    // theirs to release.
    DBusMessage* reply = dbus.ConnectionSendWithReplyAndBlock(connection, message, 2000, &error);
    dbus.MessageUnref(message);
    if (dbus.ErrorIsSet(&error)) dbus.ErrorFree(&error);
    return reply;
}

// The address of the accessibility bus, asked of a running org.a11y.Bus on the session bus; empty
// when there is none (a launcher that is not running is not started).
std::string AccessibilityBusAddress(const TDBusLibrary& dbus) {
    DBusError error;
    dbus.ErrorInit(&error);
    // A private connection is needed because it is closed again below; libdbus forbids closing a
    // shared one.
    DBusConnection* session = dbus.BusGetPrivate(DBUS_BUS_SESSION, &error);
    if (session == nullptr) {
        dbus.ErrorFree(&error);
        return {};
    }
    // libdbus makes connections from its bus getters end the process when the bus goes away.
    // Losing the session bus must not take the program down.
    dbus.ConnectionSetExitOnDisconnect(session, 0);
    std::string address;
    if (dbus.BusNameHasOwner(session, "org.a11y.Bus", &error)) {
        DBusMessage* reply = Call(dbus, session, dbus.MessageNewMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        DBusMessageIter it;
        if (reply != nullptr && dbus.MessageIterInit(reply, &it) && dbus.MessageIterGetArgType(&it) == DBUS_TYPE_STRING) {
            const char* value = nullptr;
            // The pointer fetched here points into the reply, so the text is copied into the
            // address before the reply is released.
            dbus.MessageIterGetBasic(&it, &value);
            if (value != nullptr) address = value;
        }
        if (reply != nullptr) dbus.MessageUnref(reply);
    }
    if (dbus.ErrorIsSet(&error)) dbus.ErrorFree(&error);
    // A private connection has to be closed before its last reference is dropped.
    dbus.ConnectionClose(session);
    dbus.ConnectionUnref(session);
    return address;
}

}  // namespace

std::unique_ptr<TAtSpiBridge> TAtSpiBridge::Start(TAccessibility& accessibility, const TWindowSystem& windowSystem) {
    const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An address given directly wins and makes the session bus unnecessary. An empty variable
    // counts as unset. With neither variable filled in, the function returns before the D-Bus
    // library is even loaded.
    const bool hasDirect = direct != nullptr && *direct != '\0';
    if (!hasDirect && (session == nullptr || *session == '\0')) return nullptr;
    std::unique_ptr<TDBusLibrary> dbus;
    try {
        dbus = std::make_unique<TDBusLibrary>();
    } catch (const EDynamicLibraryError&) {
        // A system without the library is an ordinary case: the caller gets null and runs without
        // a bridge.
        return nullptr;
    }
    const std::string address = hasDirect ? std::string(direct) : AccessibilityBusAddress(*dbus);
    if (address.empty()) return nullptr;
    DBusError error;
    dbus->ErrorInit(&error);
    DBusConnection* connection = dbus->ConnectionOpenPrivate(address.c_str(), &error);
    // An address opened by hand is not yet a member of the bus. Registering says hello to it and
    // obtains the unique name the constructor reads, so it has to come before the bridge is built.
    // On failure the connection may or may not exist, hence the check before closing it.
    if (connection == nullptr || !dbus->BusRegister(connection, &error)) {
        dbus->ErrorFree(&error);
        if (connection != nullptr) {
            dbus->ConnectionClose(connection);
            dbus->ConnectionUnref(connection);
        }
        return nullptr;
    }
    dbus->ConnectionSetExitOnDisconnect(connection, 0);
    // The bridge takes over both the library and the connection here, so the local library pointer
    // is empty from now on. If Embed fails, the bridge's destructor removes the listener and
    // closes the connection, and nothing is left to clean up here.
    std::unique_ptr<TAtSpiBridge> bridge(new TAtSpiBridge(std::move(dbus), connection, accessibility, windowSystem));
    if (!bridge->Embed()) return nullptr;
    return bridge;
}

TAtSpiBridge::TAtSpiBridge(std::unique_ptr<TDBusLibrary> dbus, DBusConnection* connection, TAccessibility& accessibility,
                           const TWindowSystem& windowSystem)
    : FDBus(std::move(dbus)),
      FConnection(connection),
      FAccessibility(accessibility),
      FWindowSystem(windowSystem),
      FGlobalCoordinates(windowSystem.Capabilities().GlobalPointer) {
    // The name belongs to the connection and is copied. It is the bus name in every reference to
    // one of our own objects, so it has to be set before Embed sends the first one.
    const char* unique = FDBus->BusGetUniqueName(FConnection);
    FUniqueName = unique != nullptr ? unique : "";
    FDBus->ConnectionGetUnixFd(FConnection, &FDescriptor);
    static const DBusObjectPathVTable table{nullptr, &HandleMessage, nullptr, nullptr, nullptr, nullptr};
    // A fallback answers for the given path and everything below it. Nodes can therefore come and
    // go without being registered one by one, and the cache path is covered too. The raw pointer
    // to this bridge is handed over as data, so the object must stay at its address while the
    // connection lives.
    FDBus->ConnectionRegisterFallback(FConnection, "/org/a11y/atspi", &table, this);
    FAccessibility.AddListener(this);
}

TAtSpiBridge::~TAtSpiBridge() {
    // Listening stops first, so that no tree event can reach Emit once the connection is closed.
    // The library is a member and outlives this body, which the two calls below depend on.
    FAccessibility.RemoveListener(this);
    FDBus->ConnectionClose(FConnection);
    FDBus->ConnectionUnref(FConnection);
}

bool TAtSpiBridge::Embed() {
    DBusMessage* call = FDBus->MessageNewMethodCall("org.a11y.atspi.Registry", RootPath, "org.a11y.atspi.Socket", "Embed");
    {
        // The writer has its own block so that it is gone before the message is sent and released
        // in Call.
        TWriter w(*FDBus, call);
        w.Reference(FUniqueName, RootPath);
    }
    DBusMessage* reply = Call(*FDBus, FConnection, call);
    // Only a failed call counts as failure; Start then gives up the bridge.
    if (reply == nullptr) return false;
    // The registry answers with its own root, the parent of the application's.
    DBusMessageIter it;
    DBusMessageIter inner;
    if (FDBus->MessageIterInit(reply, &it) && FDBus->MessageIterGetArgType(&it) == DBUS_TYPE_STRUCT) {
        FDBus->MessageIterRecurse(&it, &inner);
        const char* name = nullptr;
        const char* path = nullptr;
        if (FDBus->MessageIterGetArgType(&inner) == DBUS_TYPE_STRING) FDBus->MessageIterGetBasic(&inner, &name);
        FDBus->MessageIterNext(&inner);
        if (FDBus->MessageIterGetArgType(&inner) == DBUS_TYPE_OBJECT_PATH) FDBus->MessageIterGetBasic(&inner, &path);
        // Name and path are stored as a pair or not at all. They point into the reply, so they are
        // copied before it is released. HandleCall returns them as the parent of the application
        // root.
        if (name != nullptr && path != nullptr) {
            FRegistryName = name;
            FRegistryPath = path;
        }
    }
    FDBus->MessageUnref(reply);
    return true;
}

void TAtSpiBridge::Serve() {
    // Reads without waiting, then answers every whole message that came.
    FDBus->ConnectionReadWrite(FConnection, 0);
    // Each round hands one message to HandleMessage, and the loop goes on while more whole
    // messages are queued. An incomplete message stays in the buffer for a later call of Serve.
    while (FDBus->ConnectionDispatch(FConnection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    // Actions run once their calls are answered: one may end the program or destroy its node.
    FDBus->ConnectionFlush(FConnection);
    // Swapping empties the member before anything runs, so the loop walks a list that no later
    // DoAction call can grow or move.
    std::vector<TPendingAction> pending;
    pending.swap(FPendingActions);
    for (const TPendingAction& action : pending) {
        if (!action.Valid) continue;
        // The queue holds ids, not pointers, and each is looked up just before use. If the first
        // of two queued actions destroys the second one's node, Find gives null and the second is
        // dropped.
        if (TAccessibleNode* node = FAccessibility.Find(action.Node)) node->DoAction(action.Action);
    }
}

// ---- events ------------------------------------------------------------------------------------------

void TAtSpiBridge::Emit(const TAccessibleNode* node, const char* iface, const char* member, const std::string& detail,
                        std::int32_t detail1, std::int32_t detail2, const std::function<void(TWriter&)>& value) {
    // Event arguments have a fixed order: detail text, two integers, one variant, then a
    // dictionary of properties, which stays empty. The value callback has to write exactly one
    // variant, and it runs before Emit returns, so it may refer to the caller's locals.
    DBusMessage* signal = FDBus->MessageNewSignal(PathOf(node).c_str(), iface, member);
    {
        TWriter w(*FDBus, signal);
        w.String(detail);
        w.Int(detail1);
        w.Int(detail2);
        value(w);
        TWriter properties(*FDBus, w, DBUS_TYPE_ARRAY, "{sv}");
    }
    // libdbus keeps its own reference for the queue, so ours is released at once. The flush then
    // sends the event now instead of leaving it until the next Serve.
    FDBus->ConnectionSend(FConnection, signal, nullptr);
    FDBus->MessageUnref(signal);
    FDBus->ConnectionFlush(FConnection);
}

void TAtSpiBridge::AccessibleEvent(const TAccessibleEvent& event) {
    constexpr const char* Object = "org.a11y.atspi.Event.Object";
    constexpr const char* Window = "org.a11y.atspi.Event.Window";
    const TAccessibleNode* node = event.Node;
    // The variant may not be left out of an event, so events without a value carry the integer 0.
    auto none = [](TWriter& w) {
        TWriter v(w.Library(), w, DBUS_TYPE_VARIANT, "i");
        v.Int(0);
    };
    auto text = [](const std::string& value) {
        // The string is captured by copy, because the returned function outlives the reference it
        // was made from.
        return [value](TWriter& w) {
            TWriter v(w.Library(), w, DBUS_TYPE_VARIANT, "s");
            v.String(value);
        };
    };
    auto reference = [this](const TAccessibleNode* child) {
        return [this, child](TWriter& w) {
            TWriter v(w.Library(), w, DBUS_TYPE_VARIANT, "(so)");
            v.Reference(FUniqueName, PathOf(child));
        };
    };
    switch (event.Kind) {
        case TAccessibleEventKind::Focus:
            // Focus arrives as an event kind of its own but leaves as an ordinary change of the
            // "focused" state to 1.
            Emit(node, Object, "StateChanged", "focused", 1, 0, none);
            break;
        case TAccessibleEventKind::StateChange:
            for (const TStateMap& m : StateMaps)
                if (m.State == event.State) Emit(node, Object, "StateChanged", m.Name, event.On ? 1 : 0, 0, none);
            break;
        case TAccessibleEventKind::NameChange:
            Emit(node, Object, "PropertyChange", "accessible-name", 0, 0, text(node->Name()));
            break;
        case TAccessibleEventKind::DescriptionChange:
            Emit(node, Object, "PropertyChange", "accessible-description", 0, 0, text(node->Description()));
            break;
        case TAccessibleEventKind::ValueChange: {
            TAccessibleValue value;
            node->Value(value);
            Emit(node, Object, "PropertyChange", "accessible-value", 0, 0, [&](TWriter& w) {
                TWriter v(w.Library(), w, DBUS_TYPE_VARIANT, "d");
                v.Double(value.Current);
            });
            break;
        }
        case TAccessibleEventKind::Activate:
        case TAccessibleEventKind::Deactivate: {
            const bool on = event.Kind == TAccessibleEventKind::Activate;
            Emit(node, Window, on ? "Activate" : "Deactivate", "", 0, 0, text(node->Name()));
            // Window activation is told twice, as a window event and as a change of the "active"
            // state, so that clients listening for either one notice it.
            Emit(node, Object, "StateChanged", "active", on ? 1 : 0, 0, none);
            break;
        }
        case TAccessibleEventKind::ChildAdded:
        case TAccessibleEventKind::ChildRemoved:
            Emit(node, Object, "ChildrenChanged", event.Kind == TAccessibleEventKind::ChildAdded ? "add" : "remove", event.Index,
                 0, reference(event.Child));
            break;
        case TAccessibleEventKind::WindowShown:
        case TAccessibleEventKind::WindowHidden: {
            const bool shown = event.Kind == TAccessibleEventKind::WindowShown;
            // A top-level window is a child of the application root, so its coming or going is
            // reported with a null node, which Emit turns into the root path. The index is given
            // as -1, not as a position in the window list.
            Emit(nullptr, Object, "ChildrenChanged", shown ? "add" : "remove", -1, 0, reference(node));
            Emit(node, Window, shown ? "Create" : "Destroy", "", 0, 0, text(node->Name()));
            break;
        }
    }
}

void TAtSpiBridge::AccessibleNodeDestroyed(TAccessibleNode& node) {
    // Calls naming it from now on find no object; an action waiting for it is dropped by Find.
    (void)node;
}

// ---- calls -------------------------------------------------------------------------------------------

namespace {

// The arguments of a call, read in order; a missing or mistyped one reads as zero or empty.
class TReader {
public:
    // A message without arguments makes the reader invalid from the start, and each read then
    // yields zero or an empty string.
    TReader(const TDBusLibrary& dbus, DBusMessage* message) : FDBus(dbus) { FValid = FDBus.MessageIterInit(message, &FIter); }
    std::int32_t Int() {
        std::int32_t v = 0;
        if (FValid && FDBus.MessageIterGetArgType(&FIter) == DBUS_TYPE_INT32) FDBus.MessageIterGetBasic(&FIter, &v);
        // The reader steps on even when the type did not fit, so later arguments keep their
        // places. If Contains gets a string as its first argument, x reads as 0 and y is still
        // taken from the second.
        Next();
        return v;
    }
    std::uint32_t UInt() {
        std::uint32_t v = 0;
        if (FValid && FDBus.MessageIterGetArgType(&FIter) == DBUS_TYPE_UINT32) FDBus.MessageIterGetBasic(&FIter, &v);
        Next();
        return v;
    }
    std::string String() {
        const char* v = nullptr;
        if (FValid && FDBus.MessageIterGetArgType(&FIter) == DBUS_TYPE_STRING) FDBus.MessageIterGetBasic(&FIter, &v);
        Next();
        return v != nullptr ? v : "";
    }

private:
    void Next() {
        // Once the end is reached the reader stays invalid, so the iterator is not read past the
        // last argument.
        if (FValid) FValid = FDBus.MessageIterNext(&FIter);
    }
    const TDBusLibrary& FDBus;
    DBusMessageIter FIter{};
    bool FValid = false;
};

bool HasAction(const TAccessibleNode& node) {
    // Decided by role alone, so the interfaces a node lists do not change with the actions it
    // offers at the moment.
    switch (node.Role()) {
        case arWindow:
        case arPushButton:
        case arCheckBox:
        case arRadioButton: return true;
        default: return false;
    }
}

bool HasValue(const TAccessibleNode& node) {
    TAccessibleValue value;
    // The node's own answer tells whether it has a value; the numbers filled in are thrown away.
    return node.Value(value);
}

}  // namespace

void TAtSpiBridge::HandleCall(DBusMessage* message) {
    // Signals, replies and errors get no answer; only a method call expects one.
    if (FDBus->MessageGetType(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
    const char* rawPath = FDBus->MessageGetPath(message);
    const char* rawInterface = FDBus->MessageGetInterface(message);
    const char* rawMember = FDBus->MessageGetMember(message);
    // Path, interface and member may be null and are then treated as empty. A call to an existing
    // object that names no interface matches none of the branches below and gets the UnknownMethod
    // error.
    const std::string_view path = rawPath != nullptr ? rawPath : "";
    const std::string_view iface = rawInterface != nullptr ? rawInterface : "";
    const std::string_view member = rawMember != nullptr ? rawMember : "";

    // The cache the registry asks for first: this application keeps none, every item is asked for.
    if (path == "/org/a11y/atspi/cache" && iface == "org.a11y.atspi.Cache" && member == "GetItems") {
        DBusMessage* reply = FDBus->MessageNewMethodReturn(message);
        {
            TWriter w(*FDBus, reply);
            // The array is opened and closed at once. Even an empty one needs its full element
            // signature, since that is part of the reply's type.
            TWriter none(*FDBus, w, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)");
        }
        FDBus->ConnectionSend(FConnection, reply, nullptr);
        FDBus->MessageUnref(reply);
        return;
    }
    // The object: the application root, or a node named by its id (checked, never trusted).
    const bool root = path == RootPath;
    TAccessibleNode* node = nullptr;
    if (!root) {
        const std::string_view prefix = NodePathPrefix;
        std::uint32_t id = 0;
        // At least one and at most nine digits may follow the prefix. Nine digits reach 999999999,
        // which fits into 32 bits, so the sum below cannot wrap round to some other node's id. A
        // tenth digit could exceed the range.
        bool digits = path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix && path.size() - prefix.size() <= 9;
        for (std::size_t i = prefix.size(); digits && i < path.size(); ++i) {
            digits = path[i] >= '0' && path[i] <= '9';
            id = id * 10 + static_cast<std::uint32_t>(path[i] - '0');
        }
        // An id that is malformed and one that no longer has a node get the same UnknownObject
        // error.
        node = digits ? FAccessibility.Find(id) : nullptr;
        if (node == nullptr) {
            DBusMessage* error = FDBus->MessageNewError(message, "org.freedesktop.DBus.Error.UnknownObject", "no such accessible object");
            FDBus->ConnectionSend(FConnection, error, nullptr);
            FDBus->MessageUnref(error);
            return;
        }
    }

    // From here on node is null exactly when root is true. Each use of node below depends on that,
    // so a new branch has to test root first. The windows are fetched once, so the count and the
    // children within one answer agree.
    const std::vector<TAccessibleNode*> windows = root ? FAccessibility.Windows() : std::vector<TAccessibleNode*>{};
    auto childCount = [&]() { return root ? static_cast<int>(windows.size()) : node->ChildCount(); };
    auto child = [&](int i) -> TAccessibleNode* {
        // The index comes straight from the client, so the root checks it against the list; a
        // node's own Child receives it as it is.
        if (root) return i >= 0 && i < static_cast<int>(windows.size()) ? windows[static_cast<std::size_t>(i)] : nullptr;
        return node->Child(i);
    };
    auto parentPath = [&]() -> std::pair<std::string, std::string> {
        // The root's parent lives in the registry, under the registry's bus name. A node's parent
        // is one of our own objects, and for a top-level window PathOf turns the null parent into
        // the root path.
        if (root) return {FRegistryName, FRegistryPath};
        return {FUniqueName, PathOf(node->Parent())};
    };
    // Where clients measure: with global coordinates, the screen's device pixels. A window at a
    // scale other than 1 shows its logical pixels on its own device grid from its corner, which lies
    // at the corner's logical coordinates times the scale. Without global coordinates, the window's
    // own logical pixels (the compositor scales them).
    TAccessibleNode* top = root ? nullptr : node->TopLevel();
    // The scale stays 1.0 without global coordinates, for the root, and for a node whose top level
    // has no window. The grid then keeps its default state.
    const double scale = FGlobalCoordinates && top != nullptr && top->Window() != NoWindow ? FWindowSystem.WindowScale(top->Window()) : 1.0;
    TScreenGrid screen;
    if (scale != 1.0) {
        // The grid is anchored at the window's corner. At a scale of 1.5, a corner at logical
        // 100,50 lies at device 150,75, and the rest of the window is measured from there.
        const TPoint corner{top->Bounds().Left, top->Bounds().Top};
        screen = TScreenGrid(scale, corner, TPixelGrid(scale).Point(corner));
    }
    // Extents by coordinate type: 0 screen, 1 window, 2 parent. Without global coordinates the
    // window system knows only window-relative ones, and gives those for every type.
    auto extents = [&](std::uint32_t type) -> TRect {
        if (root) return TRect{};
        // Both rectangles are converted first and subtracted afterwards, so the difference is in
        // the same units as the result. Take a node at 120,90 to 200,110 in a window whose corner
        // is 100,50, at scale 1: type 0 gives 120,90 to 200,110, type 1 gives 20,40 to 100,60. The
        // size is 80 by 20 either way.
        TRect r = screen.ToScreen(node->Bounds());
        TAccessibleNode* relative = nullptr;
        if (type == 1 || !FGlobalCoordinates) relative = top;
        // Tested last, so type 2 is measured from the parent even without global coordinates. A
        // top-level window has no parent, and its rectangle is then not shifted.
        if (type == 2) relative = node->Parent();
        if (relative != nullptr) {
            const TRect base = screen.ToScreen(relative->Bounds());
            r = TRect{r.Left - base.Left, r.Top - base.Top, r.Right - base.Left, r.Bottom - base.Top};
        }
        return r;
    };
    const std::vector<TAccessibleAction> actions = root ? std::vector<TAccessibleAction>{} : node->Actions();

    // One property as a variant; false when the interface has none of that name.
    auto property = [&](TWriter& w, std::string_view propIface, std::string_view name) -> bool {
        // The variant closes when this helper returns, so each property leaves exactly one
        // finished value in the writer. An unknown name must return false before anything is
        // written: GetAll then still has room for a substitute value in the open entry.
        auto variant = [&](const char* signature, auto&& write) {
            TWriter v(*FDBus, w, DBUS_TYPE_VARIANT, signature);
            write(v);
        };
        if (propIface == AccessibleInterface) {
            if (name == "Name") variant("s", [&](TWriter& v) { v.String(root ? std::string("kestrova") : node->Name()); });
            else if (name == "Description") variant("s", [&](TWriter& v) { v.String(root ? std::string() : node->Description()); });
            else if (name == "Parent") variant("(so)", [&](TWriter& v) { const auto p = parentPath(); v.Reference(p.first, p.second); });
            else if (name == "ChildCount") variant("i", [&](TWriter& v) { v.Int(childCount()); });
            else if (name == "Locale") variant("s", [&](TWriter& v) { v.String(""); });
            else if (name == "AccessibleId") variant("s", [&](TWriter& v) { v.String(""); });
            else return false;
            return true;
        }
        if (propIface == ApplicationInterface && root) {
            if (name == "ToolkitName") variant("s", [&](TWriter& v) { v.String("Kestrova"); });
            else if (name == "Version") variant("s", [&](TWriter& v) { v.String("1"); });
            else if (name == "AtspiVersion") variant("s", [&](TWriter& v) { v.String("2.1"); });
            else if (name == "Id") variant("i", [&](TWriter& v) { v.Int(0); });
            else return false;
            return true;
        }
        if (propIface == ActionInterface && !root) {
            if (name != "NActions") return false;
            variant("i", [&](TWriter& v) { v.Int(static_cast<std::int32_t>(actions.size())); });
            return true;
        }
        if (propIface == ValueInterface && !root) {
            TAccessibleValue value;
            node->Value(value);
            if (name == "MinimumValue") variant("d", [&](TWriter& v) { v.Double(value.Minimum); });
            else if (name == "MaximumValue") variant("d", [&](TWriter& v) { v.Double(value.Maximum); });
            else if (name == "CurrentValue") variant("d", [&](TWriter& v) { v.Double(value.Current); });
            else if (name == "MinimumIncrement") variant("d", [&](TWriter& v) { v.Double(1); });
            else if (name == "Text") variant("s", [&](TWriter& v) { v.String(value.Text); });
            else return false;
            return true;
        }
        return false;
    };

    DBusMessage* reply = FDBus->MessageNewMethodReturn(message);
    bool known = true;
    {
        // The writers live in this block so that each container is closed before the reply is sent
        // or dropped below it.
        TWriter w(*FDBus, reply);
        TReader args(*FDBus, message);
        if (iface == PropertiesInterface && member == "Get") {
            const std::string propIface = args.String();
            const std::string name = args.String();
            known = property(w, propIface, name);
        } else if (iface == PropertiesInterface && member == "GetAll") {
            const std::string propIface = args.String();
            static const char* const accessible[] = {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"};
            static const char* const application[] = {"ToolkitName", "Version", "AtspiVersion", "Id"};
            static const char* const action[] = {"NActions"};
            static const char* const value[] = {"MinimumValue", "MaximumValue", "CurrentValue", "MinimumIncrement", "Text"};
            // These lists have to match the names the property function knows. An interface
            // without a list, such as Component, gives an empty dictionary.
            std::vector<const char*> names;
            if (propIface == AccessibleInterface) names.assign(std::begin(accessible), std::end(accessible));
            if (propIface == ApplicationInterface) names.assign(std::begin(application), std::end(application));
            if (propIface == ActionInterface) names.assign(std::begin(action), std::end(action));
            if (propIface == ValueInterface) names.assign(std::begin(value), std::end(value));
            TWriter dict(*FDBus, w, DBUS_TYPE_ARRAY, "{sv}");
            for (const char* name : names) {
                TWriter entry(*FDBus, dict, DBUS_TYPE_DICT_ENTRY, nullptr);
                entry.String(name);
                // The key is already written, and a dict entry needs a value as well, so an empty
                // string fills the gap. This happens when an interface does not apply to the
                // object: the Action properties asked of the root give "NActions" with an empty
                // string.
                if (!property(entry, propIface, name)) {
                    TWriter v(*FDBus, entry, DBUS_TYPE_VARIANT, "s");
                    v.String("");
                }
            }
        } else if (iface == PropertiesInterface && member == "Set") {
            // The registry gives the application an id; nothing here depends on it.
        } else if (iface == AccessibleInterface && member == "GetChildAtIndex") {
            TAccessibleNode* c = child(args.Int());
            if (c != nullptr) w.Reference(FUniqueName, PathOf(c));
            else w.Reference("", "/org/a11y/atspi/null");
        } else if (iface == AccessibleInterface && member == "GetChildren") {
            TWriter list(*FDBus, w, DBUS_TYPE_ARRAY, "(so)");
            // The count is taken once, and a child that comes back null is skipped, so the list
            // may be shorter than the count.
            for (int i = 0, n = childCount(); i < n; ++i)
                if (TAccessibleNode* c = child(i)) list.Reference(FUniqueName, PathOf(c));
        } else if (iface == AccessibleInterface && member == "GetIndexInParent") {
            if (root) {
                w.Int(-1);
            } else if (node->Parent() == nullptr) {
                // A top-level window has no parent node to ask, so its index is its place in the
                // window list, the same order GetChildAtIndex uses on the root. A window not in
                // that list gives -1.
                const std::vector<TAccessibleNode*> all = FAccessibility.Windows();
                int index = -1;
                for (std::size_t i = 0; i < all.size(); ++i)
                    if (all[i] == node) index = static_cast<int>(i);
                w.Int(index);
            } else {
                w.Int(node->IndexInParent());
            }
        } else if (iface == AccessibleInterface && member == "GetRelationSet") {
            TWriter set(*FDBus, w, DBUS_TYPE_ARRAY, "(ua(so))");
            TAccessibleNode* label = root ? nullptr : node->LabelledBy();
            if (label != nullptr) {
                // The nesting follows the signature: a struct of the relation type and an array of
                // targets. The array closes before the struct and the struct before the set,
                // because they are declared in that order.
                TWriter relation(*FDBus, set, DBUS_TYPE_STRUCT, nullptr);
                relation.UInt(2);  // labelled by
                TWriter targets(*FDBus, relation, DBUS_TYPE_ARRAY, "(so)");
                targets.Reference(FUniqueName, PathOf(label));
            }
        } else if (iface == AccessibleInterface && member == "GetRole") {
            w.UInt(root ? 75u : AtSpiRole(node->Role()));  // 75: application
        } else if (iface == AccessibleInterface && (member == "GetRoleName" || member == "GetLocalizedRoleName")) {
            w.String(root ? "application" : RoleName(node->Role()));
        } else if (iface == AccessibleInterface && member == "GetState") {
            std::uint32_t bits[2] = {0, 0};
            if (!root) {
                const TAccessibleStates states = node->States();
                // Word and bit come from dividing the state number by 32. Focused is 12, so it
                // sets bit 12 of the first word; is-default is 39, and 39 / 32 = 1 with remainder
                // 7 sets bit 7 of the second.
                for (const TStateMap& m : StateMaps)
                    if (states.Contains(m.State)) bits[m.AtSpi / 32] |= 1u << (m.AtSpi % 32);
            }
            TWriter list(*FDBus, w, DBUS_TYPE_ARRAY, "u");
            list.UInt(bits[0]);
            list.UInt(bits[1]);
        } else if (iface == AccessibleInterface && member == "GetAttributes") {
            TWriter dict(*FDBus, w, DBUS_TYPE_ARRAY, "{ss}");
        } else if (iface == AccessibleInterface && member == "GetApplication") {
            w.Reference(FUniqueName, RootPath);
        } else if (iface == AccessibleInterface && member == "GetInterfaces") {
            TWriter list(*FDBus, w, DBUS_TYPE_ARRAY, "s");
            list.String(AccessibleInterface);
            if (root) {
                list.String(ApplicationInterface);
            } else {
                list.String(ComponentInterface);
                // Optional interfaces are listed only where the node supports them.
                if (HasAction(*node)) list.String(ActionInterface);
                if (HasValue(*node)) list.String(ValueInterface);
            }
        } else if (iface == ApplicationInterface && member == "GetLocale") {
            w.String("");
        } else if (iface == ComponentInterface && !root && member == "GetExtents") {
            const TRect r = extents(args.UInt());
            TWriter s(*FDBus, w, DBUS_TYPE_STRUCT, nullptr);
            s.Int(r.Left);
            s.Int(r.Top);
            // The client expects width and height here, while the rectangle holds its right and
            // bottom edges.
            s.Int(r.Right - r.Left);
            s.Int(r.Bottom - r.Top);
        } else if (iface == ComponentInterface && !root && member == "GetPosition") {
            const TRect r = extents(args.UInt());
            w.Int(r.Left);
            w.Int(r.Top);
        } else if (iface == ComponentInterface && !root && member == "GetSize") {
            // The size needs no coordinate type, because moving the origin does not change it.
            const TRect r = screen.ToScreen(node->Bounds());
            w.Int(r.Right - r.Left);
            w.Int(r.Bottom - r.Top);
        } else if (iface == ComponentInterface && !root && (member == "Contains" || member == "GetAccessibleAtPoint")) {
            const std::int32_t x = args.Int();
            const std::int32_t y = args.Int();
            const std::uint32_t type = args.UInt();
            // Back to screen coordinates, from the place the extents are measured from.
            const TRect whole = extents(type);
            const TRect shown = screen.ToScreen(node->Bounds());
            const TRect bounds = node->Bounds();
            const TPoint p = screen.FromScreen(TPoint{x - whole.Left + shown.Left, y - whole.Top + shown.Top});
            if (member == "Contains") {
                w.Bool(PtInRect(bounds, p));
            } else {
                TAccessibleNode* hit = node->ChildAtPoint(p);
                // A hit on the node itself is answered like a miss, with the null reference, so a
                // client learns only of objects below the one it asked.
                if (hit != nullptr && hit != node) w.Reference(FUniqueName, PathOf(hit));
                else w.Reference("", "/org/a11y/atspi/null");
            }
        } else if (iface == ComponentInterface && !root && member == "GetLayer") {
            w.UInt(node->Parent() == nullptr ? 7u : 3u);  // window, widget
        } else if (iface == ComponentInterface && !root && member == "GetMDIZOrder") {
            w.Short(0);
        } else if (iface == ComponentInterface && !root && member == "GrabFocus") {
            // Runs at once, within the call, because its result is the answer; DoAction is put off
            // instead.
            w.Bool(node->GrabFocus());
        } else if (iface == ComponentInterface && !root && member == "GetAlpha") {
            w.Double(1.0);
        } else if (iface == ActionInterface && !root && member == "GetActions") {
            TWriter list(*FDBus, w, DBUS_TYPE_ARRAY, "(sss)");
            for (TAccessibleAction a : actions) {
                TWriter s(*FDBus, list, DBUS_TYPE_STRUCT, nullptr);
                s.String(AccessibleActionName(a));
                s.String("");
                s.String("");
            }
        } else if (iface == ActionInterface && !root &&
                   (member == "GetName" || member == "GetLocalizedName" || member == "GetDescription" || member == "GetKeyBinding")) {
            const std::int32_t i = args.Int();
            const bool named = member == "GetName" || member == "GetLocalizedName";
            // An index out of range gives an empty text, not an error. So do descriptions and key
            // bindings, for any index.
            w.String(named && i >= 0 && i < static_cast<int>(actions.size()) ? AccessibleActionName(actions[static_cast<std::size_t>(i)]) : "");
        } else if (iface == ActionInterface && !root && member == "DoAction") {
            const std::int32_t i = args.Int();
            // Answered first: the action may close the window or end the program.
            const TAccessibleAction chosen = i >= 0 && i < static_cast<int>(actions.size()) ? actions[static_cast<std::size_t>(i)] : aaPress;
            // The answer tells whether the index named an action, not how the action went, since
            // it has not run yet. With an index out of range, aaPress only fills the field: the
            // entry is marked invalid and Serve skips it.
            const bool valid = i >= 0 && i < static_cast<int>(actions.size());
            w.Bool(valid);
            FPendingActions.push_back(TPendingAction{node->Id(), chosen, valid});
        } else {
            known = false;
        }
    }
    if (!known) {
        // The half-built reply is dropped and an error takes its place, so the client gets one
        // answer in either case.
        FDBus->MessageUnref(reply);
        reply = FDBus->MessageNewError(message, "org.freedesktop.DBus.Error.UnknownMethod", "no such method or property");
    }
    FDBus->ConnectionSend(FConnection, reply, nullptr);
    FDBus->MessageUnref(reply);
}

}  // namespace Kestrova::Platform
