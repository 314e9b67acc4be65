// SPDX-License-Identifier: MIT
#include <kestrova/storage/MetricExpression.h>

#include <gtest/gtest.h>

#include <string>

namespace Kestrova {
namespace {

std::int32_t Eval(const std::string& expression, std::int32_t width = 400, std::int32_t height = 300) {
    const std::string names[2] = {"$form.width", "$form.height"};
    const std::int32_t values[2] = {width, height};
    return EvaluateExpression(expression, names, values);
}

TEST(MetricExpression, WorkedExamples) {
    struct Case { const char* expression; std::int32_t expected; };
    const Case cases[] = {
        {"$form.width-8", 392},
        {"$form.width - 2 * 8", 3184},
        {"$form.height/2", 150},
        {"$form.width/3", 133},
        {"-7/2", -3},
        {"10*-2", 8},
        {"2.5*3", 7},
        {".5*4", 2},
        {"1E2", 100},
        {"1e-2", -2},
        {"$FORM.WIDTH", 400},
        {"$form.width+$form.height", 700},
        {"$form. width+1", 1},
        {"abc+5", 5},
        {"3+", 3},
        {"*3", 0},
        {"1 2", 12},
        {"", 0},
        {"   ", 0},
        {"7/2*2", 7},
        {"2*7/2", 7},
        {"7/4*4", 7},
        {"-7/4", -1},
        {"$form.width-$form.width", 0},
        {"4294967297", 1},
        {"0", 0},
        {"007", 7},
        {"999999999", 999999999},
        {"0000000042", 42},
        {"4294967295", -1},
        {".", 0},
        {"5.", 5},
        {"e5", 0},
        {"1e", 0},
        {"1.2.3", 0},
        {"2147483648", -2147483647 - 1},
        {"1e300/1e300", 1},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000001", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST(MetricExpression, ZeroWidthAndDivisionByZero) {
    EXPECT_EQ(Eval("$form.width", 0), 0);
    for (const char* expression : {"1/$form.width", "0/0", "5/0.0"}) {
        try {
            Eval(expression, 0);
            ADD_FAILURE() << expression << " did not raise";
        } catch (const EZeroDivide& e) {
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
    }
}

TEST(MetricExpression, BeyondTheDoubleRangeRaisesOverflow) {
    for (const char* expression : {"1e309", "1e308*10", "1e999999999999999999999", "1e200*1e200"}) {
        EXPECT_THROW(Eval(expression), EOverflow) << expression;
    }
}

// Results beyond the 64-bit range keep the modulo-2^32 rule instead of being undefined.
TEST(MetricExpression, HugeResultsWrapModulo2To32) {
    struct Case { const char* expression; std::int32_t expected; };
    const Case cases[] = {
        {"18446744073709551617", 0},     // 2^64 + 1 is not a double; it rounds to 2^64
        {"9223372036854777856", 2048},   // 2^63 + 2^11, exact in a double
        {"0-9223372036854777856", -2048},
        {"0-4294967296*3-7", -7},
        {"1e100", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST(MetricExpression, SelectField) {
    struct Case { const char* text; std::uint32_t index; const char* expected; };
    const Case cases[] = {
        {"5,,7", 0, "5"}, {"5,,7", 1, ""}, {"5,,7", 2, "7"}, {"5,,7", 3, ""},
        {"0,0,8,8,99", 3, "8"}, {"0,0,8,8,99", 4, "99"}, {" a , b", 1, " b"}, {"", 0, ""}, {"", 1, ""},
        {"x", 0xFFFFFFFFu, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectField(c.text, c.index), c.expected) << c.text << " " << c.index;
}

TEST(MetricExpression, PosFromAndReplaceAll) {
    EXPECT_EQ(PosFrom("ab", "xabab", 1), 2u);
    EXPECT_EQ(PosFrom("ab", "xabab", 3), 4u);
    EXPECT_EQ(PosFrom("ab", "xabab", 5), 0u);
    EXPECT_EQ(PosFrom("", "xabab", 1), 0u);
    EXPECT_EQ(PosFrom("ab", "xabab", 99), 0u);

    std::string text = "$w+$w*$w";
    ReplaceAll(text, "$w", -12);
    EXPECT_EQ(text, "-12+-12*-12");
    // The search resumes one character after the inserted number's start, so a value that
    // contains the name is not replaced again endlessly.
    std::string self = "aa";
    ReplaceAll(self, "a", 11);
    EXPECT_EQ(self, "1111");
}

TEST(MetricExpression, EvaluateMetricReadsFieldsZeroToThree) {
    EXPECT_EQ(EvaluateMetric("$form.width-30,5,25,18", 0, 400, 300), 370);
    EXPECT_EQ(EvaluateMetric("$form.width-4,8,4,$form.height-16", 3, 400, 300), 284);
    EXPECT_EQ(EvaluateMetric("0,0,8,8,99", 4, 400, 300), 0);
}

}  // namespace
}  // namespace Kestrova

TEST(MetricExpression, LongExpressionsAreRefusedAndReplacementIsExact) {
    const std::string names[2] = {"$form.width", "$form.height"};
    const std::int32_t values[2] = {400, 300};
    std::string longest(Kestrova::MaxExpressionLength, ' ');
    longest[0] = '7';
    EXPECT_EQ(Kestrova::EvaluateExpression(longest, names, values), 7);
    EXPECT_THROW(Kestrova::EvaluateExpression(longest + " ", names, values), Kestrova::EExpressionTooLong);

    // Replacement, in one pass or for a name that may start inside an inserted number.
    struct TCase { const char* Text; const char* Name; std::int32_t Value; const char* Expected; };
    const TCase cases[] = {
        {"$a+$a$a-$a", "$a", -12, "-12+-12-12--12"},
        {"x$ab", "$a", 5, "x5b"},
        {"1xx", "1x", 11, "111"},  // the search resumes one character into "11", where "1x" matches again
        {"none", "$a", 1, "none"},
    };
    for (const TCase& c : cases) {
        std::string text = c.Text;
        Kestrova::ReplaceAll(text, c.Name, c.Value);
        EXPECT_EQ(text, c.Expected) << c.Text;
    }
}
