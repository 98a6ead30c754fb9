#pragma once
// Ticket numbers: two series, in-tickets and out-tickets, each global (record 1 or 2 of
// the counter table consec, CODE > 0) or kept per truck type (QIN/QOUT of the type's
// Cartype record, when the consec record holds 0 or blanks). A number is the counter's
// value before the increment, as 10 digits with leading zeros.
//
// A draw happens under the exclusive open of consec (and, for a per-type series, the lock
// of the type record), which a save keeps until its weighing is written, so two
// workstations never give out the same number and a number is on its record before the
// next one is drawn. Everything that can refuse a draw (the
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
    UsedUp,         // the counter stands at the last number a ticket field holds
};

// The highest counter value a draw still takes: the number after it would not fit the
// ten digits of a ticket (it would be cut to a number handed out long ago).
inline constexpr double kLastTicketDrawn = 9999999998.0;

struct DrawResult {
    DrawStatus status = DrawStatus::Ok;
    std::vector<std::string> numbers;  // one per series asked for, in order
};

// The counter table held alone for as long as this object lives. A save keeps it from
// before its checks until its record is written, so that between a check that another
// station could change (a truck not yet in process) and the record that relies on it,
// no other station can draw a number and save.
class TicketCounters {
public:
    explicit TicketCounters(core::Context& cx) : cx_(cx) {}
    ~TicketCounters() { close(); }
    TicketCounters(const TicketCounters&) = delete;
    TicketCounters& operator=(const TicketCounters&) = delete;

    // Opens consec alone, retrying for up to 10 seconds; false when another station kept
    // it. The selected work area is kept.
    bool open();
    // Finds (`assign` false: the preview, nothing changes) or takes (`assign` true) the
    // next number of each series (1 in-ticket, 2 out-ticket) for the truck type
    // `typeCode`. The table Cartype must be open under that alias with its index on code;
    // the selected work area is kept. A preview of a per-type series without a type record
    // gives kNoTicket. Needs open().
    DrawResult draw(const std::vector<int>& series, const std::string& typeCode, bool assign);
    // Closes the counter table: other stations may draw again.
    void close();

private:
    core::Context& cx_;
    int area_ = 0;
};

// The same as a draw with the counter table held just for it.
DrawResult drawTickets(core::Context& cx, const std::vector<int>& series, const std::string& typeCode, bool assign);

}  // namespace weighing
