/*
 * Wraps one print job. begin() opens the printer job, computes the page geometry and builds the
 * Repmake interpreter on the job's canvas. The interpreter's page-full callback chains pageFoot()
 * and newPage(). Callers alternate pageFoot() and newPage() between sections and end with
 * finish(). The destructor abandons any job that was begun but not finished.
 */
#include "reports/LayoutJob.h"

#include <cmath>

#include "reports/PageLayoutTexts.h"
#include "ui/PrintStyle.h"

namespace reports {

LayoutJob::LayoutJob(core::Context& cx, ports::Printing& printing, LayoutValues& values)
    : cx_(cx), printing_(printing), values_(values) {}

LayoutJob::~LayoutJob() {
    // The interpreter, which was built on the job's canvas, is released first; only then is a
    // still-open job abandoned.
    make_.reset();
    if (open_) printing_.abandon();
}

bool LayoutJob::begin(const char* jobName, const std::vector<LayoutLine>& lines, const ReportOptions& options,
                      double style, double leftMargin, int dataArea) {
    ports::PrintRequest request;
    request.jobName = jobName;
    request.printer = kReportPrinter;
    request.preview = true;
    ports::Canvas* canvas = printing_.begin(request);
    if (!canvas) return false;
    open_ = true;
    const xbase::Runtime& rt = cx_.rt();
    geometry_ = pageGeometry(canvas->dpiX(), canvas->dpiY(), options.paper.paperWidth, options.paper.paperLength, style,
                             leftMargin, configuredPageLines(rt), configuredFeed(rt));
    values_.publishPage(geometry_);
    values_.clearAll();
    make_ = std::make_unique<Repmake>(cx_, *canvas, values_, lines, geometry_, reportStyle(rt), dataArea);
    // Nothing is drawn below the bottom margin: a section that would be goes to the next
    // page, after the foot of this one.
    make_->setPageBottom(geometry_.vert - static_cast<int>(std::lround(ui::reportBottomMargin(rt) * geometry_.dpiV)));
    // Pages broken by the interpreter also count in nPgNo, unlike pages started by the caller's
    // own newPage() calls.
    make_->onPageFull = [this] {
        pageFoot();
        newPage(true);
    };
    return true;
}

void LayoutJob::pageFoot() {
    // Until a transaction has printed there is no page to close, so the report's first newPage()
    // gets no foot.
    if (values_.nItem.get() <= 0) return;
    make_->REPMAKE('F');
    make_->closePage();
}

void LayoutJob::newPage(bool countPgNo) {
    values_.nPage.add(1);
    if (countPgNo) values_.nPgNo.add(1);
    make_->startPage();
    make_->REPMAKE('H');
}

LayoutJob::End LayoutJob::finish(const ReportOptions& options) {
    make_->closePage();
    make_.reset();
    open_ = false;
    if (values_.nItem.get() <= 0 && options.dropEmptyJob) {
        printing_.abandon();
        return End::Dropped;
    }
    return printing_.end() ? End::Ended : End::Failed;
}

}  // namespace reports
