/*
 * Builds the key from the value's type letter followed by its content, so keys of values of
 * different types differ at their first character.
 */
#include "reports/GroupKey.h"

#include <cstdio>

namespace reports {

std::string groupKey(const xbase::Value& v) {
    std::string k(1, v.typeLetter());
    switch (v.type()) {
        case xbase::Type::Char: k += v.str(); break;
        case xbase::Type::Number: {
            char buf[40];
            // With 17 significant digits, any two distinct doubles print differently, so rounding
            // never merges two numbers into one group.
            std::snprintf(buf, sizeof buf, "%.17g", v.num());
            k += buf;
            break;
        }
        case xbase::Type::Date:
        case xbase::Type::Logical: k += std::to_string(v.isDate() ? v.jdn() : (v.logical() ? 1 : 0)); break;
        case xbase::Type::Array: k += std::to_string(v.length()); break;
        case xbase::Type::Nil: break;
    }
    return k;
}

}  // namespace reports
