#include "ui/PageOutput.h"

#include <QPageSize>
#include <QPainter>

#include "ui/PainterCanvas.h"

namespace ui {

namespace {

QPageSize paperOf(const ports::RecordedPage& page, const QPageSize& fallback) {
    if (page.widthTenthsMm <= 0 || page.lengthTenthsMm <= 0) return fallback;
    return QPageSize(QSizeF(page.widthTenthsMm / 10.0, page.lengthTenthsMm / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

}  // namespace

bool drawPages(QPagedPaintDevice& device, const std::vector<ports::RecordedPage>& pages, int dpiX, int dpiY,
               QString* error) {
    const QPageSize fallback = device.pageLayout().pageSize();
    if (!pages.empty()) device.setPageSize(paperOf(pages[0], fallback));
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
    PainterCanvas canvas(painter, dpiX, dpiY);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            device.setPageSize(paperOf(pages[i], fallback));
            if (!device.newPage()) {
                if (error) *error = QStringLiteral("a new page cannot be started");
                painter.end();
                return false;
            }
        }
        ports::replay(pages[i], canvas);
    }
    return painter.end();
}

std::vector<PrintPart> printOrder(const std::vector<ports::RecordedPage>& pages) {
    std::vector<PrintPart> parts;
    PrintPart pending;  // raw bytes or a run of pages, never both
    auto flush = [&] {
        if (!pending.raw.empty() || !pending.pages.empty()) parts.push_back(std::move(pending));
        pending = PrintPart();
    };
    for (const ports::RecordedPage& page : pages) {
        std::string before, after;
        ports::RecordedPage drawn = page;
        drawn.ops.clear();
        for (const ports::CanvasOp& op : page.ops) {
            if (op.kind != ports::CanvasOp::Kind::Raw)
                drawn.ops.push_back(op);
            else
                (drawn.ops.empty() ? before : after) += op.bytes;
        }
        if (!before.empty()) {
            if (!pending.pages.empty()) flush();
            pending.raw += before;
        }
        if (!pending.raw.empty()) flush();
        pending.pages.push_back(std::move(drawn));
        if (!after.empty()) {
            flush();
            pending.raw = std::move(after);
        }
    }
    flush();
    return parts;
}

}  // namespace ui
