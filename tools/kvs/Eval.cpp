// SPDX-License-Identifier: MIT
// kvs eval EXPR and kvs rect TEXT: evaluate one expression or a metric list at a given form size.
#include <cctype>
#include <charconv>
#include <iostream>
#include <string>

#include <kestrova/storage/MetricExpression.h>
#include "tools/kvs/Commands.h"
#include "tools/kvs/NameCheck.h"

namespace Kestrova::Kvs {

namespace {

// Evaluates metric text for a chosen form size and prints the result as one line on standard
// output. Both commands start in ReadSized, which collects the operand and the size and sends its
// warnings to standard error, so they don't mix with the result. RunEval then treats the text as a
// single expression, while RunRect reads it as a list of four fields. A malformed size throws
// EUsageError before anything is evaluated.
constexpr TOptionDef SizeOptions[] = {
    {"width", 'w', "W", "the form's width that $form.width stands for (0 unless given)"},
    {"height", 'H', "H", "the form's height that $form.height stands for (0 unless given)"},
};

struct TSizedText {
    std::string Text;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The whole string must be consumed, so "12px" is refused, as are an empty string, a leading plus
// sign or space, and a value beyond 32 bits. A leading minus is accepted.
std::int32_t ParseWhole(const std::string& option, const std::string& v) {
    std::int32_t n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) throw EUsageError(option + " '" + v + "' is not a whole number");
    return n;
}

// Reads the text and the size, and warns on standard error about what the evaluator does with the
// text that its author most likely did not mean, and about a size that was assumed.
TSizedText ReadSized(const TParsedArgs& args) {
    TSizedText out;
    out.Text = Operand(args);
    if (const auto w = args.Value("width")) out.Width = ParseWhole("--width", *w);
    if (const auto h = args.Value("height")) out.Height = ParseWhole("--height", *h);
    for (const std::string& warning : UnknownMetricNames(out.Text)) std::cerr << "kvs: warning: " << warning << "\n";
    for (const std::string& warning : ExpressionTraps(out.Text)) std::cerr << "kvs: warning: " << warning << "\n";
    // The lowered copy serves only the search below; the evaluator gets the text as typed. The
    // cast to unsigned char is needed because std::tolower is undefined for negative values.
    const std::string lower = [&] {
        std::string l = out.Text;
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l;
    }();
    const bool usesWidth = lower.find("$form.width") != std::string::npos;
    const bool usesHeight = lower.find("$form.height") != std::string::npos;
    // Each dimension counts only if the text uses it: "$form.width-20" with just --height 200
    // gives the note for 0 x 200.
    if ((usesWidth && !args.Has("width")) || (usesHeight && !args.Has("height"))) {
        std::cerr << "kvs: note: evaluated for a form of " << out.Width << " x " << out.Height
                  << " (give --width and --height for another size)\n";
    }
    return out;
}

int RunEval(const TParsedArgs& args) {
    const TSizedText in = ReadSized(args);
    // Names and values are matched by position, so keep both arrays in the same order.
    const std::string names[2] = {"$form.width", "$form.height"};
    const std::int32_t values[2] = {in.Width, in.Height};
    std::cout << EvaluateExpression(in.Text, names, values) << "\n";
    return 0;
}

int RunRect(const TParsedArgs& args) {
    const TSizedText in = ReadSized(args);
    const std::int32_t left = EvaluateMetric(in.Text, 0, in.Width, in.Height);
    const std::int32_t top = EvaluateMetric(in.Text, 1, in.Width, in.Height);
    const std::int32_t width = EvaluateMetric(in.Text, 2, in.Width, in.Height);
    const std::int32_t height = EvaluateMetric(in.Text, 3, in.Width, in.Height);
    // Adds as unsigned so that an overflowing edge wraps instead of being undefined. For
    // "10,3,$form.width-50,7" at width 300 the fields are 10, 3, 250 and 7, printed as 10 3 260
    // 10.
    auto add = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    std::cout << left << " " << top << " " << add(left, width) << " " << add(top, height) << "\n";
    return 0;
}

}  // namespace

// The minimum and maximum of one operand let ReadSized take operand 0 without a check.
const TKvsCommand EvalCommand{"eval", "EXPR [--width W] [--height H]",
                              "print the integer value of one metric expression (warnings on standard error)", SizeOptions,
                              1, 1, RunEval};
const TKvsCommand RectCommand{"rect", "TEXT [--width W] [--height H]", "print left top right bottom of a metric list",
                              SizeOptions, 1, 1, RunRect};

}  // namespace Kestrova::Kvs
