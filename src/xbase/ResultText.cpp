/*
 * Renders a Value as the text of a one-line result, with the type letter and a tab in front of it
 * for resultLine.
 */
#include "xbase/ResultText.h"

#include "xbase/Dates.h"
#include "xbase/Numbers.h"

namespace xbase {

std::string resultText(const Value& v) {
    switch (v.type()) {
        case Type::Char: return v.str();
        case Type::Number: {
            std::string s = formatNumberDefault(v);
            std::size_t i = s.find_first_not_of(' ');
            // Leading blanks of the STR-style form are dropped; an all-blank form gives an empty
            // text.
            return i == std::string::npos ? std::string() : s.substr(i);
        }
        case Type::Date: return v.isEmptyDate() ? std::string("EMPTY") : dtos(v.jdn());
        case Type::Logical: return v.logical() ? ".T." : ".F.";
        case Type::Array: return "{ARRAY " + std::to_string(v.length()) + "}";
        case Type::Nil: break;
    }
    return "NIL";
}

std::string resultLine(const Value& v) {
    std::string line(1, v.typeLetter());
    line += '\t';
    // Only texts get quotes, and the bytes between them are copied unchanged.
    if (v.isText()) {
        line += '"';
        line += v.str();
        line += '"';
    } else {
        line += resultText(v);
    }
    return line;
}

}  // namespace xbase
