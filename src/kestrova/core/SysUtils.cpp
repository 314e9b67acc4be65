// SPDX-License-Identifier: MIT
#include <kestrova/core/SysUtils.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace Kestrova::Platform {

namespace {

// Days from 1970-01-01 for a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too: y = -1 gives era -1 and year 399 within it, so yoe stays
    // in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year with March 1 as 0. (153 * month + 2) / 5 gives the days before a month
    // counted from March: April is month 1, and 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct TCivilDate {
    std::int64_t Year;
    unsigned Month;
    unsigned Day;
};

// The inverse of DaysFromCivil, with the same eras and the same year starting in March.
TCivilDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes
    // 146096 - 100 + 4 - 1 = 145999 and gives year 399; a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula: day 306 gives 1532 / 153 = 10, which is January, and the next
    // line gives day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return TCivilDate{y + (m <= 2 ? 1 : 0), m, d};
}

// Days from 1899-12-30 (day 0 of TDateTime) to 1970-01-01.
constexpr std::int64_t UnixEpochDay = 25569;

std::string Padded(std::int64_t value, int digits) {
    std::string text = std::to_string(value < 0 ? -value : value);
    while (static_cast<int>(text.size()) < digits) text.insert(text.begin(), '0');
    // The sign is not counted in digits: -5 with two digits becomes "-05".
    return value < 0 ? "-" + text : text;
}

}  // namespace

// The time as a fraction of a day of 86400000 ms, so 12:00 gives 0.5. The parts are not
// range-checked: hour 24 gives 1.0.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

TDateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + UnixEpochDay);
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // std::tm counts years from 1900 and months from 0, while EncodeDate takes the full year and
    // months from 1.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
}

std::string FormatDateTime(const std::string& pattern, TDateTime value) {
    if (!std::isfinite(value)) throw EConvertError("Date and time value is not a number");
    // Whole milliseconds, rounded, split into the day and the time of day.
    const double totalMs = std::round(value * 86400000.0);
    // The bound lies just below 2^53, so whole milliseconds are still exact in a double and the
    // cast to 64 bits cannot overflow.
    if (std::fabs(totalMs) > 9.0e15) throw EConvertError("Date and time value out of range");
    const auto allMs = static_cast<std::int64_t>(totalMs);
    std::int64_t day = allMs / 86400000;
    std::int64_t msOfDay = allMs % 86400000;
    // Division truncates toward zero, so a time before day 0 leaves a negative remainder. For
    // -0.25 it is -21600000, which becomes 64800000, 18:00 on day -1.
    if (msOfDay < 0) {
        msOfDay += 86400000;
        --day;
    }
    const TCivilDate date = CivilFromDays(day - UnixEpochDay);
    const std::int64_t hour = msOfDay / 3600000;
    const std::int64_t minute = msOfDay / 60000 % 60;
    const std::int64_t second = msOfDay / 1000 % 60;
    const std::int64_t millisecond = msOfDay % 1000;

    std::string out;
    bool afterHour = false;  // "m" right after an hour specifier means minutes
    const std::size_t n = pattern.size();
    std::size_t i = 0;
    // Length of the run of one letter in either case starting at a position; c must be given in
    // lower case.
    auto run = [&pattern, n](std::size_t at, char c) {
        std::size_t len = 0;
        while (at + len < n && (pattern[at + len] | 0x20) == c) ++len;
        return len;
    };
    while (i < n) {
        const char c = pattern[i];
        const char lower = static_cast<char>(c | 0x20);
        if (c == '"' || c == '\'') {
            const std::size_t end = pattern.find(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            const std::size_t stop = end == std::string::npos ? n : end;
            out.append(pattern, i + 1, stop - i - 1);
            i = end == std::string::npos ? n : end + 1;
            continue;
        }
        if (c == ':') {
            out += ':';
            ++i;
            continue;
        }
        if (c == '/') {
            out += '.';
            ++i;
            continue;
        }
        if (lower == 'h' && (c == 'h' || c == 'H')) {
            const std::size_t len = run(i, 'h');
            out += Padded(hour, len >= 2 ? 2 : 1);
            i += len;
            afterHour = true;
            continue;
        }
        if ((lower == 'n' || lower == 'm') && (c == 'n' || c == 'N' || c == 'm' || c == 'M')) {
            const std::size_t len = run(i, lower);
            // The flag outlasts separators and is cleared by this field, so "hh:mm mm" gives the
            // hour, the minutes and then the month.
            const bool minutes = lower == 'n' || afterHour;
            out += Padded(minutes ? minute : static_cast<std::int64_t>(date.Month), len >= 2 ? 2 : 1);
            i += len;
            afterHour = false;
            continue;
        }
        if (c == 's' || c == 'S') {
            const std::size_t len = run(i, 's');
            out += Padded(second, len >= 2 ? 2 : 1);
            i += len;
            continue;
        }
        if (c == 'z' || c == 'Z') {
            const std::size_t len = run(i, 'z');
            out += Padded(millisecond, len >= 3 ? 3 : 1);
            i += len;
            continue;
        }
        if (c == 'd' || c == 'D') {
            const std::size_t len = run(i, 'd');
            out += Padded(date.Day, len >= 2 ? 2 : 1);
            i += len;
            continue;
        }
        if (c == 'y' || c == 'Y') {
            const std::size_t len = run(i, 'y');
            // Up to two letters give the last two digits of the year, 2005 as "05"; longer runs
            // give at least four.
            out += len <= 2 ? Padded(date.Year % 100, 2) : Padded(date.Year, 4);
            i += len;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string Format(const std::string& pattern, std::int64_t value) {
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 >= pattern.size()) throw EConvertError("Format '" + pattern + "' ends inside a directive");
        // Steps over the character after the percent sign, so "%%d" yields the text "%d" and uses
        // no argument.
        const char d = pattern[++i];
        if (d == '%') {
            out += '%';
        } else if (d == 'd') {
            if (used) throw EConvertError("Format '" + pattern + "' needs more than one argument");
            out += std::to_string(value);
            used = true;
        } else {
            throw EConvertError("Format '" + pattern + "' has an unsupported directive");
        }
    }
    return out;
}

}  // namespace Kestrova::Platform
