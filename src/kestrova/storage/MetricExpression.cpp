// SPDX-License-Identifier: MIT
#include <kestrova/storage/MetricExpression.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Kestrova {

namespace {

// Parses a number term: digits, optionally a point and digits, optionally e and at least one digit;
// either digit run before or after the point may be missing. False when the token is not a term.
bool ParseTerm(const std::string& token, double& value) {
    std::size_t i = 0;
    const std::size_t n = token.size();
    std::string digits;  // significant digits, point removed
    std::int64_t pointShift = 0;
    while (i < n && token[i] >= '0' && token[i] <= '9') digits.push_back(token[i++]);
    if (i < n && token[i] == '.') {
        ++i;
        while (i < n && token[i] >= '0' && token[i] <= '9') {
            digits.push_back(token[i++]);
            --pointShift;
        }
    }
    std::int64_t exponent = 0;
    if (i < n && token[i] == 'e') {
        ++i;
        if (i == n) return false;
        while (i < n && token[i] >= '0' && token[i] <= '9') {
            // Saturate: anything this large already decides overflow or zero.
            if (exponent < 1000000000) exponent = exponent * 10 + (token[i] - '0');
            ++i;
        }
    }
    if (i != n) return false;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        value = 0.0;
        return true;
    }
    // Round correctly through strtod on a plain normalised form, independent of the locale's point.
    const std::string mantissa = digits.substr(first);
    const std::int64_t decimalExponent = exponent + pointShift;
    // The value lies in [10^(len-1+exp), 10^(len+exp)); decide the extremes before converting.
    const std::int64_t magnitude = static_cast<std::int64_t>(mantissa.size()) - 1 + decimalExponent;
    if (magnitude > 400) throw EOverflow();
    if (magnitude < -400) {
        value = 0.0;
        return true;
    }
    const std::string normal = mantissa + "e" + std::to_string(decimalExponent);
    value = std::strtod(normal.c_str(), nullptr);
    if (std::isinf(value)) throw EOverflow();
    return true;
}

}  // namespace

std::size_t PosFrom(const std::string& pattern, const std::string& text, std::size_t start) {
    if (pattern.empty() || start == 0 || start > text.size()) return 0;
    const std::size_t at = text.find(pattern, start - 1);
    return at == std::string::npos ? 0 : at + 1;
}

void ReplaceAll(std::string& text, const std::string& name, std::int32_t value) {
    const std::string number = std::to_string(value);
    if (name.empty()) return;
    // A name that could begin inside an inserted number (with a digit or a minus sign) may match
    // across it: that rare case keeps the search exactly as written, one replacement at a time.
    if ((name[0] >= '0' && name[0] <= '9') || name[0] == '-') {
        std::size_t pos = PosFrom(name, text, 1);
        while (pos != 0) {
            text.replace(pos - 1, name.size(), number);
            pos = PosFrom(name, text, pos + 1);
        }
        return;
    }
    // Otherwise no match starts inside a number, and one pass builds the result.
    std::size_t at = text.find(name);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        out += number;
        from = at + name.size();
        at = text.find(name, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

std::string SelectField(const std::string& text, std::uint32_t index) {
    std::uint64_t commas = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        if (commas == index) return text.substr(start, i - start);
        ++commas;
        start = i + 1;
    }
    return commas == index ? text.substr(start) : std::string();
}

std::int32_t EvaluateExpression(const std::string& expression, std::span<const std::string> names,
                                std::span<const std::int32_t> values) {
    if (expression.empty()) return 0;
    if (expression.size() > MaxExpressionLength) {
        throw EExpressionTooLong("metric expression of " + std::to_string(expression.size()) +
                                 " characters is longer than the " + std::to_string(MaxExpressionLength) + " allowed");
    }
    // Most metrics are a plain number of at most nine digits: its value is the result as it
    // stands, with no names to replace and nothing to round or wrap.
    if (expression.size() <= 9 &&
        std::all_of(expression.begin(), expression.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int32_t value = 0;
        for (char c : expression) value = value * 10 + (c - '0');
        return value;
    }
    std::string text = expression;
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::size_t count = names.size() < values.size() ? names.size() : values.size();
    for (std::size_t i = 0; i < count; ++i) ReplaceAll(text, names[i], values[i]);

    std::vector<std::string> tokens;
    std::string term;
    for (char c : text) {
        if (c == ' ') continue;
        if (c == '+' || c == '-' || c == '*' || c == '/') {
            if (!term.empty()) tokens.push_back(std::move(term));
            term.clear();
            tokens.emplace_back(1, c);
        } else {
            term.push_back(c);
        }
    }
    if (!term.empty()) tokens.push_back(std::move(term));

    double acc = 0.0;
    char op = '+';
    for (const std::string& token : tokens) {
        if (token.size() == 1 && (token[0] == '+' || token[0] == '-' || token[0] == '*' || token[0] == '/')) {
            op = token[0];
            continue;
        }
        double number = 0.0;
        if (!ParseTerm(token, number)) continue;
        switch (op) {
            case '+': acc += number; break;
            case '-': acc -= number; break;
            case '*': acc *= number; break;
            default:
                if (number == 0.0) throw EZeroDivide();
                acc /= number;
                break;
        }
        if (std::isinf(acc)) throw EOverflow();
    }
    // Truncate toward zero and keep the low 32 bits of the integer; fmod is exact, so this equals
    // the 64-bit truncation's low word inside that range and extends the same rule beyond it.
    double wrapped = std::fmod(std::trunc(acc), 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

std::int32_t EvaluateMetric(const std::string& metricList, std::uint32_t index, std::int32_t width,
                            std::int32_t height) {
    if (index >= 4) return 0;
    const std::string names[2] = {"$form.width", "$form.height"};
    const std::int32_t values[2] = {width, height};
    return EvaluateExpression(SelectField(metricList, index), names, values);
}

}  // namespace Kestrova
