/*
 * Runs the three report screens and sends their print jobs into the print preview, which offers a
 * PDF export and, where a copy file exists, CSV and workbook exports named after the report's code
 * and dates. The weighing and code reports open their session first and return at once when that
 * fails; their dialog builds its print job through makePrinting and runs the caller's printer
 * setup from PRINTER. The in-process report prints straight into the preview with no dialog.
 */
#include "reports/ReportScreens.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "codes/QtCodeScreens.h"
#include "ports/WholeFile.h"
#include "reports/CodeTableReport.h"
#include "reports/InProcessReport.h"
#include "reports/InputBox.h"
#include "reports/Messages.h"
#include "reports/ReportDialog.h"
#include "reports/ReportDialogSession.h"
#include "ui/PrintPreview.h"
#include "ui/QtPrinting.h"
#include "ui/Text.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace reports {

namespace {

// Day numbers of 0 or below give "", though reportFileName only calls it with positive ones.
std::string isoDate(std::int32_t jdn) { return jdn > 0 ? xbase::dtoc(jdn, "yyyy-mm-dd") : std::string(); }

}  // namespace

std::string reportFileName(std::string_view code, std::int32_t from, std::int32_t to) {
    std::string name(xbase::trimBlanks(code));
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') c = '_';
    if (name.empty()) name = "REPORT";
    if (from > 0) name += "_" + isoDate(from);
    // A range of one day adds its date once; a date of 0 adds nothing, so a from of 0 with a
    // positive to adds only the end date.
    if (to > 0 && to != from) name += "_" + isoDate(to);
    return name;
}

void offerReportCopies(ui::PrintPreview& preview, ports::Ui& ui, const ReportCopies& copies) {
    preview.setFileName(ui::qtext(copies.name));
    preview.addPdfExport([&ui](const QString&) { ui.message(kReportTitle, kPdfNotWritten, ports::MsgKind::Info); });
    auto saved = [&ui](bool ok, const char* message) {
        if (!ok) ui.message(kReportTitle, message, ports::MsgKind::Info);
        return ok;
    };
    // A copy is saved from its file, whole.
    auto offer = [&](const std::string& file, const char* label, const char* suffix, const char* failed) {
        // A copy is offered only if its file exists when the preview opens, after the run has
        // written it; the file is read again at each export.
        if (file.empty() || !QFile::exists(QFile::decodeName(file.c_str()))) return;
        preview.addExport(label, suffix, [file, failed, saved](const QString& path) {
            QFile copy(QFile::decodeName(file.c_str()));
            const bool ok = copy.open(QIODevice::ReadOnly) &&
                            ports::writeWhole(QFile::encodeName(path).toStdString(), copy.readAll().toStdString());
            return saved(ok, failed);
        });
    };
    offer(copies.csv, "EXPORT CSV", "csv", kCsvNotWritten);
    offer(copies.xlsx, "EXPORT XLSX", "xlsx", kXlsxNotWritten);
}

namespace {

// The report's print job: into the preview, which offers the report's copies.
std::unique_ptr<ui::QtPrinting> reportPrinting(core::Context& cx, const ui::PrinterChoices* choices, QWidget* parent,
                                               std::function<ReportCopies()> copies) {
    // QPointer makes a parent deleted meanwhile a null parent rather than a dangling one.
    QPointer<QWidget> over(parent);
    auto printing = std::make_unique<ui::QtPrinting>(cx.ui, choices, parent);
    // The printer chooser is copied as it is when the job is made, for the preview's own printer
    // choice.
    printing->showPreview = [&cx, over, copies, choose = printing->choosePrinter](
                                QPrinter& printer, const ports::PackedPages& pages, int dpi,
                                const ui::QtPrinting::PrintPages& print) {
        ui::PrintPreview preview(printer, pages, dpi, print, over.data());
        preview.choosePrinter = choose;
        // copies() runs as the preview opens, so the name follows the selection of that run.
        offerReportCopies(preview, cx.ui, copies());
        preview.exec();
    };
    return printing;
}

}  // namespace

void runWeighingReport(core::Context& cx, QWidget* parent, ui::PrinterChoices* choices,
                       const std::function<void(QWidget*)>& printerSetup) {
    codes::QtCodeScreens picker(parent);
    ReportDialogSession session(cx, picker);
    if (!session.open()) return;
    ReportDialog dialog(session, parent);
    QPointer<ReportDialog> over(&dialog);
    // The report's copies, for the preview's exports.
    QTemporaryDir work;
    // Without a temporary directory the copy paths stay unset and no CSV or XLSX export is
    // offered; the directory and its files are removed when this function returns.
    if (work.isValid()) {
        dialog.options.csvCopy = QFile::encodeName(work.filePath("copy.csv")).toStdString();
        dialog.options.xlsxCopy = QFile::encodeName(work.filePath("copy.xlsx")).toStdString();
    }
    dialog.options.inputBox = screenInputBox(&dialog);
    // The lambdas hold session and dialog by reference; both live on this stack until exec
    // returns.
    dialog.makePrinting = [&cx, &session, &dialog, choices, over] {
        return reportPrinting(cx, choices, over.data(), [&session, &dialog] {
            const Selection& s = session.selection();
            return ReportCopies{reportFileName(s.cRepNam, s.dDayBeg, s.dDayEnd), dialog.options.csvCopy,
                                dialog.options.xlsxCopy};
        });
    };
    dialog.printerSetup = [printerSetup, over] {
        if (printerSetup) printerSetup(over.data());
    };
    dialog.exec();
}

void runInProcessReport(core::Context& cx, QWidget* parent, const ui::PrinterChoices* choices) {
    const std::int32_t today = cx.clock.now().jdn;
    auto printing = reportPrinting(cx, choices, parent, [today] {
        // The date is taken once, when the screen starts: INPROC with today's date, and no copies.
        return ReportCopies{reportFileName("INPROC", today, today), {}, {}};
    });
    INREPORT(cx, *printing);
}

void runCodeReport(core::Context& cx, QWidget* parent, ui::PrinterChoices* choices,
                   const std::function<void(QWidget*)>& printerSetup) {
    codes::QtCodeScreens picker(parent);
    CodeReportSession session(cx, picker);
    if (!session.open()) return;
    ReportDialog dialog(session, parent);
    QPointer<ReportDialog> over(&dialog);
    dialog.makePrinting = [&cx, &session, choices, over] {
        return reportPrinting(cx, choices, over.data(), [&session] {
            // Dates of 0 leave just the code, or REPORT when it is blank.
            return ReportCopies{reportFileName(session.reportCode(), 0, 0), {}, {}};
        });
    };
    dialog.printerSetup = [printerSetup, over] {
        if (printerSetup) printerSetup(over.data());
    };
    dialog.exec();
}

std::function<std::string(int, const std::string&, const std::string&, const std::string&)> screenInputBox(
    QWidget* parent) {
    QPointer<QWidget> over(parent);
    // The name slot is ignored; GETBOX gets a null parent once the dialog is gone.
    return [over](int, const std::string& title, const std::string& prompt, const std::string& text) {
        return GETBOX(over.data(), title, prompt, text);
    };
}

}  // namespace reports
