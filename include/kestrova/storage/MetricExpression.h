// SPDX-License-Identifier: MIT
/// \file
/// The evaluator behind skin metrics: a metric list is up to four comma-separated expressions of
/// numbers and + - * /, evaluated left to right without precedence in double precision, with the
/// form's width and height substituted as variables, and truncated toward zero.
#pragma once

#include <kestrova/core/Config.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace Kestrova {

/// Longest expression (one field of a metric list) evaluated; a longer one raises
/// EExpressionTooLong rather than costing time on every evaluation.
inline constexpr std::size_t MaxExpressionLength = 4096;

/// Every error a metric evaluation raises. The message given replaces the default one, so callers
/// can name the item and the skin.
class KESTROVA_API EMetricError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Raised for a division by zero (0/0 included).
class KESTROVA_API EZeroDivide : public EMetricError {
public:
    EZeroDivide() : EMetricError("Floating point division by zero") {}
    /// The error with message instead of the default one.
    explicit EZeroDivide(const std::string& message) : EMetricError(message) {}
};

/// Raised for a number or a result beyond the range of a double.
class KESTROVA_API EOverflow : public EMetricError {
public:
    EOverflow() : EMetricError("Floating point overflow") {}
    /// The error with message instead of the default one.
    explicit EOverflow(const std::string& message) : EMetricError(message) {}
};

/// Raised for an expression longer than MaxExpressionLength.
class KESTROVA_API EExpressionTooLong : public EMetricError {
public:
    /// The error with message.
    explicit EExpressionTooLong(const std::string& message) : EMetricError(message) {}
};

/// Evaluates one expression after replacing every name by its value; an expression longer than
/// MaxExpressionLength raises EExpressionTooLong. The result is the truncated
/// value's low 32 bits, that is its value modulo 2^32 as a signed number, for any finite result.
KESTROVA_API std::int32_t EvaluateExpression(const std::string& expression, std::span<const std::string> names,
                                std::span<const std::int32_t> values);

/// Field index of a comma-separated list, or empty; nothing is trimmed.
KESTROVA_API std::string SelectField(const std::string& text, std::uint32_t index);
/// Replaces every occurrence of name by value in decimal, resuming one character after the start of
/// each inserted number; linear in the text's length for names that cannot start inside a number.
KESTROVA_API void ReplaceAll(std::string& text, const std::string& name, std::int32_t value);
/// 1-based position of the leftmost occurrence of pattern at or after start, 0 when there is none.
KESTROVA_API std::size_t PosFrom(const std::string& pattern, const std::string& text, std::size_t start);

/// Field index (0 to 3) of a metric list with "$form.width" and "$form.height" set; 0 for any other
/// index.
KESTROVA_API std::int32_t EvaluateMetric(const std::string& metricList, std::uint32_t index, std::int32_t width,
                            std::int32_t height);

}  // namespace Kestrova
