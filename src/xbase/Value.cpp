#include "xbase/Value.h"

#include <cmath>

namespace xbase {

Value Value::integer(std::int64_t n) {
    // Width 10, or 20 when the value does not fit the usual ten columns.
    int w = (n > 9999999999LL || n < -999999999LL) ? 20 : 10;
    return integer(n, w);
}

Value Value::number(double d, int decimals) {
    // Infinity and NaN take the wide field: they show as asterisks either way.
    int w = (d > 9999999999.0 || d < -999999999.0 || !std::isfinite(d)) ? 20 : 10;
    return number(d, w, decimals);
}

char Value::typeLetter() const {
    switch (type_) {
        case Type::Char: return 'C';
        case Type::Number: return 'N';
        case Type::Date: return 'D';
        case Type::Logical: return 'L';
        case Type::Array: return 'A';
        case Type::Nil: break;
    }
    return 'U';
}

}  // namespace xbase
