/*
 * Produces the columnar weighing report. It loads and parses the format, checks that no required
 * line is missing, compiles every expression, fills and indexes RepData, then feeds the rows to
 * ColumnarReport through DataRows. The rows are printed onto a preview canvas, or only copied when
 * no pages are wanted. Each report line can also go to a CSV file, an in-memory CSV copy and an
 * XLSX book. ColumnarRun shares the compiled expressions and the data area between DataRows and
 * GROUPN.
 */
#include "reports/ColumnarWeighingReport.h"

#include <optional>
#include <sstream>
#include <vector>

#include "ports/Paths.h"
#include "ports/WholeFile.h"
#include "reports/ColumnarFormat.h"
#include "reports/GroupKey.h"
#include "reports/Messages.h"
#include "reports/PageLayoutTexts.h"
#include "reports/ReportData.h"
#include "reports/WeighingReport.h"
#include "reports/WorkTables.h"
#include "store/TableHelpers.h"
#include "ui/ColumnarCsv.h"
#include "ui/ColumnarXlsx.h"
#include "ui/PrintStyle.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"
#include "xbase/Transform.h"

namespace reports {

using xbase::Value;

struct ColumnarRun {
    explicit ColumnarRun(core::Context& c) : cx(c) {}
    core::Context& cx;
    bool summary = false;
    bool eject = false;
    int dataArea = 0;
    std::optional<xbase::Expression> group, ghead, gfoot;
    std::vector<std::optional<xbase::Expression>> contents;  // per printed column

    // The data area is reselected before each evaluation so that field names resolve against
    // RepData, whatever area was selected since.
    Value eval(const xbase::Expression& e) {
        cx.areas().select(dataArea);
        return e.eval();
    }
};

namespace {

void tell(core::Context& cx, std::string_view text) { cx.ui.message(kReportTitle, text, ports::MsgKind::Info); }

// A value as a heading or label shows it.
std::string valueText(core::Context& cx, const Value& v) {
    // Nil shows nothing, text shows as it is, and any other value is transformed with an empty
    // picture and trimmed.
    if (v.isNil()) return {};
    if (v.isText()) return v.str();
    return std::string(xbase::trimBlanks(xbase::transform(v, "", cx.rt().settings)));
}

// The rows of RepData in its INDEX order.
class DataRows final : public ui::ReportRows {
public:
    explicit DataRows(ColumnarRun& run) : run_(run), t_(*run.cx.areas().table(run.dataArea)) {}

