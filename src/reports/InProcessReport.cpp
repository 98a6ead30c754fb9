#include "reports/InProcessReport.h"

#include <string>
#include <vector>

#include "reports/CodeRelations.h"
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
        if (!store::OPEN(hc, d1, name, "code", false, name, name)) return false;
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

    // 1.
    if (!openTables(cx)) return ReportOutcome::NotPrinted;
    const int dataArea = areas.selected();
    store::Table& w = areas.current();

    // 2.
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
    const PageLayoutSettings settings = readSettings(lines);
    LayoutValues values(rt, {true, true});
    values.set("cRepName", Value::text(kInProcName));

    // 3. The first in-process transaction in truck order.
    store::SelectionGuard selected(areas, dataArea);
    const int stat = w.fieldIndex("STAT");
    w.seek(Value::text("1"));

    // 4.
    ports::PrintRequest request;
    request.jobName = kInProcJobName;
    request.printer = kReportPrinter;
    request.preview = true;
    ports::Canvas* canvas = printing.begin(request);
    if (!canvas) return ReportOutcome::NoPrinter;
    try {
        const PageGeometry geometry =
            pageGeometry(canvas->dpiX(), canvas->dpiY(), options.paper.paperWidth, options.paper.paperLength,
                         settings.style, settings.leftMargin, configuredPageLines(rt), configuredFeed(rt));
        values.publishPage(geometry);
        values.clearAll();
        Repmake make(cx, *canvas, values, readLayout(lines), geometry, reportStyle(rt), dataArea);
        CodeRelations relations(cx, w, make.expressionTexts());
        make.beforeSection = [&relations] { relations.sync(); };

        // 5. The page loop.
        while (inProcess(w, stat)) {
            if (values.nItem.get() > 0) {
                make.REPMAKE('F');
                make.closePage();
            }
            values.nPage.add(1);
            make.startPage();
            make.REPMAKE('H');
            // At least one record a page, as in the weighing report.
            for (bool first = true; (first || values.nLine.get() < geometry.maxL) && inProcess(w, stat);
                 first = false) {
                if (!w.deleted()) {
                    values.nItem.add(1);
                    make.REPMAKE('D');
                }
                w.skip();
            }
        }
        // 6.
        if (values.nItem.get() > 0) make.REPMAKE('T');
        make.closePage();
    } catch (...) {
        printing.abandon();
        throw;
    }
    const bool printedAny = values.nItem.get() > 0;
    if (!printedAny && options.dropEmptyJob) {
        printing.abandon();
    } else if (!printing.end()) {
        return ReportOutcome::NotPrinted;
    }
    // 7.
    if (!printedAny) {
        cx.ui.message(kInProcTitle, kInProcOutOfData, ports::MsgKind::Info);
        return ReportOutcome::OutOfData;
    }
    return ReportOutcome::Printed;
}

}  // namespace reports
