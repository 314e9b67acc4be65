// SPDX-License-Identifier: MIT
/// \class Kestrova::Platform::EReadError
/// EReadError: a form description that cannot be read. The message starts with the line of the
/// defect ("Line 12: ..."), and Line() gives the same number to callers that want it apart.
#pragma once

#include <kestrova/core/Config.h>

#include <stdexcept>
#include <string>

namespace Kestrova::Platform {

class KESTROVA_API EReadError : public std::runtime_error {
/// A failure at line, with defect saying what is wrong; the message becomes "Line N: defect".
public:
    EReadError(int line, const std::string& defect)
        : std::runtime_error("Line " + std::to_string(line) + ": " + defect), FLine(line) {}
/// The line of the defect, 1-based.

    int Line() const { return FLine; }

private:
    int FLine = 0;
};

}  // namespace Kestrova::Platform
