#include "ui/QtPrinting.h"

#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinterInfo>

#include "ui/PageOutput.h"
#include "ui/PrintPreview.h"
#include "ui/PrinterResolution.h"
#include "ui/RawPrinter.h"
#include "ui/Text.h"
#include "ui/WholeFileDevice.h"

namespace ui {

QtPrinting::QtPrinting(ports::Ui& ui, const PrinterChoices* choices, QWidget* parent)
    : ui_(ui), choices_(choices), parent_(parent) {
    printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    choosePrinter = [this](QPrinter& p) {
        QPrintDialog d(&p, parent_);
        return d.exec() == QDialog::Accepted;
    };
    showPreview = [this](QPrinter& p, const std::function<void(QPrinter*)>& draw) {
        PrintPreview d(p, draw, parent_);
        d.exec();
    };
    sendRaw = [](const QString& printer, std::string_view bytes, const QString& job) {
        return printRaw(printer, bytes, job);
    };
    printerResolution = [](const QString& printer) { return ui::printerResolution(printer); };
}

QtPrinting::~QtPrinting() = default;

ports::Canvas* QtPrinting::begin(const ports::PrintRequest& request) {
    abandon();
    request_ = request;
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setDocName(qtext(request.jobName));  // also the file name the dialog offers
    const QStringList names = printerNames();
    int i = findPrinter(names, qtext(request.printer));
    if (i >= 0) {
        printer_->setPrinterName(names[i]);
    } else {
        ui_.beep();
        if (!choosePrinter(*printer_)) {
            printer_.reset();
            return nullptr;
        }
    }
    if (choices_) choices_->applyTo(*printer_);
    // The page starts at the printable area's corner: no margins beyond the printer's own.
    printer_->setFullPage(false);
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // The printer's own dots; a file, or a printer that does not say, at kPageDpi.
    dpi_ = kPageDpi;
    if (printer_->outputFormat() == QPrinter::NativeFormat)
        if (std::optional<int> dpi = printerResolution(printer_->printerName())) dpi_ = *dpi;
    printer_->setResolution(dpi_);
    canvas_ = std::make_unique<ports::RecordingCanvas>(dpi_, dpi_, &measure_);
    return canvas_.get();
}

bool QtPrinting::print(QPrinter& printer, const std::vector<ports::RecordedPage>& pages, QString* error) {
    if (printer.outputFormat() != QPrinter::NativeFormat) return drawPages(printer, pages, dpi_, dpi_, error);
    // On a printer queue each run of pages is a job of its own, with the raw bytes sent
    // between them where the drawing put them.
    const QString job = qtext(request_.jobName);
    for (const PrintPart& part : printOrder(pages)) {
        if (!part.raw.empty())
            sendRaw(printer.printerName(), part.raw, job);
        else if (!drawPages(printer, part.pages, dpi_, dpi_, error))
            return false;
    }
    return true;
}

bool QtPrinting::end() {
    if (!canvas_ || !printer_) return false;
    const std::vector<ports::RecordedPage> pages = std::move(canvas_->pages);
    canvas_.reset();
    QString error;
    bool ok = true;
    delivered_ = false;
    if (request_.preview) {
        showPreview(*printer_, [&](QPrinter* p) {
            // The preview draws on a picture engine of its own; printing from the preview
            // draws on the printer, and only then does the printer get the raw bytes.
            if (p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Picture) {
                drawPages(*p, pages, dpi_, dpi_);
            } else {
                const bool done = print(*p, pages, &error);
                ok = done && ok;
                delivered_ = delivered_ || done;
            }
        });
    } else {
        ok = print(*printer_, pages, &error);
        delivered_ = ok;
    }
    if (!ok)
        ui_.message(
            "  " + request_.jobName,
            "CANNOT PRINT ON " +
                cp874(printer_->printerName().isEmpty() ? printer_->outputFileName() : printer_->printerName()) + " !",
            ports::MsgKind::Info);
    return ok;
}

void QtPrinting::abandon() { canvas_.reset(); }

ports::Canvas* PdfPrinting::begin(const ports::PrintRequest& request) {
    request_ = request;
    error_.clear();
    canvas_ = std::make_unique<ports::RecordingCanvas>(kPageDpi, kPageDpi, &measure_);
    return canvas_.get();
}

bool PdfPrinting::end() {
    if (!canvas_) return false;
    const std::vector<ports::RecordedPage> pages = std::move(canvas_->pages);
    canvas_.reset();
    WholeFileDevice file(path_);
    bool drawn = false;
    {
        QPdfWriter w(&file);
        w.setResolution(kPageDpi);
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setTitle(qtext(request_.jobName));
        w.setCreator(QStringLiteral("truckscale"));
        drawn = file.isOpen() && drawPages(w, pages, kPageDpi, kPageDpi, &error_);
    }
    if (drawn && file.file().size() > 0 && file.commit()) return true;
    file.abandon();
    error_ = file.errorText();
    return false;
}

}  // namespace ui
