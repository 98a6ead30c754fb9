#pragma once
// The rule that calls a weight stable, shared by the reading dialog and the live weight:
// the same weight came `stable` times in a row.
#include <cstdint>

namespace scale {

// Counts one more weight: a repeat of `previous` adds one (up to `stable`), another weight
// becomes the new `previous` and starts the count again.
inline void countRepeats(std::int64_t weight, std::int64_t& previous, int& repeats, int stable) {
    if (weight == previous) {
        if (repeats < stable) ++repeats;
    } else {
        previous = weight;
        repeats = 0;
    }
}

}  // namespace scale
