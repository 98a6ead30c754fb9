/*
 * Maps a report code to its kind and sends START to the matching producer once the tables are
 * open. reportKind is the one place the code's prefix is read; startReport only switches on its
 * result.
 */
#include "reports/WeighingReport.h"

#include "reports/ColumnarWeighingReport.h"
#include "reports/Messages.h"
#include "reports/PageLayoutWeighingReport.h"
#include "reports/ReportTables.h"
#include "xbase/Text.h"

namespace reports {

ReportKind reportKind(std::string_view code) {
    std::string c = xbase::upperAscii(xbase::trimBlanks(code));
    if (c.empty()) return ReportKind::None;
    // A code shorter than three characters compares unequal here, so "CO" falls through to a
    // Detail report.
    if (c.compare(0, 3, "COD") == 0) return ReportKind::Refused;
    if (c[0] == 'D') return ReportKind::PageLayout;
    if (c[0] == 'S') return ReportKind::Summary;
    return ReportKind::Detail;
}

bool openReportTables(core::Context& cx) {
    cx.areas().closeAll();
    // WData is opened only when every code table opened.
    return openCodeTables(cx) && openWeighingData(cx, "WEIGHT DATA");
}

ReportOutcome startReport(core::Context& cx, ports::Printing& printing, const Selection& selection,
                          const ReportOptions& options) {
    switch (reportKind(selection.cRepNam)) {
        case ReportKind::None: return ReportOutcome::Blank;
        case ReportKind::Refused:
            cx.ui.message(kReportTitle, kIncorrectCode, ports::MsgKind::Info);
            return ReportOutcome::IncorrectCode;
        case ReportKind::PageLayout: return REPSTART2(cx, printing, selection, options);
        case ReportKind::Summary:
        case ReportKind::Detail: break;
    }
    return REPSTART(cx, printing, selection, options);
}

}  // namespace reports
