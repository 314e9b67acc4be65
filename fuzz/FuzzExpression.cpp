// SPDX-License-Identifier: MIT
// Fuzzes the metric evaluator: any text evaluates to a number or raises a metric error (division
// by zero, overflow, too long), and selecting fields never fails.
#include <cstddef>
#include <cstdint>
#include <string>

#include <kestrova/storage/MetricExpression.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::int32_t width = size > 0 ? static_cast<std::int32_t>(data[0]) * 7 - 300 : 400;
    for (std::uint32_t index = 0; index < 5; ++index) {
        try {
            (void)Kestrova::EvaluateMetric(text, index, width, 300);
        } catch (const Kestrova::EMetricError&) {
        }
    }
    std::string replaced = text;
    Kestrova::ReplaceAll(replaced, "$form.width", width);
    (void)Kestrova::SelectField(text, 7);
    return 0;
}
