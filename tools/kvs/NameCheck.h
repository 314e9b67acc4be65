// SPDX-License-Identifier: MIT
// The checks of kvs verify that look at names: entries whose names the library never reads, and
// metric expressions that use a $ name other than $form.width and $form.height. Each finding names
// the file and the item and suggests the nearest known name when one is close.
#pragma once

#include <string>
#include <vector>

namespace Kestrova {
class TKestrovaFS;
}

namespace Kestrova::Kvs {

// The known name nearest to name (at most a third of its length in single-character edits away),
// or empty.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);

// One sentence for each distinct $ name in text other than $form.width and $form.height, saying the
// evaluator skips it and suggesting the nearest known name.
std::vector<std::string> UnknownMetricNames(const std::string& text);

// One sentence for each trap of the evaluator an expression or metric list falls into, where it
// gives something other than what its author most likely meant: an operator order that ordinary
// precedence would evaluate differently, parentheses (skipped), a blank inside a $ name, a number
// with an exponent, two operators in a row (the second replaces the first), an empty field.
std::vector<std::string> ExpressionTraps(const std::string& text);

// One line per finding, each starting with "file: ".
std::vector<std::string> CheckNames(const std::string& file, const TKestrovaFS& fs);

}  // namespace Kestrova::Kvs
