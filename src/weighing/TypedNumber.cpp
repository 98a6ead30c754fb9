#include "weighing/TypedNumber.h"

#include <string>

#include "ui/PictureRules.h"
#include "xbase/Text.h"

namespace weighing {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text without its thousands separators, or nothing when a separator stands where
// the picture would not draw one (every group after the first holds three digits, and
// none follows the point).
std::optional<std::string> withoutSeparators(std::string_view s) {
    if (s.find(',') == std::string_view::npos) return std::string(s);
    const std::size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(start, point == std::string_view::npos ? s.npos : point - start);
    if (point != std::string_view::npos && s.find(',', point) != std::string_view::npos) return std::nullopt;
    std::string digits;
    std::size_t group = 0;
    bool first = true;
    for (char c : whole) {
        if (c == ',') {
            if ((first && (group == 0 || group > 3)) || (!first && group != 3)) return std::nullopt;
            first = false;
            group = 0;
        } else {
            digits += c;
            ++group;
        }
    }
    if (!first && group != 3) return std::nullopt;
    return std::string(s.substr(0, start)) + digits +
           std::string(point == std::string_view::npos ? "" : s.substr(point));
}

}  // namespace

std::optional<xbase::Value> typedNumber(std::string_view typed, std::string_view picture,
                                        const store::FieldDef& field) {
    const ui::PictureRules rules(picture, 'N', field.len, field.dec);
    std::optional<std::string> plain = withoutSeparators(xbase::trimBlanks(typed));
    if (!plain) return std::nullopt;
    std::optional<std::string> accepted = rules.accept(*plain);
    if (!accepted) return std::nullopt;
    // The picture lets a number stand half-typed while it is typed ("-", "."): a text
    // left so is not one, unless it is empty.
    bool digit = false;
    for (char c : *accepted) digit = digit || isDigit(c);
    if (!digit && !accepted->empty()) return std::nullopt;
    return rules.value(*accepted);
}

}  // namespace weighing
