#include "reports/ReportScreens.h"

#include <QPointer>

#include "codes/QtCodeScreens.h"
#include "reports/CodeTableReport.h"
#include "reports/InProcessReport.h"
#include "reports/InputBox.h"
#include "reports/ReportDialog.h"
#include "reports/ReportDialogSession.h"
#include "reports/ReportPreview.h"
#include "ui/QtPrinting.h"
#include "ui/Text.h"
#include "xbase/Text.h"

namespace reports {

void runWeighingReport(core::Context& cx, QWidget* parent, ui::PrinterChoices* choices,
                       const std::function<void(QWidget*)>& printerSetup) {
    codes::QtCodeScreens picker(parent);
    ReportDialogSession session(cx, picker);
    if (!session.open()) return;
    ReportDialog dialog(session, parent);
    QPointer<ReportDialog> over(&dialog);
    std::string csv;  // the columnar report's CSV copy, for the preview's export
    dialog.options.csvCopy = &csv;
    dialog.options.inputBox = screenInputBox(&dialog);
    dialog.makePrinting = [&cx, &session, choices, over, &csv] {
        auto printing = std::make_unique<ui::QtPrinting>(cx.ui, choices, over.data());
        printing->showPreview = [&cx, &session, over, &csv](QPrinter& printer,
                                                            const std::function<void(QPrinter*)>& draw) {
            ReportPreview preview(&printer, csv.empty() ? nullptr : &csv, cx.ui, over.data());
            preview.suggestedName = ui::qtext(xbase::trimBlanks(session.selection().cRepNam)) + ".csv";
            QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                             [&draw](QPrinter* p) { draw(p); });
            preview.exec();
        };
        return printing;
    };
    dialog.printerSetup = [printerSetup, over] {
        if (printerSetup) printerSetup(over.data());
    };
    dialog.exec();
}

void runInProcessReport(core::Context& cx, QWidget* parent, const ui::PrinterChoices* choices) {
    ui::QtPrinting printing(cx.ui, choices, parent);
    INREPORT(cx, printing);
}

void runCodeReport(core::Context& cx, QWidget* parent, ui::PrinterChoices* choices,
                   const std::function<void(QWidget*)>& printerSetup) {
    codes::QtCodeScreens picker(parent);
    CodeReportSession session(cx, picker);
    if (!session.open()) return;
    ReportDialog dialog(session, parent);
    QPointer<ReportDialog> over(&dialog);
    dialog.makePrinting = [&cx, choices, over] {
        return std::make_unique<ui::QtPrinting>(cx.ui, choices, over.data());
    };
    dialog.printerSetup = [printerSetup, over] {
        if (printerSetup) printerSetup(over.data());
    };
    dialog.exec();
}

std::function<std::string(int, const std::string&, const std::string&, const std::string&)> screenInputBox(
    QWidget* parent) {
    QPointer<QWidget> over(parent);
    return [over](int, const std::string& title, const std::string& prompt, const std::string& text) {
        return GETBOX(over.data(), title, prompt, text);
    };
}

}  // namespace reports
