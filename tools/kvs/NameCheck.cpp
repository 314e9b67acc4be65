// SPDX-License-Identifier: MIT
#include "tools/kvs/NameCheck.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <kestrova/storage/ItemCatalogue.h>
#include <kestrova/storage/KestrovaFS.h>

namespace Kestrova::Kvs {

namespace {

// Finds names in a container or expression that the evaluator or the library would pass over, and
// words each finding as a line of text. CheckNames makes two passes over the entries: the first
// compares entry names with the catalogue, the second cuts the $ names out of each text with
// DollarNames and compares them with this list. UnknownMetricNames does the second job for a
// single text, and ExpressionTraps scans a text field by field for notations that give an
// unexpected result. Suggestions come from NearestName, which bounds the edit distance by the
// length of the name. The functions keep no state between calls; names are lower-cased before they
// are compared with this list, so its entries must be in lower case.
const std::vector<std::string> MetricNames = {"$form.width", "$form.height"};

// Levenshtein distance with a single row of the table: after round i, row[j] is the number of
// edits between the first i bytes of a and the first j bytes of b. From "ab" to "b" the row goes 0
// 1, then 1 1, then 2 1, and the result is 1. The time grows with the product of both lengths, so
// NearestName filters by length first.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The row is overwritten in place, so the value up and to the left has to be kept aside
        // before row[j - 1] replaces it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters pass
// through unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A name as a finding shows it: a long one (a hostile skin can hold names of 64K units, and
// metric texts of megabytes) is cut, with its length.
std::string Shown(const std::string& name) {
    // The limit counts bytes: a name of 70 bytes appears as its first 64 followed by "... (70
    // bytes)".
    constexpr std::size_t Longest = 64;
    if (name.size() <= Longest) return name;
    return name.substr(0, Longest) + "... (" + std::to_string(name.size()) + " bytes)";
}

// Unknown $ names reported per item at most; the rest are counted.
constexpr std::size_t MaxNamesPerItem = 16;

// Returns an empty string when nothing is near enough, so callers can append the result without a
// test.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& known) {
    const std::string nearest = NearestName(name, known);
    return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

// The $ names of a metric text as the evaluator sees them: lower-cased, a $ and the letters, digits,
// dots and underscores after it. The evaluator replaces the known names and skips every other term.
std::vector<std::string> DollarNames(const std::string& text) {
    const std::string lower = Lower(text);
    std::vector<std::string> names;
    // The search resumes one past the $, not past the name, so "$$form.width" gives "$" and
    // "$form.width". Duplicates are kept; the callers filter them with a set.
    for (std::size_t at = lower.find('$'); at != std::string::npos; at = lower.find('$', at + 1)) {
        std::size_t end = at + 1;
        // The cast to unsigned char is needed because isalnum is undefined for the negative values
        // a plain char can hold.
        while (end < lower.size() &&
               (std::isalnum(static_cast<unsigned char>(lower[end])) != 0 || lower[end] == '.' || lower[end] == '_'))
            ++end;
        names.push_back(lower.substr(at, end - at));
    }
    return names;
}

// Expects a name already lower-cased, as DollarNames returns it; the comparison itself is exact.
bool KnownMetricName(const std::string& name) {
    return std::find(MetricNames.begin(), MetricNames.end(), name) != MetricNames.end();
}

}  // namespace

std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
    std::string best;
    // A candidate must be strictly nearer than this. "$form.widht" has 11 bytes, so the start is
    // 11 / 3 + 1 = 4 and up to 3 edits pass; "$form.width" is 2 edits away and is suggested. A
    // name of one or two bytes starts at 1 and matches only when letter case is the sole
    // difference.
    std::size_t bestDistance = name.size() / 3 + 1;
    for (const std::string& candidate : known) {
        // The distance is at least the difference in length: names far longer or shorter than every
        // candidate cost nothing, however long they are.
        const std::size_t gap = name.size() > candidate.size() ? name.size() - candidate.size() : candidate.size() - name.size();
        if (gap >= bestDistance) continue;
        const std::size_t d = EditDistance(Lower(name), Lower(candidate));
        // Each hit tightens the bound, which also makes the length test above reject more; on a
        // tie the earlier candidate stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

std::vector<std::string> UnknownMetricNames(const std::string& text) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& name : DollarNames(text)) {
        // Known names are passed over before the insertion, so they do not use up the limit. The
        // 17th distinct unknown name ends the loop.
        if (KnownMetricName(name) || !seen.insert(name).second) continue;
        if (seen.size() > MaxNamesPerItem) break;
        out.push_back("\"" + Shown(name) + "\" is not a metric name and is skipped as if it were not there" +
                      DidYouMean(name, MetricNames) + "; the names are $form.width and $form.height");
    }
    return out;
}

