#pragma once
// The selection of the weighing report: which completed transactions a report prints,
// by ranges of in-ticket and ticket numbers, weigh-out date and time, type, company,
// product, fifth-table code and truck number. Both report producers (the columnar and the
// page-layout one) take their transactions through this: the values with their defaults
// and the checks of the dialog's fields, the values as working variables for the format's
// expressions, and the test of a WDATA record in its fixed order.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "store/Table.h"

namespace reports {

// The values as the dialog's fields hold them: texts blank-padded to their field widths
// (code page 874), dates as day numbers. Ranges are inclusive and compared as text.
struct Selection {
    std::string cRepNam = std::string(8, ' ');                                      // report code
    std::string cEject = "N";                                                       // "Y": a new page at every group
    std::string cNumBeg = "0000000000", cNumEnd = "9999999999";                     // TICKET1
    std::string cTicBeg = "0000000000", cTicEnd = "9999999999";                     // TICKET2
    std::int32_t dDayBeg = 0, dDayEnd = 0;                                          // DAYOUT
    std::string cTimBeg = "00:00:00", cTimEnd = "24:00:00";                         // TMOUT
    std::string cTypBeg, cTypEnd;                                                   // CARTYPE
    std::string cComBeg, cComEnd;                                                   // COMPANY
    std::string cProBeg, cProEnd;                                                   // PRODUCT
    std::string cTabBeg, cTabEnd;                                                   // SUBCON
    std::string cTruBeg = std::string(20, ' '), cTruEnd = std::string(20, '\xF9');  // TRUCK
};

// The defaults: today's date at both ends, and for each code range the first and the
// last code of its table in code order (Cartype, Company, Product, Subcon must be open
// under those aliases; a table that is not open or is empty gives blanks).
Selection defaultSelection(core::Context& cx);

// The first (or the last) code of the code table open under `alias`, in its current
// (code) order, padded to `width`; blanks when the table is not open or empty. The
// table's position is kept.
std::string endCode(core::Context& cx, const char* alias, bool last, std::size_t width);

// Sets a value by its name (cComBeg, CCOMBEG, ...), checked as its field checks it:
// cEject "Y" or "N"; the numbers up to 10 digits (fewer are padded with zeros in front);
// dates as the DATE field reads them (dd/mm/yyyy, a two-digit year placed by the epoch);
// times hh:mm:ss (or hh:mm, hhmmss, hhmm); codes and truck numbers upper-cased and padded
// to their width. `text` is code page 874. Returns "" when set, else why not.
std::string setSelectionValue(Selection& s, std::string_view name, std::string_view text,
                              const xbase::Settings& settings);

// Whether the value of that name (without regard to case) is a date: dDayBeg, dDayEnd.
bool isSelectionDate(std::string_view name);

// A value by its name as its field shows it: the text as held, dates dd/mm/yyyy; "" for a
// name that is none.
std::string selectionValueText(const Selection& s, std::string_view name);

// The values as working variables (cRepNam .. cTruEnd, dates as dates), for the format's
// expressions; release removes them again (to NIL).
void publishSelection(xbase::Runtime& rt, const Selection& s);
void releaseSelection(xbase::Runtime& rt);

// A = B for texts by the system's rule: the first min(len) bytes decide; equal so far, the
// shorter right side makes them equal and the longer right side makes A the smaller.
int compareText(std::string_view a, std::string_view b);

// The test of a WDATA record, in this order: not deleted; the extra condition, when there
// is one (the page-layout report's); STAT "2"; TICKET1 within NUMBER; DTOS(DAYOUT)+TMOUT
// within DTOS(dDayBeg)+cTimBeg .. DTOS(dDayEnd)+cTimEnd; TICKET2 within TICKET No.;
// CARTYPE, COMPANY, PRODUCT, SUBCON, TRUCK within their ranges. Made once per run.
class TransactionFilter {
public:
    TransactionFilter(const Selection& s, const store::Table& wdata);
    bool selected(store::Table& wdata, const std::function<bool()>& condition = {}) const;

private:
    struct Range {
        int field = -1;
        std::string from, to;
    };
    bool within(store::Table& t, const Range& r) const;
    int stat_, dayout_, tmout_;
    std::string momentFrom_, momentTo_;
    Range number_, ticket_, codes_[5];
};

}  // namespace reports
