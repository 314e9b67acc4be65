// SPDX-License-Identifier: MIT
/// \file
/// Run-time services: the current date and time, FormatDateTime with the patterns programs use for
/// clock texts, and Format for integer texts.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <string>

#include <kestrova/core/Persistent.h>

namespace Kestrova::Platform {

/// A date and time as days since 30 December 1899 with the time of day as the fraction.
using TDateTime = double;

/// The local date and time now.
KESTROVA_API TDateTime Now();
/// A time of day (hour 0-23) as the fraction of a day. Out-of-range parts are not checked.
KESTROVA_API TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
/// A date as days since 30 December 1899, in the proleptic Gregorian calendar. Not checked.
KESTROVA_API TDateTime EncodeDate(int year, int month, int day);

/// Formats value by pattern (UTF-8). "hh" (hour 00-23), "h", "nn" (minutes), "n", "ss", "s",
/// "zzz" (milliseconds), "d"/"dd", "m"/"mm" (month), "yy"/"yyyy", ':' (the time separator) and
/// '/' (the date separator, '.') are replaced; "mm" right after an hour
/// specifier means minutes, as does "nn". Text in double or single quotes is copied as it stands,
/// and every other character too.
KESTROVA_API std::string FormatDateTime(const std::string& pattern, TDateTime value);

/// printf-style formatting of one integer: "%d" and "%%" (and any plain text around them).
/// A pattern with any other directive raises EConvertError (declared with TPersistent).
KESTROVA_API std::string Format(const std::string& pattern, std::int64_t value);

}  // namespace Kestrova::Platform
