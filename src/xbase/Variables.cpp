/*
 * Slots in a deque hold each variable's name as first written and its value, and a map keyed by
 * the upper-cased name points into them, so every lookup folds letter case first.
 */
#include "xbase/Variables.h"

#include "xbase/Text.h"

namespace xbase {

Value* Variables::find(std::string_view name) {
    auto it = index_.find(upperAscii(name));
    return it == index_.end() ? nullptr : &it->second->value;
}

const Value* Variables::find(std::string_view name) const {
    auto it = index_.find(upperAscii(name));
    return it == index_.end() ? nullptr : &it->second->value;
}

const Value& Variables::get(std::string_view name) const {
    static const Value nil{};
    const Value* v = find(name);
    return v ? *v : nil;
}

Value& Variables::define(std::string_view name) {
    std::string key = upperAscii(name);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second->value;
    // Pushing at the back of a deque leaves earlier slots in place, so the pointers in index_ and
    // references already handed out stay valid.
    slots_.push_back(Slot{std::string(name), Value()});
    index_.emplace(std::move(key), &slots_.back());
    return slots_.back().value;
}

std::vector<std::string> Variables::names() const {
    std::vector<std::string> r;
    r.reserve(slots_.size());
    for (const auto& s : slots_) r.push_back(s.name);
    return r;
}

}  // namespace xbase
