#pragma once
// Print jobs written into a PDF file page by page as they are drawn, for long printouts:
// nothing of a page is kept once the next begins, so a report of thousands of pages costs
// the memory of one (the print jobs of src/ui record every page first, which the preview
// needs). The page is laid out at the printers' resolution (ui::kPageDpi) with the page
// fonts (ui::printFont); texts of plain ASCII go out as glyph runs measured from the
// font's own advances, other texts (Thai) are shaped by Qt once and kept as glyph runs (a
// report repeats its names page after page). Pages are compressed at zlib's fastest level
// (PdfStream.cpp says how). The file is written whole (ports/WholeFile.h): put in place
// when the job ends, so a stopped job or a full disk leaves no half-written PDF under that
// name, and an older file as it was.
#include <QString>
#include <memory>

#include "ports/Printing.h"

namespace ui {

class PdfStreamPrinting final : public ports::Printing {
public:
    explicit PdfStreamPrinting(QString path);
    ~PdfStreamPrinting() override;

    ports::Canvas* begin(const ports::PrintRequest& request) override;
    bool end() override;
    void abandon() override;

    // Why the last end() failed.
    const QString& error() const { return error_; }

    class Canvas;

private:
    QString path_, error_;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace ui
