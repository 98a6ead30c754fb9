#pragma once
// A page-layout print job as the page-layout reports run it: the job on the printer named
// REPORT with preview, the page's geometry and values, the line interpreter over the
// format's layout lines, the page breaks (F at the foot of a full page, then a new page
// with H), and the end of the job: ended, or dropped when nothing was printed and the run
// asks for no empty job. A job not finished (an error, CANCEL) is abandoned: nothing is
// printed.
#include <memory>
#include <vector>

#include "core/Context.h"
#include "ports/Printing.h"
#include "reports/LayoutValues.h"
#include "reports/PageLayoutFormat.h"
#include "reports/Repmake.h"
#include "reports/ReportRun.h"

namespace reports {

class LayoutJob {
public:
    LayoutJob(core::Context& cx, ports::Printing& printing, LayoutValues& values);
    ~LayoutJob();
    LayoutJob(const LayoutJob&) = delete;
    LayoutJob& operator=(const LayoutJob&) = delete;

    // Opens the job and, on its page, the interpreter (the page values published, the
    // counters and sums cleared). False when no printer was chosen.
    bool begin(const char* jobName, const std::vector<LayoutLine>& lines, const ReportOptions& options, double style,
               double leftMargin, int dataArea);

    Repmake& make() { return *make_; }
    const PageGeometry& geometry() const { return geometry_; }

    // The foot of a full page: F and the page closed, once a transaction has been printed.
    void pageFoot();
    // A new page: counted in nPage (and nPgNo when asked), the line at 0, H printed.
    void newPage(bool countPgNo = false);

    enum class End { Ended, Dropped, Failed };
    // Closes the page and ends the job; a job that printed nothing (nItem 0) is dropped
    // when `options` asks so. Failed when the job could not be printed or written.
    End finish(const ReportOptions& options);

private:
    core::Context& cx_;
    ports::Printing& printing_;
    LayoutValues& values_;
    PageGeometry geometry_;
    std::unique_ptr<Repmake> make_;
    bool open_ = false;
};

// The format's work table (RepPrn) of a run, closed when the run leaves.
class FormatTable {
public:
    FormatTable(store::WorkAreas& areas, int area) : areas_(areas), area_(area) {}
    ~FormatTable() {
        if (areas_.table(area_)) areas_.close(area_);
    }
    FormatTable(const FormatTable&) = delete;
    FormatTable& operator=(const FormatTable&) = delete;

private:
    store::WorkAreas& areas_;
    int area_;
};

}  // namespace reports
