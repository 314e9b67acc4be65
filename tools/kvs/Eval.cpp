// kvs eval EXPR and kvs rect TEXT: evaluate one expression or a metric list at a given form size.
#include <charconv>
#include <iostream>
#include <string>

#include <kestrova/storage/MetricExpression.h>
#include "tools/kvs/Commands.h"

namespace Kestrova::Kvs {

namespace {

struct TSizedText {
    std::string Text;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

TSizedText ParseSized(TArgs args, const char* command) {
    TSizedText out;
    bool haveText = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--width" || a == "--height") {
            if (i + 1 >= args.size()) throw EUsageError(a + " needs a value");
            const std::string& v = args[++i];
            std::int32_t n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size()) throw EUsageError(a + " '" + v + "' is not a whole number");
            (a == "--width" ? out.Width : out.Height) = n;
        } else if (!haveText) {
            out.Text = a;
            haveText = true;
        } else {
            throw EUsageError(std::string(command) + " takes one argument besides --width and --height");
        }
    }
    if (!haveText) throw EUsageError(std::string(command) + " needs its text");
    return out;
}

}  // namespace

int RunEval(TArgs args) {
    const TSizedText in = ParseSized(args, "eval");
    const std::string names[2] = {"$form.width", "$form.height"};
    const std::int32_t values[2] = {in.Width, in.Height};
    std::cout << EvaluateExpression(in.Text, names, values) << "\n";
    return 0;
}

int RunRect(TArgs args) {
    const TSizedText in = ParseSized(args, "rect");
    const std::int32_t left = EvaluateMetric(in.Text, 0, in.Width, in.Height);
    const std::int32_t top = EvaluateMetric(in.Text, 1, in.Width, in.Height);
    const std::int32_t width = EvaluateMetric(in.Text, 2, in.Width, in.Height);
    const std::int32_t height = EvaluateMetric(in.Text, 3, in.Width, in.Height);
    auto add = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    std::cout << left << " " << top << " " << add(left, width) << " " << add(top, height) << "\n";
    return 0;
}

}  // namespace Kestrova::Kvs
