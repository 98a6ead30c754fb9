/*
 * Prints the audit records of a date range as a columnar report. RangeRows feeds the report one
 * row per record from a day-range walk over the table's DATE field, with the date as dd/mm/yyyy
 * and the other six texts trimmed. printAuditReport opens a preview print job, builds seven headed
 * columns, a title with the range and a header with the current date and time, sets up the page
 * and prints the rows. If anything throws, it abandons the job first.
 */
#include "audit/AuditReport.h"

#include <algorithm>
#include <utility>

#include "core/DateRange.h"
#include "store/Table.h"
#include "ui/ColumnarReport.h"
#include "ui/PrintStyle.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace audit {

namespace {

using xbase::Value;

// The records of the range in index order, one group (there are no subtotals).
class RangeRows final : public ui::ReportRows {
public:
    RangeRows(store::Table& t, const DateRange& range) : t_(t), date_(t.fieldIndex("DATE")), walk_(t, date_, range) {}

    // The walk decides which record is current and when the range is over; cells reads whatever
    // record it left current.
    bool next() override { return walk_.next(); }
    // Every row returns the same empty key, so the report makes a single group and never starts
    // another.
    std::string groupKey() override { return {}; }
    void startGroup(std::uint64_t, ui::GroupStart&) override {}
    void cells(std::vector<Value>& out) override {
        out.clear();
        // DATE goes through its date value; the other fields go through their raw text with
        // trailing blanks cut.
        out.push_back(Value::text(xbase::dtoc(t_.get(date_).jdn(), "dd/mm/yyyy")));
        for (const char* f : {"TIME", "TICKET", "STAFF", "DESCRIP", "OLDDATA", "NEWDATA"})
            out.push_back(Value::text(xbase::trimTrailing(t_.raw(t_.fieldIndex(f)))));
    }

private:
    store::Table& t_;
    int date_;
    core::DayRangeWalk walk_;
};

}  // namespace

bool printAuditReport(core::Context& cx, ports::Printing& printing, const DateRange& range) {
    store::Table* audit = cx.areas().tableOf("Audit");
    // When no Audit table is open, there is nothing to print and no job is begun.
    if (!audit) return false;
    ports::PrintRequest request;
    request.jobName = std::string(kJobName);
    request.preview = true;
    ports::Canvas* canvas = printing.begin(request);
    // A null canvas means no job was begun, so there is nothing to abandon.
    if (!canvas) return false;

    std::vector<ui::ReportColumn> columns;
    // The texts as wide as their fields: nothing of a description is cut.
    const std::pair<const char*, int> headings[] = {{"DATE", 12},    {"TIME", 8},         {"NUMBER", 10},
                                                    {"STAFF", 8},    {"DESCRIPTION", 20}, {"OLD DATA", 20},
                                                    {"NEW DATA", 20}};
    for (const auto& [heading, width] : headings) {
        ui::ReportColumn c;
        c.heading = heading;
        c.width = width;
        columns.push_back(c);
    }
    ui::ReportLayout layout;
    const ports::LocalTime now = cx.clock.now();
    layout.titleLines = {"AUDIT TRIAL REPORT " + xbase::dtoc(range.start, "dd/mm/yyyy") + " - " +
                         xbase::dtoc(range.stop, "dd/mm/yyyy")};
    layout.headerLines = {"DATE " + xbase::dtoc(now.jdn, "dd/mm/yyyy") + " , " + xbase::clockTime(now.secondsOfDay)};
    layout.pageLabel = "PAGE ";
    // The weighing report's page: report fonts 3, 2 and 1, pen 1, the margins.
    ui::setUpColumnarPage(layout, cx.rt(), *canvas);
    layout.columnSeparation = 4;
    layout.groupFooter = "";

    // The report and rows live only in this block; any exception abandons the job before passing
    // on, so an open job is not left behind.
    try {
        ui::ColumnarReport report(*canvas, columns, layout, cx.rt().settings);
        RangeRows rows(*audit, range);
        report.print(rows);
    } catch (...) {
        printing.abandon();
        throw;
    }
    // The result of end becomes the function's result: false when the job failed.
    return printing.end();
}

}  // namespace audit
