#include "reports/InProcessReport.h"

#include <string>
#include <vector>

#include "reports/CodeRelations.h"
#include "reports/LayoutJob.h"
#include "reports/LayoutValues.h"
#include "reports/Messages.h"
#include "reports/PageLayoutFormat.h"
#include "reports/PageLayoutTexts.h"
#include "reports/Repmake.h"
#include "reports/ReportTables.h"
#include "reports/WorkTables.h"
#include "store/TableHelpers.h"

namespace reports {

using xbase::Value;

namespace {

// The tables, each named by its file in an open failure; false when one failed.
bool openTables(core::Context& cx) {
    cx.areas().closeAll();
    store::HelperContext hc = cx.helpers();
    const std::string d1 = cx.text("CDRV1");
    for (const char* name : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Userlist"})
        if (!store::OPEN(hc, d1, store::schemaOf(name), false, name)) return false;
    return openWeighingData(cx, "WData");
}

bool inProcess(store::Table& w, int stat) { return !w.eof() && w.raw(stat) == "1"; }

}  // namespace

ReportOutcome INREPORT(core::Context& cx, ports::Printing& printing, const ReportOptions& options) {
    TS_PROCEDURE(cx.procedures(), "INREPORT");
    store::WorkAreas& areas = cx.areas();
    struct CloseAll {
        store::WorkAreas& areas;
        ~CloseAll() { areas.closeAll(); }
    } closeAll{areas};
    xbase::Runtime& rt = cx.rt();

    // The code tables and the weighing table, every table closed first.
    if (!openTables(cx)) return ReportOutcome::NotPrinted;
    const int dataArea = areas.selected();
    store::Table& w = areas.current();

    // The format file inproc.txt, through R_<user>; its settings and the report's name.
    switch (loadFormat(cx, kInProcFile)) {
        case FormatLoad::NotFound:
            cx.ui.message(kReportTitle, kInProcNotFound, ports::MsgKind::Info);
            return ReportOutcome::FormatNotFound;
        case FormatLoad::Busy:
            cx.ui.message(kReportTitle, kFileBusy, ports::MsgKind::Info);
            return ReportOutcome::FileBusy;
        case FormatLoad::Loaded: break;
    }
    const std::vector<std::string> lines = formatLines(areas.current());
    const FormatPlaces places(rt, kInProcFile, lines);
    const PageLayoutSettings settings = readSettings(lines);
    LayoutValues values(rt, {true, true});
    values.set("cRepName", Value::text(kInProcName));

    // The first in-process transaction in truck order.
    store::SelectionGuard selected(areas, dataArea);
    const int stat = w.fieldIndex("STAT");
    w.seek(Value::text("1"));

    // The print job; the code tables related to the weighing table for the expressions
    // that read them.
    LayoutJob job(cx, printing, values);
    if (!job.begin(kInProcJobName, readLayout(lines), options, settings.style, settings.leftMargin, dataArea))
        return ReportOutcome::NoPrinter;
    CodeRelations relations(cx, w, job.make().expressionTexts());
    job.make().beforeSection = [&relations] { relations.sync(); };

    // The page loop: the foot of the page before, a new page with its H, then in-process
    // transactions until the page is full, each one not deleted printed with D.
    while (inProcess(w, stat)) {
        job.pageFoot();
        job.newPage();
        // At least one record a page, as in the weighing report.
        for (bool first = true; (first || values.nLine.get() < job.geometry().maxL) && inProcess(w, stat);
             first = false) {
            if (!w.deleted()) {
                values.nItem.add(1);
                job.make().REPMAKE('D');
            }
            w.skip();
        }
    }
    // The report's end (T) when a transaction was printed; the job ended.
    if (values.nItem.get() > 0) job.make().REPMAKE('T');
    if (job.finish(options) == LayoutJob::End::Failed) return ReportOutcome::NotPrinted;
    // A report that printed no transaction says so after its job.
    if (values.nItem.get() <= 0) {
        cx.ui.message(kInProcTitle, kInProcOutOfData, ports::MsgKind::Info);
        return ReportOutcome::OutOfData;
    }
    return ReportOutcome::Printed;
}

}  // namespace reports
