#pragma once
// Print jobs on the printers of this machine: the printer is found by name (exact,
// ignoring case, else the first containing the word); when none is, the system beeps and
// the operator chooses one in the printer dialog. The page is laid out in that printer's
// own dots (its queue's resolution; kPageDpi when it does not say or the job goes to a
// file) and recorded while the job runs (texts measured with the page's fonts); it is
// drawn when the job ends: on the printer straight away, or in the print preview (the
// printer's page, PrintPreview.h), from which the operator may print it; a preview closed
// without printing is no copy (delivered()). Raw printer bytes go to a printer queue in
// their place among the pages (PageOutput.h: printOrder), whether the job is printed at
// once or from the preview; the preview alone sends nothing.
#include <QPointer>
#include <QPrinter>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ports/Printing.h"
#include "ports/RecordingCanvas.h"
#include "ports/Ui.h"
#include "ui/PrintFont.h"
#include "ui/PrinterChoice.h"

namespace ui {

class QtPrinting final : public ports::Printing {
public:
    QtPrinting(ports::Ui& ui, const PrinterChoices* choices = nullptr, QWidget* parent = nullptr);
    ~QtPrinting() override;

    ports::Canvas* begin(const ports::PrintRequest& request) override;
    bool end() override;
    void abandon() override;
    // False when the last job went to the preview and the preview closed without
    // printing it.
    bool delivered() const override { return delivered_; }

    // The parts that meet the operator and the machine, replaceable in tests.
    std::function<QStringList()> printerNames;     // the installed printers
    std::function<bool(QPrinter&)> choosePrinter;  // the printer dialog; false: cancelled
    // Shows the preview of the pages; `draw` paints them on the printer it is given.
    std::function<void(QPrinter&, const std::function<void(QPrinter*)>& draw)> showPreview;
    std::function<bool(const QString& printer, std::string_view bytes, const QString& job)> sendRaw;
    // The printer's resolution in dots per inch, nothing when unknown.
    std::function<std::optional<int>(const QString& printer)> printerResolution;

    // The printer of the last job (for tests and messages).
    const QPrinter* printer() const { return printer_.get(); }

private:
    // The pages on a printer: in their order with the raw bytes on a printer queue, all of
    // them on a file. False (with `error`) when the printer refused the pages.
    bool print(QPrinter& printer, const std::vector<ports::RecordedPage>& pages, QString* error);

    ports::Ui& ui_;
    const PrinterChoices* choices_;
    QPointer<QWidget> parent_;
    QtFontMeasure measure_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<ports::RecordingCanvas> canvas_;
    ports::PrintRequest request_;
    int dpi_ = 0;  // the resolution the pages are laid out at
    bool delivered_ = false;
};

// A job written to a PDF file instead of a printer, at the page resolution of printers;
// the file is written whole (ports/WholeFile.h).
class PdfPrinting final : public ports::Printing {
public:
    explicit PdfPrinting(QString path) : path_(std::move(path)) {}

    ports::Canvas* begin(const ports::PrintRequest& request) override;
    bool end() override;
    void abandon() override { canvas_.reset(); }

    // Why the last end() failed.
    const QString& error() const { return error_; }

private:
    QString path_;
    QString error_;
    QtFontMeasure measure_;
    std::unique_ptr<ports::RecordingCanvas> canvas_;
    ports::PrintRequest request_;
};

}  // namespace ui