std::vector<std::string> ExpressionTraps(const std::string& text) {
    std::vector<std::string> out;
    const auto isOperator = [](char c) { return c == '+' || c == '-' || c == '*' || c == '/'; };
    std::size_t fieldStart = 0;
    // The condition is <= so that an empty last field, as after the comma in "1,2,", still gets
    // its round with fieldStart equal to the size.
    for (std::size_t field = 0; fieldStart <= text.size(); ++field) {
        std::size_t fieldEnd = text.find(',', fieldStart);
        if (fieldEnd == std::string::npos) fieldEnd = text.size();
        const std::string f = text.substr(fieldStart, fieldEnd - fieldStart);
        // Fields are numbered from 0, and the number is shown only when the text holds a comma: in
        // "10,,30" the empty one is "field 1".
        const std::string where = text.find(',') == std::string::npos ? std::string() : "field " + std::to_string(field) + ": ";
        const bool blank = f.find_first_not_of(" \t") == std::string::npos;
        // A blank last field, or a blank text without commas, is not reported.
        if (blank && text.find(',') != std::string::npos && fieldEnd != text.size()) {
            out.push_back(where + "the field is empty and reads as 0");
        }
        // The operators in order, ignoring a sign at the very start.
        char additive = 0;
        char previous = 0;        // the last operator, while no operand followed it
        bool sawOperand = false;
        bool orderTrap = false;
        bool doubleTrap = false;
        for (std::size_t k = 0; k < f.size(); ++k) {
            const char c = f[k];
            if (c == ' ' || c == '\t') continue;
            if (isOperator(c)) {
                // The test for an earlier operand leaves leading signs alone: "--3" gives no
                // finding, while "2+-3" reports '+-'. The flag keeps it to one finding per field.
                if (previous != 0 && sawOperand && !doubleTrap) {
                    out.push_back(where + "'" + std::string(1, previous) + std::string(1, c) + "': the second operator replaces the first, so '" +
                                  std::string(1, c) + "' alone applies");
                    doubleTrap = true;
                }
                // In "2+3*4" the '+' is remembered when '*' arrives, and the evaluator gives
                // (2+3)*4 = 20 instead of 14. "2*3+4" passes, since both orders agree.
                if ((c == '*' || c == '/') && additive != 0 && !orderTrap) {
                    out.push_back(where + "'" + Shown(f) + "' is evaluated strictly left to right: the '" + std::string(1, c) +
                                  "' applies to everything before it, not only to the number before it as ordinary precedence "
                                  "would (write the multiplication first, or work the value out)");
                    orderTrap = true;
                }
                // A sign before the first operand is not counted, so "-5*2" raises no finding: its
                // value is the same either way.
                if ((c == '+' || c == '-') && sawOperand) additive = c;
                previous = c;
                continue;
            }
            sawOperand = true;
            previous = 0;
            if (c == '(' || c == ')') {
                // True only at the first parenthesis of the field, which limits this finding to
                // one however many follow.
                if (f.find_first_of("()") == k) {
                    out.push_back(where + "there are no parentheses: '" + Shown(f) + "' skips what '(' and ')' touch");
                }
            } else if (c >= '0' && c <= '9' && k + 1 < f.size() && (f[k + 1] == 'e' || f[k + 1] == 'E')) {
                out.push_back(where + "'" + Shown(f) + "': a number with an exponent is not read as one ('e' ends the number)");
            } else if (c == '$') {
                std::size_t end = k + 1;
                while (end < f.size() && (std::isalnum(static_cast<unsigned char>(f[end])) != 0 || f[end] == '.' || f[end] == '_')) ++end;
                // Catches "$form. width": the name stops after the dot and a blank follows.
                if (end < f.size() && f[end - 1] == '.' && (f[end] == ' ' || f[end] == '\t')) {
                    out.push_back(where + "a blank inside the name '" + Shown(f.substr(k, end - k + 1)) + "...' stops it from matching");
                }
                // Continues after the name, so that a digit and an 'e' inside it are not taken for
                // an exponent. The loop's own increment steps on to end.
                k = end - 1;
            }
        }
        fieldStart = fieldEnd + 1;
        if (fieldEnd == text.size()) break;
    }
    return out;
}

