// SPDX-License-Identifier: MIT
#include "kestrova/ui/atspi/DBusLibrary.h"

namespace Kestrova::Platform {

// Binds the libdbus-1 functions by name at run time. FLibrary opens the shared object by its
// soname, then each Resolve looks up one exported name and puts its address into the matching
// public pointer, through which the bridge makes its calls. The constructor is all or nothing: one
// missing symbol ends it with an exception, so a constructed object has no null pointers to check
// for. The names are plain strings, so the compiler cannot tell whether a pointer is paired with
// the right function; a new entry needs its member in the header, with the signature from dbus.h,
// and its line here.
TDBusLibrary::TDBusLibrary() : FLibrary("libdbus-1.so.3") {
    FLibrary.Resolve(ErrorInit, "dbus_error_init");
    FLibrary.Resolve(ErrorFree, "dbus_error_free");
    FLibrary.Resolve(ErrorIsSet, "dbus_error_is_set");
    FLibrary.Resolve(BusGetPrivate, "dbus_bus_get_private");
    FLibrary.Resolve(ConnectionOpenPrivate, "dbus_connection_open_private");
    FLibrary.Resolve(BusRegister, "dbus_bus_register");
    FLibrary.Resolve(BusGetUniqueName, "dbus_bus_get_unique_name");
    FLibrary.Resolve(BusNameHasOwner, "dbus_bus_name_has_owner");
    // Needed beside the unref below: libdbus wants a privately opened connection closed before its
    // last reference is dropped.
    FLibrary.Resolve(ConnectionClose, "dbus_connection_close");
    FLibrary.Resolve(ConnectionUnref, "dbus_connection_unref");
    FLibrary.Resolve(ConnectionSetExitOnDisconnect, "dbus_connection_set_exit_on_disconnect");
    FLibrary.Resolve(ConnectionGetUnixFd, "dbus_connection_get_unix_fd");
    FLibrary.Resolve(ConnectionReadWrite, "dbus_connection_read_write");
    FLibrary.Resolve(ConnectionDispatch, "dbus_connection_dispatch");
    FLibrary.Resolve(ConnectionFlush, "dbus_connection_flush");
    FLibrary.Resolve(ConnectionSend, "dbus_connection_send");
    FLibrary.Resolve(ConnectionSendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block");
    FLibrary.Resolve(ConnectionRegisterFallback, "dbus_connection_register_fallback");
    FLibrary.Resolve(MessageNewMethodCall, "dbus_message_new_method_call");
    FLibrary.Resolve(MessageNewMethodReturn, "dbus_message_new_method_return");
    FLibrary.Resolve(MessageNewSignal, "dbus_message_new_signal");
    FLibrary.Resolve(MessageNewError, "dbus_message_new_error");
    FLibrary.Resolve(MessageUnref, "dbus_message_unref");
    FLibrary.Resolve(MessageGetType, "dbus_message_get_type");
    FLibrary.Resolve(MessageGetPath, "dbus_message_get_path");
    FLibrary.Resolve(MessageGetInterface, "dbus_message_get_interface");
    FLibrary.Resolve(MessageGetMember, "dbus_message_get_member");
    FLibrary.Resolve(MessageIterInit, "dbus_message_iter_init");
    FLibrary.Resolve(MessageIterInitAppend, "dbus_message_iter_init_append");
    FLibrary.Resolve(MessageIterGetArgType, "dbus_message_iter_get_arg_type");
    FLibrary.Resolve(MessageIterGetBasic, "dbus_message_iter_get_basic");
    FLibrary.Resolve(MessageIterRecurse, "dbus_message_iter_recurse");
    FLibrary.Resolve(MessageIterNext, "dbus_message_iter_next");
    FLibrary.Resolve(MessageIterAppendBasic, "dbus_message_iter_append_basic");
    FLibrary.Resolve(MessageIterOpenContainer, "dbus_message_iter_open_container");
    FLibrary.Resolve(MessageIterCloseContainer, "dbus_message_iter_close_container");
}

}  // namespace Kestrova::Platform
