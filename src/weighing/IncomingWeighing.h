#pragma once
// A weighing that comes from outside the station (a record line of the site link, a
// record of a weighing backup) is checked as a weighing before anything of it is stored:
// a state the system knows ("1" in process, "2" completed), dates that are dates (a
// weigh-in date always, a weigh-out date on a completed weighing), numbers that are
// numbers, texts without control bytes, and no second record in process for a truck
// that is in process here already. A weighing that fails is refused whole; the caller
// counts it and goes on with the next.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {
class Table;
}

namespace weighing {

// How the dates of an incoming weighing are written: as a record line carries them
// ("dd/mm/yyyy", blanks around the slashes for none) or as a table stores them
// ("yyyymmdd", eight blanks for none).
enum class DateForm { Line, Stored };

// One field of an incoming weighing as it came: its name in WDATA, the type it came as
// ('C', 'N' or 'D') and its text as it stands.
struct IncomingField {
    std::string_view name;
    char type = 'C';
    std::string_view text;
};

// Why the fields are no weighing of this system, as the operator is told
// ("TRUCK HOLDS A CONTROL BYTE", "DAYIN 31/02/2024 IS NO DATE"); nullopt when they are
// one. Fields WDATA does not have are not looked at; a field WDATA has must come as
// the type WDATA gives it. On a record line a number column of asterisks (a value its
// sender could not fit) is a number.
std::optional<std::string> weighingFault(const std::vector<IncomingField>& fields, DateForm dates);

// Whether `truck` has a record in process (marked deleted or not) in the open WDATA
// `wdata` other than record `self` (0: none is being replaced). The table's order and
// position are as they were afterwards. WDATA must have its status index open.
bool inProcessElsewhere(store::Table& wdata, std::string_view truck, std::uint32_t self);

// Both checks for an incoming weighing that would replace record `self` of `wdata` (0:
// it would be appended): the fault of its fields, or "TRUCK ... IS IN PROCESS HERE"
// when it is in process and its truck is in process here in another record.
std::optional<std::string> incomingRefusal(const std::vector<IncomingField>& fields, DateForm dates,
                                           store::Table& wdata, std::uint32_t self);

// What the operator is told of the refused weighings: "WEIGHINGS REFUSED: 3".
std::string weighingsRefused(int count);

}  // namespace weighing
