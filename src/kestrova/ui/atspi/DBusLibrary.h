// SPDX-License-Identifier: MIT
// TDBusLibrary: libdbus-1 opened at run time, with the few functions the AT-SPI bridge calls. The
// library is loaded only when an accessibility bus is announced, so a program without one needs no
// libdbus installed. The header gives the types and constants only; nothing links against it.
#pragma once

#include <dbus/dbus.h>

#include <kestrova/platform/DynamicLibrary.h>

namespace Kestrova::Platform {

class TDBusLibrary {
public:
    // EDynamicLibraryError when libdbus-1 or one of its functions is missing.
    TDBusLibrary();

    void (*ErrorInit)(DBusError*) = nullptr;
    void (*ErrorFree)(DBusError*) = nullptr;
    dbus_bool_t (*ErrorIsSet)(const DBusError*) = nullptr;
    DBusConnection* (*BusGetPrivate)(DBusBusType, DBusError*) = nullptr;
    DBusConnection* (*ConnectionOpenPrivate)(const char*, DBusError*) = nullptr;
    dbus_bool_t (*BusRegister)(DBusConnection*, DBusError*) = nullptr;
    const char* (*BusGetUniqueName)(DBusConnection*) = nullptr;
    dbus_bool_t (*BusNameHasOwner)(DBusConnection*, const char*, DBusError*) = nullptr;
    void (*ConnectionClose)(DBusConnection*) = nullptr;
    void (*ConnectionUnref)(DBusConnection*) = nullptr;
    void (*ConnectionSetExitOnDisconnect)(DBusConnection*, dbus_bool_t) = nullptr;
    dbus_bool_t (*ConnectionGetUnixFd)(DBusConnection*, int*) = nullptr;
    dbus_bool_t (*ConnectionReadWrite)(DBusConnection*, int) = nullptr;
    DBusDispatchStatus (*ConnectionDispatch)(DBusConnection*) = nullptr;
    void (*ConnectionFlush)(DBusConnection*) = nullptr;
    dbus_bool_t (*ConnectionSend)(DBusConnection*, DBusMessage*, dbus_uint32_t*) = nullptr;
    DBusMessage* (*ConnectionSendWithReplyAndBlock)(DBusConnection*, DBusMessage*, int, DBusError*) = nullptr;
    dbus_bool_t (*ConnectionRegisterFallback)(DBusConnection*, const char*, const DBusObjectPathVTable*, void*) = nullptr;
    DBusMessage* (*MessageNewMethodCall)(const char*, const char*, const char*, const char*) = nullptr;
    DBusMessage* (*MessageNewMethodReturn)(DBusMessage*) = nullptr;
    DBusMessage* (*MessageNewSignal)(const char*, const char*, const char*) = nullptr;
    DBusMessage* (*MessageNewError)(DBusMessage*, const char*, const char*) = nullptr;
    void (*MessageUnref)(DBusMessage*) = nullptr;
    int (*MessageGetType)(DBusMessage*) = nullptr;
    const char* (*MessageGetPath)(DBusMessage*) = nullptr;
    const char* (*MessageGetInterface)(DBusMessage*) = nullptr;
    const char* (*MessageGetMember)(DBusMessage*) = nullptr;
    dbus_bool_t (*MessageIterInit)(DBusMessage*, DBusMessageIter*) = nullptr;
    void (*MessageIterInitAppend)(DBusMessage*, DBusMessageIter*) = nullptr;
    int (*MessageIterGetArgType)(DBusMessageIter*) = nullptr;
    void (*MessageIterGetBasic)(DBusMessageIter*, void*) = nullptr;
    void (*MessageIterRecurse)(DBusMessageIter*, DBusMessageIter*) = nullptr;
    dbus_bool_t (*MessageIterNext)(DBusMessageIter*) = nullptr;
    dbus_bool_t (*MessageIterAppendBasic)(DBusMessageIter*, int, const void*) = nullptr;
    dbus_bool_t (*MessageIterOpenContainer)(DBusMessageIter*, int, const char*, DBusMessageIter*) = nullptr;
    dbus_bool_t (*MessageIterCloseContainer)(DBusMessageIter*, DBusMessageIter*) = nullptr;

private:
    TDynamicLibrary FLibrary;
};

}  // namespace Kestrova::Platform