    // The first call goes to the top and later calls skip; each returns false at the end of the
    // table.
    bool next() override {
        run_.cx.areas().select(run_.dataArea);
        if (first_)
            t_.goTop();
        else
            t_.skip();
        first_ = false;
        return !t_.eof();
    }
    // REPSTART always compiles the group expression before rows are read, so it is present here.
    std::string groupKey() override { return reports::groupKey(run_.eval(*run_.group)); }
    void startGroup(std::uint64_t number, ui::GroupStart& start) override {
        GROUPN(run_, run_.gfoot ? &*run_.gfoot : nullptr, number, start);
    }
    void cells(std::vector<Value>& out) override {
        out.resize(run_.contents.size());
        for (size_t i = 0; i < run_.contents.size(); ++i)
            out[i] = run_.contents[i] ? run_.eval(*run_.contents[i]) : Value();
    }

private:
    ColumnarRun& run_;
    store::Table& t_;
    bool first_ = true;
};

std::string trimmed(std::string_view s) { return std::string(xbase::trimBlanks(s)); }

std::string head1Default(const Selection& s) {
    return xbase::dtoc(s.dDayBeg, "dd/mm/yyyy") + "," + s.cTimBeg + " - " + xbase::dtoc(s.dDayEnd, "dd/mm/yyyy") + "," +
           s.cTimEnd;
}

std::string head2Default(const Selection& s) {
    return "COMPANY " + trimmed(s.cComBeg) + " - " + trimmed(s.cComEnd) + "  PRODUCT " + trimmed(s.cProBeg) + " - " +
           trimmed(s.cProEnd);
}

std::string reportName(core::Context& cx, const std::string& code) {
    store::Table* t = cx.areas().table(cx.areas().areaOf("Replist"));
    // Codes are sought padded to 8; with no Replist table or no matching record, the name is
    // empty.
    if (!t || !t->seek(Value::text(xbase::padTo(code, 8))) || t->eof()) return {};
    return trimmed(t->get("NAME").textOrEmpty());
}

// The CSV copy: written whole, put in place only when the report printed.
class CsvFile {
public:
    // The header is written on open; the file is put in place only by commit.
    bool open(const std::string& path, const std::vector<ui::ReportColumn>& columns) {
        file_.emplace(ports::resolvePath(path));
        if (file_->failed()) return false;
        csv_.emplace(file_->stream(), columns);
        csv_->header();
        return true;
    }
    ui::ColumnarCsv* writer() { return csv_ ? &*csv_ : nullptr; }
    bool commit() { return file_ && file_->commit(); }

private:
    std::optional<ports::WholeFile> file_;
    std::optional<ui::ColumnarCsv> csv_;
};

}  // namespace

void GROUPN(ColumnarRun& report, const xbase::Expression* footer, std::uint64_t group, ui::GroupStart& start) {
    // A summary report only gets a label, two blanks and then the footer, with no heading, blank
    // line or page break.
    if (report.summary) {
        if (footer) start.label = "  " + valueText(report.cx, report.eval(*footer));
        return;
    }
    start.blankLine = true;
    // With eject, each group after the first (number 0) starts a new page.
    start.newPage = report.eject && group > 0;
    if (report.ghead) start.heading = valueText(report.cx, report.eval(*report.ghead));
}

ReportOutcome REPSTART(core::Context& cx, ports::Printing& printing, const Selection& selection,
                       const ReportOptions& options) {
    TS_PROCEDURE(cx.procedures(), "REPSTART");
    const ReportKind kind = reportKind(selection.cRepNam);
    // Cleared first so that no early return leaves text from an earlier run in the copy.
    if (options.csvCopy) options.csvCopy->clear();
    if (kind == ReportKind::None) return ReportOutcome::Blank;
    store::WorkAreas& areas = cx.areas();
    xbase::Runtime& rt = cx.rt();
    publishSelection(rt, selection);
    auto report = [&](ReportProgress::Phase phase, std::uint64_t done, std::uint64_t total) {
        return !options.progress || options.progress(ReportProgress{phase, done, total});
    };

    // The format file, through R_<user>; the title lines evaluated once.
    switch (loadFormat(cx, selection.cRepNam)) {
        case FormatLoad::NotFound: tell(cx, kFormatNotFound); return ReportOutcome::FormatNotFound;
        case FormatLoad::Busy: tell(cx, kFileBusy); return ReportOutcome::FileBusy;
        case FormatLoad::Loaded: break;
    }
    const std::vector<std::string> lines = formatLines(areas.current());
    const FormatPlaces places(rt, selection.cRepNam, lines);
    const ColumnarFormat format = parseColumnarFormat(lines);
    ColumnarRun run(cx);
    run.summary = kind == ReportKind::Summary;
    // Only an exact "Y" turns on ejecting.
    run.eject = selection.cEject == "Y";
    const std::string head1 =
        format.head1 ? valueText(cx, xbase::evaluate(rt, *format.head1)) : head1Default(selection);
    const std::string head2 =
        format.head2 ? valueText(cx, xbase::evaluate(rt, *format.head2)) : head2Default(selection);
    // For example, a missing heading is told with "CT03" between the prefix and the suffix, and
    // nothing is read.
    if (std::string missing = missingLine(format, run.summary); !missing.empty()) {
        tell(cx, kNoLinePrefix + missing + kNoLineSuffix);
        return ReportOutcome::FormatIncomplete;
    }
    // Every expression compiled before the weighing table is read: a mistake in the
    // format is reported at once.
    run.group.emplace(xbase::Expression::compile(rt, *format.group));
    if (!trimmed(format.ghead).empty()) run.ghead.emplace(xbase::Expression::compile(rt, format.ghead));
    if (run.summary) run.gfoot.emplace(xbase::Expression::compile(rt, format.gfoot));
    std::vector<ui::ReportColumn> columns;
    for (int i = 0; i < format.columnCount; ++i) {
        const FormatColumn& c = format.columns[static_cast<size_t>(i)];
        if (!c.printed()) continue;
        ui::ReportColumn col;
        // missingLine has already refused any printed column without a CT line, so the heading
        // holds a value.
        col.heading = *c.heading;
        col.width = c.width;
        col.kind = c.kind == '3'   ? ui::ColumnKind::Totalled
                   : c.kind == '2' ? ui::ColumnKind::Picture
                                   : ui::ColumnKind::Plain;
        col.picture = c.picture;
        columns.push_back(col);
        // contents stays parallel to columns: one entry per printed column, left empty when the
        // content is blank.
        run.contents.emplace_back();
        if (!trimmed(c.content).empty()) run.contents.back().emplace(xbase::Expression::compile(rt, c.content));
    }

    // The report data table.
    if (!openReportData(cx)) {
        cx.ui.message(kOpenTitle, std::string("FILE:") + kDataTableTitle + " OPEN ERROR !", ports::MsgKind::Info);
        tell(cx, kFormBusy);
        return ReportOutcome::FormBusy;
    }
    run.dataArea = areas.selected();

    // Every weighing record read once; the selected ones copied, then sorted.
    FillResult filled = fillReportData(cx, selection, [&](std::uint64_t done, std::uint64_t total) {
        return report(ReportProgress::Phase::Selecting, done, total);
    });
    if (!filled.completed) return ReportOutcome::Cancelled;
    // Nothing selected: no print job and no copy, as a page-layout report that found
    // nothing; the operator is told.
    if (filled.selected == 0) {
        tell(cx, kOutOfData);
        return ReportOutcome::OutOfData;
    }
    indexReportData(cx, *format.index);

    // The print job, the page with its fonts, pen and margins, the report; for the copy
    // alone no print job and no page.
    ui::ReportLayout layout;
    layout.summary = run.summary;
    // Only a detail report gets the footer words here; a summary uses GFOOT as its label through
    // GROUPN.
    if (!run.summary) layout.groupFooter = format.gfoot;
    ports::Canvas* canvas = nullptr;
    // Without pages there is no canvas, and the rows are only copied.
    if (options.pages) {
        ports::PrintRequest request;
        request.jobName = kJobName;
        // The report printer of the site, as the page-layout reports find it; without one
        // the operator chooses.
        request.printer = kReportPrinter;
        request.preview = true;
        canvas = printing.begin(request);
        if (!canvas) return ReportOutcome::NoPrinter;
        const ports::LocalTime now = cx.clock.now();
        layout.titleLines = {trimmed(cx.text("CHLINE")), reportName(cx, selection.cRepNam), head1, head2};
        layout.headerLines = {"DATE " + xbase::dtoc(now.jdn, "dd/mm/yyyy"),
                              "TIME " + xbase::evaluate(rt, "TIME()").textOrEmpty()};
        layout.page = options.paper;
        ui::setUpColumnarPage(layout, rt, *canvas);
    }
    // abandon ends a print job only when a canvas was begun.
    auto abandon = [&] {
        if (canvas) printing.abandon();
    };

    CsvFile csv;
    std::ostringstream copyText;
    std::optional<ui::ColumnarCsv> copy;
    std::optional<ui::ColumnarXlsx> book;
    // Any exception abandons the print job before being passed on.
    try {
        std::optional<ui::ColumnarReport> columnar;
        if (canvas)
            columnar.emplace(*canvas, columns, layout, rt.settings);
        else
            columnar.emplace(columns, layout, rt.settings);
        if (!options.csvPath.empty() && !csv.open(options.csvPath, columns)) {
            abandon();
            tell(cx, kCsvNotWritten);
            return ReportOutcome::NotPrinted;
        }
        if (!options.xlsxPath.empty()) {
            book.emplace(ports::resolvePath(options.xlsxPath), columns);
            if (book->failed()) {
                abandon();
                tell(cx, kXlsxNotWritten);
                return ReportOutcome::NotPrinted;
            }
        }
        if (options.csvCopy) {
            copy.emplace(copyText, columns);
            copy->header();
        }
        if (csv.writer() || copy || book) {
            columnar->onLine = [&](const ui::ReportLine& line) {
                if (csv.writer()) csv.writer()->line(line);
                if (copy) copy->line(line);
                if (book) book->line(line);
            };
        }
        const std::uint64_t rows = filled.selected;
        columnar->onProgress = [&](std::uint64_t done) { return report(ReportProgress::Phase::Printing, done, rows); };
        DataRows data(run);
        if (!(canvas ? columnar->print(data) : columnar->copy(data))) {
            abandon();
            return ReportOutcome::Cancelled;
        }
    } catch (...) {
        abandon();
        throw;
    }
    // The copy is handed out before the print job ends, so it is set even when ending fails.
    if (options.csvCopy) *options.csvCopy = std::move(copyText).str();
    // Finishes in order: the print job, then the CSV commit, then the XLSX commit. A failure stops
    // the later steps, leaving their files uncommitted.
    if (canvas && !printing.end()) return ReportOutcome::NotPrinted;
    if (!options.csvPath.empty() && !csv.commit()) {
        tell(cx, kCsvNotWritten);
        return ReportOutcome::NotPrinted;
    }
    if (book && !book->commit()) {
        tell(cx, kXlsxNotWritten);
        return ReportOutcome::NotPrinted;
    }
    return ReportOutcome::Printed;
}

}  // namespace reports
