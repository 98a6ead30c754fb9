#include <cmath>

#include "xbase/Numbers.h"

namespace xbase {

// The runtime multiplies by this factor before truncating, so that a value stored just
// below a decimal boundary (2.675 as 2.67499999..) lands on the side a person expects.
static constexpr double kPrecisionFactor = 1.0000000000000002;

static double pow10(int n) {
    static const double table[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n >= 0 && n <= 22) return table[n];
    return std::pow(10.0, n);
}

double roundHalfAway(double x, int n) {
    if (x == 0.0 || !std::isfinite(x)) return x;
    double scaled = x * pow10(n + 1);
    // From 2^52 up a double holds no fraction: nothing to round at this scale.
    if (n >= 0 && !(std::fabs(scaled) < 4.5e16)) return x;
    scaled = x < 0 ? scaled - 5.0 : scaled + 5.0;
    scaled /= 10.0;
    scaled = std::trunc(scaled * kPrecisionFactor);
    return n >= 0 ? scaled / pow10(n) : scaled * pow10(-n);
}

double truncCorrected(double x) {
    if (!std::isfinite(x)) return x;
    return std::trunc(x * kPrecisionFactor);
}

}  // namespace xbase
