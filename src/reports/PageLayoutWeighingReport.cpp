#include "reports/PageLayoutWeighingReport.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ports/Paths.h"
#include "reports/CodeRelations.h"
#include "reports/GroupKey.h"
#include "reports/LayoutJob.h"
#include "reports/LayoutValues.h"
#include "reports/Messages.h"
#include "reports/PageLayoutFormat.h"
#include "reports/PageLayoutTexts.h"
#include "reports/RecordValues.h"
#include "reports/Repmake.h"
#include "reports/WeighingReport.h"
#include "reports/WorkTables.h"
#include "store/WorkAreas.h"
#include "xbase/Error.h"
#include "xbase/ResultText.h"
#include "xbase/Text.h"

namespace reports {

using xbase::Value;

namespace {

constexpr std::size_t kBoxWidth = 40;
constexpr std::uint64_t kProgressEvery = 1024;

void tell(core::Context& cx, std::string_view text) { cx.ui.message(kReportTitle, text, ports::MsgKind::Info); }

std::string textOfExpression(core::Context& cx, const std::string& text) {
    if (xbase::trimBlanks(text).empty()) return {};
    Value v = xbase::evaluate(cx.rt(), text);
    return v.isText() ? v.str() : xbase::resultText(v);
}

// GETBOX for each INPUT line, in file order: the text entered (40 characters) goes into
// its name slot.
void askInputs(core::Context& cx, LayoutValues& values, const std::vector<InputLine>& inputs,
               const ReportOptions& options) {
    for (const InputLine& in : inputs) {
        const std::string title = textOfExpression(cx, in.title);
        const std::string prompt = textOfExpression(cx, in.prompt);
        const std::string text = textOfExpression(cx, in.text);
        const std::string answer = options.inputBox ? options.inputBox(in.slot, title, prompt, text) : text;
        values.setName(static_cast<std::size_t>(in.slot), Value::text(xbase::padTo(answer, kBoxWidth)));
    }
}

// RPCOND(): the extra condition holds (or there is none). A condition that is not logical
// is the runtime's conditional error.
bool conditionHolds(const xbase::Expression& condition) {
    Value v = condition.eval();
    if (!v.isLogical()) {
        xbase::Error e = xbase::argumentError(1066, "conditional", {v});
        e.canSubstitute = false;
        throw e;
    }
    return v.logical();
}

}  // namespace

ReportOutcome REPSTART2(core::Context& cx, ports::Printing& printing, const Selection& selection,
                        const ReportOptions& options) {
    TS_PROCEDURE(cx.procedures(), "REPSTART2");
    if (reportKind(selection.cRepNam) == ReportKind::None) return ReportOutcome::Blank;
    xbase::Runtime& rt = cx.rt();
    store::WorkAreas& areas = cx.areas();
    const std::string code(xbase::trimBlanks(selection.cRepNam));
    publishSelection(rt, selection);

    // The format file, through R_<user>.
    switch (loadFormat(cx, selection.cRepNam)) {
        case FormatLoad::NotFound: tell(cx, formatFileNotFound(code)); return ReportOutcome::FormatNotFound;
        case FormatLoad::Busy: tell(cx, kFileBusy); return ReportOutcome::FileBusy;
        case FormatLoad::Loaded: break;
    }
    const FormatTable format(areas, areas.selected());
    const std::vector<std::string> lines = formatLines(areas.current());
    const FormatPlaces places(rt, code, lines);

    // The settings; the input boxes in file order.
    const PageLayoutSettings settings = readSettings(lines);
    LayoutValues values(rt, {true, true});
    askInputs(cx, values, settings.inputs, options);

    // A format without INDEX, GROUP or BLOCK is refused; the report's own values start.
    if (settings.index.empty() || settings.group.empty() || settings.block.empty()) {
        tell(cx, kConditionIncomplete);
        return ReportOutcome::FormatIncomplete;
    }
    values.set("cFCond", Value::text(settings.condi));
    for (const char* name : {"nNet", "nUnit", "nQty", "nAmount", "nTotal", "nAmVat", "nGTotal"})
        values.set(name, Value::integer(0));
    // Every expression is compiled before the weighing table is read: a mistake in the
    // format is told at once.
    const xbase::Expression group = xbase::Expression::compile(rt, settings.group);
    const xbase::Expression block = xbase::Expression::compile(rt, settings.block);
    std::optional<xbase::Expression> condition;
    if (!settings.condi.empty()) condition.emplace(xbase::Expression::compile(rt, settings.condi));
    const std::vector<LayoutLine> layout = readLayout(lines);

    // The report's own index on the weighing table, its only order.
    const int dataArea = areas.areaOf("WData");
    store::Table* w = areas.table(dataArea);
    if (!w) throw xbase::noAliasError("WDATA");
    store::SelectionGuard selected(areas, dataArea);
    const std::string indexFile = ports::resolvePath(cx.text("CDRV4") + code + ".ntx");
    std::error_code ec;
    // Removed first: a run of the same report elsewhere keeps the file it has open.
    std::filesystem::remove(indexFile, ec);
    w->clearIndexes();
    w->createIndex(indexFile, settings.index, areas.keyCompiler);

    // The print job, the page, the fonts and pens; the code tables related to the
    // weighing table for the expressions that read them.
    LayoutJob job(cx, printing, values);
    if (!job.begin(kJobName, layout, options, settings.style, settings.leftMargin, dataArea))
        return ReportOutcome::NoPrinter;
    Repmake& make = job.make();
    std::vector<std::string> texts = make.expressionTexts();
    texts.insert(texts.end(), {settings.group, settings.block, settings.condi});
    CodeRelations relations(cx, *w, texts);
    make.beforeSection = [&relations] { relations.sync(); };
    const bool keysReadCodes = relations.readBy(settings.group) || relations.readBy(settings.block);
    const bool conditionReadsCodes = relations.readBy(settings.condi);

    const TransactionFilter filter(selection, *w);
    const RecordValues recordValues(*w, reportDecimals(cx));
    std::function<bool()> RPCOND;
    if (condition)
        RPCOND = [&] {
            if (conditionReadsCodes) relations.sync();
            return conditionHolds(*condition);
        };
    const bool eject = selection.cEject == "Y";
    const std::string start = groupKey(Value::text(std::string(20, '\xF9')));
    std::string lastGroup = start, lastBlock = start;
    const std::uint64_t total = w->recCount();
    std::uint64_t visited = 0;
    auto progress = [&] {
        return !options.progress || options.progress(ReportProgress{ReportProgress::Phase::Selecting, visited, total});
    };

    // The page loop: the foot of the page before, a new page with its H, then records
    // until the page is full, each selected one with the sections its group and block
    // changes call for.
    w->goTop();
    while (!w->eof()) {
        job.pageFoot();
        job.newPage(true);
        // A page always takes at least one record, so a header of more lines than a page
        // holds cannot stop the report from moving on.
        for (bool first = true; (first || values.nLine.get() < job.geometry().maxL) && !w->eof(); first = false) {
            if (++visited % kProgressEvery == 0 && !progress()) return ReportOutcome::Cancelled;
            if (filter.selected(*w, RPCOND)) {
                if (keysReadCodes) relations.sync();
                const std::string blockKey = groupKey(block.eval());
                if (blockKey != lastBlock) {
                    if (values.nSub.get() > 0) make.REPMAKE('E');
                    const std::string groupKeyNow = groupKey(group.eval());
                    if (groupKeyNow != lastGroup) {
                        values.nPgNo.set(1);
                        if (values.nSum.get() > 0) {
                            make.REPMAKE('S');
                            if (eject) {
                                make.closePage();
                                values.nPgNo.set(0);
                                job.newPage(true);
                            }
                        }
                        lastGroup = groupKeyNow;
                        values.nSum.set(0);
                        values.clearSum();
                        make.REPMAKE('G');
                    }
                    lastBlock = blockKey;
                    values.nSub.set(0);
                    values.clearSub();
                    make.REPMAKE('B');
                }
                values.nSub.add(1);
                values.nSum.add(1);
                values.nItem.add(1);
                publishRecordValues(rt, recordValues.compute(rt, *w));
                make.REPMAKE('D');
            }
            w->skip();
        }
    }
    visited = total;
    progress();

    // The ends of the last block, group and report; the job ended.
    if (values.nSub.get() > 0) make.REPMAKE('E');
    if (values.nSum.get() > 0) make.REPMAKE('S');
    if (values.nItem.get() > 0) make.REPMAKE('T');
    if (job.finish(options) == LayoutJob::End::Failed) return ReportOutcome::NotPrinted;
    // A report that printed no transaction says so after its job.
    if (values.nItem.get() <= 0) {
        tell(cx, kOutOfData);
        return ReportOutcome::OutOfData;
    }
    return ReportOutcome::Printed;
}

}  // namespace reports
