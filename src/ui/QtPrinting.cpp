#include "ui/QtPrinting.h"

#include <QPrintDialog>
#include <QPrinterInfo>

#include "ui/PageOutput.h"
#include "ui/PrintPreview.h"
#include "ui/PrinterResolution.h"
#include "ui/RawPrinter.h"
#include "ui/Text.h"

namespace ui {

QtPrinting::QtPrinting(ports::Ui& ui, const PrinterChoices* choices, QWidget* parent)
    : ui_(ui), choices_(choices), parent_(parent) {
    printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    choosePrinter = [this](QPrinter& p) {
        QPrintDialog d(&p, parent_);
        return d.exec() == QDialog::Accepted;
    };
    showPreview = [this](QPrinter& p, const ports::PackedPages& pages, int dpi, const PrintPages& print) {
        PrintPreview d(p, pages, dpi, print, parent_);
        d.choosePrinter = choosePrinter;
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
        // The preview asks when its pages are printed.
        if (!request.preview && !choosePrinter(*printer_)) {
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
    canvas_ = std::make_unique<ports::PackedCanvas>(dpi_, dpi_, &measure_);
    return canvas_.get();
}

bool QtPrinting::print(QPrinter& printer, const ports::PackedPages& pages, QString* error) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !pages.hasRaw())
        return drawPages(printer, pages, dpi_, dpi_, error);
    // On a printer queue each run of pages is a job of its own, with the raw bytes sent
    // between them where the drawing put them.
    const QString job = qtext(request_.jobName);
    std::vector<ports::RecordedPage> unpacked;
    for (size_t i = 0; i < pages.size(); ++i) unpacked.push_back(pages.page(i));
    for (const PrintPart& part : printOrder(unpacked)) {
        if (!part.raw.empty())
            sendRaw(printer.printerName(), part.raw, job);
        else if (!drawPages(printer, part.pages, dpi_, dpi_, error))
            return false;
    }
    return true;
}

bool QtPrinting::end() {
    if (!canvas_ || !printer_) return false;
    const ports::PackedPages pages = canvas_->take();
    canvas_.reset();
    QString error;
    bool ok = true;
    delivered_ = false;
    if (request_.preview) {
        // Printing from the preview draws on the printer, and only then does the printer
        // get the raw bytes.
        showPreview(*printer_, pages, dpi_, [&](QPrinter& p) {
            const bool done = print(p, pages, &error);
            ok = done && ok;
            delivered_ = delivered_ || done;
            return done;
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
    canvas_ = std::make_unique<ports::PackedCanvas>(kPageDpi, kPageDpi, &measure_);
    return canvas_.get();
}

bool PdfPrinting::end() {
    if (!canvas_) return false;
    const ports::PackedPages pages = canvas_->take();
    canvas_.reset();
    return writePdf(path_, qtext(request_.jobName), pages, &error_);
}

}  // namespace ui
