// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include <kestrova/core/SysUtils.h>

namespace Kestrova::Platform {
namespace {

// Checks date and time formatting, the clock and printf-style formatting against fixed
// expectations. Malformed patterns and a date that is not a number must raise EConvertError.
TEST(SysUtilsTest, FormatDateTimeReplacesTimeSpecifiers) {
    const TDateTime value = EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 3, 42);
    // The meaning of mm depends on its place: after hh it gives the minutes, 05, but in dd/mm/yyyy
    // the month, 03. A slash comes out as a dot, and quoted text is copied without its quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"Текущее время: hh:mm:ss", "Текущее время: 09:05:03"},
        {"h:n:s", "9:5:3"},
        {"hh:nn:ss.zzz", "09:05:03.042"},
        {"dd/mm/yyyy", "07.03.2024"},
        {"'hh' hh", "hh 09"},
        {"", ""},
    };
    for (const auto& [pattern, expected] : cases) EXPECT_EQ(FormatDateTime(pattern, value), expected) << pattern;
    // The 999 milliseconds are dropped, not rounded up into the next second.
    EXPECT_EQ(FormatDateTime("hh:mm:ss", EncodeTime(23, 59, 59, 999)), "23:59:59");
}

TEST(SysUtilsTest, NowLiesInTheCurrentEra) {
    const TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_LT(now, EncodeDate(2200, 1, 1));
}

TEST(SysUtilsTest, FormatHandlesIntegerAndPercent) {
    EXPECT_EQ(Format("%d%%", 42), "42%");
    EXPECT_EQ(Format("%d%%", -3), "-3%");
    EXPECT_EQ(Format("Progress: %d", 0), "Progress: 0");
    // In turn: a specifier that does not fit an integer, a percent sign with nothing after it, and
    // two specifiers for one argument.
    for (const char* bad : {"%s", "%", "%d %d"}) EXPECT_THROW(Format(bad, 1), EConvertError) << bad;
    EXPECT_THROW(FormatDateTime("hh", std::nan("")), EConvertError);
}

}  // namespace
}  // namespace Kestrova::Platform
