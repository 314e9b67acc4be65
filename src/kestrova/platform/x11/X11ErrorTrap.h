// SPDX-License-Identifier: MIT
// TX11ErrorTrap records the errors an X server reports for one connection, so that the backend can
// hand them to the application's error reporting instead of letting Xlib end the program.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace Kestrova::Platform {

struct TX11Error {
    unsigned char ErrorCode = 0;
    unsigned char RequestCode = 0;
    unsigned char MinorCode = 0;
    unsigned long ResourceId = 0;
    unsigned long Serial = 0;
    std::string Text;  // the server's description, with the request named
};

class TX11ErrorTrap {
public:
    explicit TX11ErrorTrap(_XDisplay* display);
    ~TX11ErrorTrap();
    TX11ErrorTrap(const TX11ErrorTrap&) = delete;
    TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;

    // Errors recorded since the last Take, oldest first; the list is emptied.
    std::vector<TX11Error> Take();
    std::size_t Count() const { return FErrors.size(); }
    // Drops the errors of requests numbered serial or later: used around requests that may fail
    // harmlessly (reading a stale window's property) without losing the errors of earlier ones.
    void DropSince(unsigned long serial);
    bool HasErrorsSince(unsigned long serial) const;

    // Called from Xlib's error handler (which has no user pointer, hence the process-wide table of
    // live traps kept in the source): stores one error.
    void Record(TX11Error error);

    // Reports a lost connection. Xlib would end the process after one; the trap keeps it alive and
    // marks the connection as lost instead, so that the program can end in order.
    std::function<void(const std::string&)> OnConnectionLost;
    bool ConnectionLost() const { return FConnectionLost; }
    void MarkConnectionLost() { FConnectionLost = true; }

private:
    _XDisplay* FDisplay = nullptr;
    std::vector<TX11Error> FErrors;
    bool FConnectionLost = false;
};

}  // namespace Kestrova::Platform
