/*
 * Keeps functions under upper-cased names, each held on the heap behind a map entry, so lookups
 * ignore letter case and names() lists them sorted.
 */
#include "xbase/Functions.h"

#include <algorithm>

#include "xbase/Text.h"

namespace xbase {

void FunctionRegistry::add(std::string_view name, Function fn) {
    std::string key = upperAscii(name);
    auto it = map_.find(key);
    // Replacing through the existing pointer keeps every Function* that find returned earlier
    // valid, now pointing at the new function.
    if (it != map_.end())
        *it->second = std::move(fn);
    else
        map_.emplace(std::move(key), std::make_unique<Function>(std::move(fn)));
}

const Function* FunctionRegistry::find(std::string_view name) const {
    auto it = map_.find(upperAscii(name));
    return it == map_.end() ? nullptr : it->second.get();
}

std::vector<std::string> FunctionRegistry::names() const {
    std::vector<std::string> r;
    r.reserve(map_.size());
    for (const auto& [k, v] : map_) r.push_back(k);
    std::sort(r.begin(), r.end());
    return r;
}

}  // namespace xbase
