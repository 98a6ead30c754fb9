#pragma once
// How a weight is shown: with the picture "999,999", trimmed, followed by " Kg."
// ("12,340 Kg.", "-450 Kg."); a weight the picture cannot hold shows stars.
#include <cstdint>
#include <string>

namespace scale {

std::string weightText(std::int64_t weight);

}  // namespace scale
