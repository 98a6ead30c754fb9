#pragma once
// Ticket numbers: two series, in-tickets and out-tickets, each global (record 1 or 2 of
// the counter table consec, CODE > 0) or kept per truck type (QIN/QOUT of the type's
// Cartype record, when the consec record holds 0 or blanks). A number is the counter's
// value before the increment, as 10 digits with leading zeros.
//
// A draw happens under the exclusive open of consec (global series) or the lock of the
// type record (per-type series), immediately before the weighing is written, so two
// workstations never give out the same number. Everything that can refuse a draw (the
// counter table busy for 10 seconds, a per-type series without a type record) is found
// out before any counter moves, so a refused save leaves every counter as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Context.h"

namespace weighing {

// The placeholder shown before a number has been drawn.
inline constexpr const char* kNoTicket = "0000000000";

// A number as a ticket: 10 digits with leading zeros.
std::string ticketText(double number);

enum class DrawStatus {
    Ok,
    CounterBusy,    // consec could not be opened alone within 10 seconds
    NoTypeCounter,  // a per-type series and the type code is empty or not in Cartype
};

struct DrawResult {
    DrawStatus status = DrawStatus::Ok;
    std::vector<std::string> numbers;  // one per series asked for, in order
};

// Finds (`assign` false: the preview, nothing changes) or takes (`assign` true) the next
// number of each series (1 in-ticket, 2 out-ticket) for the truck type `typeCode`. The
// table Cartype must be open under that alias with its index on code; the selected work
// area is kept. A preview of a per-type series without a type record gives kNoTicket.
DrawResult drawTickets(core::Context& cx, const std::vector<int>& series, const std::string& typeCode, bool assign);

}  // namespace weighing
