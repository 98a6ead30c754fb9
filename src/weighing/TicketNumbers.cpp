/*
 * Hands out in- and out-ticket numbers. TicketCounters opens the consec table alone in a work area
 * it remembers. draw then reads each series' counter, either global from consec or per type from
 * the Cartype record. It refuses the whole draw before anything changes, and only then writes the
 * incremented counters. Closing happens on close() or on destruction, and drawTickets wraps one
 * open, one draw and the close.
 */
#include "weighing/TicketNumbers.h"

#include <cmath>
#include <cstdio>

#include "store/TableHelpers.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace weighing {

using xbase::Value;

// Negative numbers become 0 and fractions are dropped. 12345 gives "0000012345"; an 11-digit
// 12345678901 keeps its last ten digits, "2345678901".
std::string ticketText(double number) {
    if (number < 0) number = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%010.0f", std::floor(number));
    std::string s(buf);
    return s.size() > 10 ? s.substr(s.size() - 10) : s;
}

namespace {

// Counter record n belongs to series n. A missing record, or a CODE that is blank or 0, reads as
// 0, which draw takes to mean the series is kept per type.
double counterValue(store::Table& t, int series) {
    t.goTo(static_cast<std::uint32_t>(series));
    if (t.eof()) return 0;
    Value v = t.get("CODE");
    return v.isText() ? xbase::textToNumber(v.str()) : v.num();
}

// Unpadded, unlike ticketText: the counter's CODE is stored as plain digits, for example "42".
std::string digits(double n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::floor(n));
    return buf;
}

}  // namespace

void TicketCounters::close() {
    // area_ is cleared before the close, so a close that throws is not tried again by the
    // destructor.
    if (area_ == 0) return;
    const int area = area_;
    area_ = 0;
    try {
        cx_.areas().close(area);
    } catch (...) {
        // closing the counter table after its commits cannot lose a number
    }
}

bool TicketCounters::open() {
    if (area_ != 0) return true;
    // The guard restores the caller's work area. The area select(0) leaves selected is where
    // consec opens, and its number is kept only if NET_USE succeeds.
    store::SelectionGuard keep(cx_.areas());
    store::HelperContext h = cx_.helpers();
    cx_.areas().select(0);
    int area = cx_.areas().selected();
    if (!store::NET_USE(h, cx_.text("CDRV1") + "consec", true, 10, "CONSEC")) return false;
    area_ = area;
    return true;
}

DrawResult TicketCounters::draw(const std::vector<int>& series, const std::string& typeCode, bool assign) {
    store::SelectionGuard keep(cx_.areas());
    DrawResult r;
    store::Table& counters = *cx_.areas().table(area_);

    // Which series are global, and the type record for the others.
    std::vector<bool> global;
    bool needType = false;
    for (int s : series) {
        // A series is global when its consec counter is above 0; otherwise it needs the type
        // record.
        bool g = counterValue(counters, s) > 0;
        global.push_back(g);
        needType = needType || !g;
    }
    store::Table* types = nullptr;
    if (needType) {
        types = cx_.areas().tableOf("Cartype");
        bool found = false;
        if (types && !xbase::trimBlanks(typeCode).empty()) {
            // Uses the first index when the table has one; the type code is looked up through it.
            types->setOrder(types->orderCount() > 0 ? 1 : 0);
            found = types->seek(Value::text(typeCode)) && !types->eof();
        }
        // On a save, a missing type refuses the draw before any counter moves. In a preview, types
        // is cleared so the per-type series show kNoTicket.
        if (!found) {
            if (assign) {
                r.status = DrawStatus::NoTypeCounter;
                return r;
            }
            types = nullptr;
        }
    }
    if (types && assign) {
        cx_.areas().select("Cartype");
        store::HelperContext h = cx_.helpers();
        // Locks the type record only when counters will change; a preview reads it unlocked.
        store::REC_LOCK(h, 0);  // waits without limit; the holder keeps it for one write
    }

    // Nothing is drawn when one of the series has no number left.
    for (std::size_t i = 0; assign && i < series.size(); ++i) {
        const double n = global[i] ? counterValue(counters, series[i])
                         : types   ? types->get(series[i] == 1 ? "QIN" : "QOUT").num()
                                   : 0;
        // A counter at 9999999998 is still drawn, but 9999999999 refuses the draw. This is checked
        // for every series first, so a refusal leaves all counters unchanged.
        if (n > kLastTicketDrawn) {
            if (types) types->unlock();
            r.status = DrawStatus::UsedUp;
            return r;
        }
    }

    for (std::size_t i = 0; i < series.size(); ++i) {
        int s = series[i];
        if (global[i]) {
            double n = counterValue(counters, s);
            r.numbers.push_back(ticketText(n));
            if (assign) {
                // Each global counter is written back as text and committed at once. The per-type
                // counters wait for the single commit and unlock below.
                counters.put("CODE", Value::text(digits(n + 1)));
                counters.commit();
            }
        } else if (types) {
            const char* field = s == 1 ? "QIN" : "QOUT";
            double n = types->get(field).num();
            r.numbers.push_back(ticketText(n));
            if (assign) types->put(field, xbase::makeWhole(n + 1, 10));
        } else {
            r.numbers.push_back(kNoTicket);
        }
    }
    if (types && assign) {
        types->commit();
        types->unlock();
    }
    return r;
}

DrawResult drawTickets(core::Context& cx, const std::vector<int>& series, const std::string& typeCode, bool assign) {
    TicketCounters counters(cx);
    // The counters object closes consec when it leaves scope, right after the draw.
    if (!counters.open()) return DrawResult{DrawStatus::CounterBusy, {}};
    return counters.draw(series, typeCode, assign);
}

}  // namespace weighing
