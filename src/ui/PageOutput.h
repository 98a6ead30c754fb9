#pragma once
// Recorded pages drawn on a paged device: a printer (also inside the print preview) or a
// PDF file. A page is laid out in the device units of the printer it is for: the
// printer's own dots, as ticket fonts and pens are given in dots and used unscaled, so
// that a site's scripts look on every printer as on the printers they were written for.
// A PDF file, and a printer whose resolution is not known, take kPageDpi, the resolution
// of the usual ticket printers (8 dots a millimetre on thermal printers, 180-200 on dot
// matrix ones). The origin is the top-left corner of the printable area.
#include <QPagedPaintDevice>
#include <QString>
#include <string>
#include <vector>

#include "ports/PackedPages.h"
#include "ports/RecordingCanvas.h"

namespace ui {

inline constexpr int kPageDpi = 200;

// Draws the pages, laid out at dpiX x dpiY, each on the paper recorded for it (else the
// device's paper as it was when the drawing began), scaled when the device has another
// resolution. Raw printer bytes are left out. False (with `error`) when the device cannot
// be painted on.
bool drawPages(QPagedPaintDevice& device, const std::vector<ports::RecordedPage>& pages, int dpiX, int dpiY,
               QString* error = nullptr);
// The same for packed pages, unpacked one at a time.
bool drawPages(QPagedPaintDevice& device, const ports::PackedPages& pages, int dpiX, int dpiY,
               QString* error = nullptr);

// The pages, laid out at kPageDpi, as a PDF file written whole (ports/WholeFile.h) under
// `path`; false (with `error`) when it could not be written.
bool writePdf(const QString& path, const QString& title, const ports::PackedPages& pages, QString* error = nullptr);

// What a printer queue receives for the pages, in the order the drawing made them: runs
// of pages (one print job each) and the raw printer bytes between them. Raw bytes
// recorded before anything was drawn on a page go ahead of it; those recorded after
// something was drawn follow it (the page prints whole); consecutive raw bytes are one
// part. Each part holds either raw bytes or pages.
struct PrintPart {
    std::string raw;
    std::vector<ports::RecordedPage> pages;  // without their raw bytes
};
std::vector<PrintPart> printOrder(const std::vector<ports::RecordedPage>& pages);

}  // namespace ui
