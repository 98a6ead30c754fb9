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

std::string rawBytes(const std::vector<ports::RecordedPage>& pages) {
    std::string out;
    for (const auto& page : pages)
        for (const auto& op : page.ops)
            if (op.kind == ports::CanvasOp::Kind::Raw) out += op.bytes;
    return out;
}

}  // namespace ui
