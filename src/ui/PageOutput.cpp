/*
 * Paints recorded pages on paged devices and orders them for a printer queue. Both drawPages
 * overloads wrap their pages in a PageSource of count, paper and draw callbacks. drawSource then
 * runs one painter over the device for all pages, setting each page's paper before it begins.
 * writePdf sends packed pages through it into a PDF writer over a whole-file device and commits
 * the file only on success. printOrder separates each page's raw printer bytes from its drawing,
 * so the two can be sent as separate parts.
 */
#include "ui/PageOutput.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

#include "ui/PainterCanvas.h"
#include "ui/WholeFileDevice.h"

namespace ui {

namespace {

// Sizes are tenths of a millimetre: 800 x 1500 gives an exact 80 x 150 mm page. A non-positive
// dimension means nothing was recorded, so the device's paper from before drawing is kept.
QPageSize paperOf(int widthTenthsMm, int lengthTenthsMm, const QPageSize& fallback) {
    if (widthTenthsMm <= 0 || lengthTenthsMm <= 0) return fallback;
    return QPageSize(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

// The pages by number: their count, their paper and the page itself.
struct PageSource {
    size_t count;
    std::function<QPageSize(size_t, const QPageSize&)> paper;
    std::function<void(size_t, ports::Canvas&)> draw;
};

bool drawSource(QPagedPaintDevice& device, const PageSource& pages, int dpiX, int dpiY, QString* error) {
    const QPageSize fallback = device.pageLayout().pageSize();
    // The first page's paper is set before the painter begins, because page 0 starts with begin()
    // and gets no newPage call.
    if (pages.count > 0) device.setPageSize(pages.paper(0, fallback));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) *error = QStringLiteral("the page cannot be drawn on");
        return false;
    }
    // A device of another resolution (a printer chosen again in the preview) shows the
    // page at the same size.
    if (device.logicalDpiX() != dpiX || device.logicalDpiY() != dpiY)
        painter.scale(static_cast<double>(device.logicalDpiX()) / dpiX,
                      static_cast<double>(device.logicalDpiY()) / dpiY);
    // The canvas keeps the layout resolution, so replayed coordinates stay in layout dots and the
    // scale above maps them onto the device.
    PainterCanvas canvas(painter, dpiX, dpiY);
    for (size_t i = 0; i < pages.count; ++i) {
        if (i > 0) {
            // The fallback is the paper read before any page was set, so a page without a recorded
            // size never inherits the previous page's paper.
            device.setPageSize(pages.paper(i, fallback));
            if (!device.newPage()) {
                if (error) *error = QStringLiteral("a new page cannot be started");
                painter.end();
                return false;
            }
        }
        pages.draw(i, canvas);
    }
    // Ending the painter finishes the last page, and its result stands for the whole drawing.
    return painter.end();
}

}  // namespace

bool drawPages(QPagedPaintDevice& device, const std::vector<ports::RecordedPage>& pages, int dpiX, int dpiY,
               QString* error) {
    return drawSource(device,
                      {pages.size(),
                       [&](size_t i, const QPageSize& fallback) {
                           return paperOf(pages[i].widthTenthsMm, pages[i].lengthTenthsMm, fallback);
                       },
                       [&](size_t i, ports::Canvas& canvas) { ports::replay(pages[i], canvas); }},
                      dpiX, dpiY, error);
}

bool drawPages(QPagedPaintDevice& device, const ports::PackedPages& pages, int dpiX, int dpiY, QString* error) {
    return drawSource(device,
                      {pages.size(),
                       [&](size_t i, const QPageSize& fallback) {
                           return paperOf(pages.widthTenthsMm(i), pages.lengthTenthsMm(i), fallback);
                       },
                       [&](size_t i, ports::Canvas& canvas) { ports::replay(pages.page(i), canvas); }},
                      dpiX, dpiY, error);
}

bool writePdf(const QString& path, const QString& title, const ports::PackedPages& pages, QString* error) {
    WholeFileDevice file(path);
    bool drawn = false;
    QString why;
    {
        // The writer lives in its own scope so that it is destroyed, finishing its output, before
        // the file's size is read and the file is committed.
        QPdfWriter w(&file);
        w.setResolution(kPageDpi);
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setTitle(title);
        w.setCreator(QStringLiteral("truckscale"));
        // Layout and device resolution are both kPageDpi, so nothing is scaled; drawing is only
        // tried when the file opened.
        drawn = file.isOpen() && drawPages(w, pages, kPageDpi, kPageDpi, &why);
    }
    // An empty file also counts as a failure. On any failure the partial file is dropped, and the
    // file device's error is reported in preference to the drawing's.
    if (drawn && file.file().size() > 0 && file.commit()) return true;
    file.abandon();
    if (error) *error = file.errorText().isEmpty() ? why : file.errorText();
    return false;
}

std::vector<PrintPart> printOrder(const std::vector<ports::RecordedPage>& pages) {
    std::vector<PrintPart> parts;
    PrintPart pending;  // raw bytes or a run of pages, never both
    auto flush = [&] {
        // Empty parts are never pushed, so flush may be called when nothing is pending.
        if (!pending.raw.empty() || !pending.pages.empty()) parts.push_back(std::move(pending));
        pending = PrintPart();
    };
    for (const ports::RecordedPage& page : pages) {
        std::string before, after;
        // The copy keeps the page's paper and other fields, but its ops are refilled with the
        // drawing operations only.
        ports::RecordedPage drawn = page;
        drawn.ops.clear();
        for (const ports::CanvasOp& op : page.ops) {
            if (op.kind != ports::CanvasOp::Kind::Raw)
                drawn.ops.push_back(op);
            else
                (drawn.ops.empty() ? before : after) += op.bytes;
        }
        if (!before.empty()) {
            // Raw bytes may not join a part that holds pages, so that run is closed first. A
            // previous page's trailing bytes still pending merge with these into one part.
            if (!pending.pages.empty()) flush();
            pending.raw += before;
        }
        // The page then needs a page run, so a pending raw part is closed. Pages with no raw bytes
        // between them share one run, and so one job.
        if (!pending.raw.empty()) flush();
        pending.pages.push_back(std::move(drawn));
        // Trailing bytes close the run holding this page and start a raw part, which the next
        // page's leading bytes may extend.
        if (!after.empty()) {
            flush();
            pending.raw = std::move(after);
        }
    }
    flush();
    return parts;
}

}  // namespace ui
