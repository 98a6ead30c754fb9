#pragma once
// What a station saw of a weighing when it took the truck up for its weigh-out or began
// to edit it: the record, its state (STAT and the deletion mark) and the stored form of
// every entry field. The save compares it, under the record's lock, with the record as it
// is then: a field this station changed is written, a field it left alone keeps whatever
// another station stored meanwhile, and a field both stations changed is refused rather
// than overwritten.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/Table.h"
#include "weighing/EntryForm.h"
#include "weighing/ScreenValues.h"

namespace weighing {

// The stored form of a value in the WDATA field of `f`: the bytes a write would leave.
std::string storedForm(store::Table& w, Field f, const xbase::Value& v);

class LoadedRecord {
public:
    // Remembers the current record of `w`.
    void take(store::Table& w);
    std::uint32_t recno() const { return recno_; }
    const std::string& stat() const { return stat_; }
    bool deleted() const { return deleted_; }

    // Of `fields`, those whose screen value differs from what was loaded, in their order.
    std::vector<Field> changedOnScreen(store::Table& w, const EntryForm& form, const std::vector<Field>& fields) const;
    // Of `changed`, the first that the current record of `w` holds differently from both
    // what was loaded and what the screen holds: another station changed it too.
    std::optional<Field> conflict(store::Table& w, const EntryForm& form, const std::vector<Field>& changed) const;

private:
    std::uint32_t recno_ = 0;
    std::string stat_;
    bool deleted_ = false;
    std::array<std::string, kFieldCount> stored_;
};

}  // namespace weighing