// The file argument is used only as the prefix of each finding; the entries come from fs. Findings
// on entry names come first, then those on metric texts in entry order.
std::vector<std::string> CheckNames(const std::string& file, const TKestrovaFS& fs) {
    std::vector<std::string> catalogue;
    for (const TCatalogueEntry& entry : SkinCatalogue) catalogue.emplace_back(entry.Name);
    for (const TDensityPicture& density : SourceImageDensities) catalogue.emplace_back(density.Name);
    // The set answers the lookups, while the vector keeps the catalogue order in which NearestName
    // settles ties.
    const std::set<std::string> known(catalogue.begin(), catalogue.end());

    // Unknown item names, each reported once with the number of entries that carry it.
    std::vector<std::string> unknown;
    std::map<std::string, int> entries;
    std::vector<std::string> findings;
    for (int i = 0; i < fs.Count(); ++i) {
        const TKestrovaFSItem item = fs.GetItem(i);
        // The count is raised only for unknown names, and only the first sighting adds to the
        // list, so findings follow the order of first appearance. Three entries with one unknown
        // name give one line ending in "(3 entries)".
        if (known.count(item.Name) == 0 && entries[item.Name]++ == 0) unknown.push_back(item.Name);
    }
    for (const std::string& name : unknown) {
        const int count = entries[name];
        findings.push_back(file + ": item " + Shown(name) + " is not a name the library reads" +
                           DidYouMean(name, catalogue) + (count > 1 ? " (" + std::to_string(count) + " entries)" : ""));
    }
    for (int i = 0; i < fs.Count(); ++i) {
        const TKestrovaFSItem item = fs.GetItem(i);
        if (item.DataType != kfString || item.String() == nullptr) continue;
        std::set<std::string> seen;
        std::size_t more = 0;
        for (const std::string& name : DollarNames(*item.String())) {
            if (KnownMetricName(name) || !seen.insert(name).second) continue;
            // Unlike in UnknownMetricNames the loop goes on past the limit to count: 20 distinct
            // unknown names give 16 findings and a line saying 4 more.
            if (seen.size() > MaxNamesPerItem) {
                ++more;
                continue;
            }
            // A $ that does not start a known name is skipped by the evaluator as if it were not written.
            findings.push_back(file + ": item " + Shown(item.Name) + ": \"" + Shown(name) +
                               "\" is not a metric name and is skipped as if it were not there" +
                               DidYouMean(name, MetricNames) + "; the names are $form.width and $form.height");
        }
        if (more > 0) {
            findings.push_back(file + ": item " + Shown(item.Name) + ": " + std::to_string(more) +
                               " more names that are not metric names");
        }
    }
    return findings;
}

}  // namespace Kestrova::Kvs
