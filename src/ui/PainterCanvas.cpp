/*
 * Implements the page canvas on a borrowed QPainter. Each drawing call converts the system's
 * points, pens, brushes and code page 874 texts to Qt types and paints in device units. Fonts come
 * from a cache and are remembered per requested font, so repeating setFont costs nothing. Pen and
 * brush are set on every shape call, and the brush is cleared afterwards. Raw bytes go to the
 * onRaw callback, while paper and page changes go to the optional paged device.
 */
#include "ui/PainterCanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPolygon>
#include <cmath>

#include "ui/PrintFont.h"
#include "ui/Text.h"

namespace ui {

namespace {

QColor qcolor(ports::Color c) { return QColor(c.r, c.g, c.b); }

QPolygon qpolygon(const std::vector<ports::Point>& pts) {
    QPolygon poly;
    poly.reserve(static_cast<int>(pts.size()));
    for (const ports::Point& p : pts) poly << QPoint(p.x, p.y);
    return poly;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, int dpiX, int dpiY, QPagedPaintDevice* pages)
    : p_(painter), dpiX_(dpiX), dpiY_(dpiY), pages_(pages) {
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    // A transparent background mode keeps text, dashed pens and brush patterns from painting a
    // background over what is already on the page.
    p_.setBackgroundMode(Qt::TransparentMode);
}

QPen PainterCanvas::qpen(const ports::Pen& pen) {
    // A None style gives no pen at all, so a shape draws only its fill.
    if (pen.style == ports::PenStyle::None) return QPen(Qt::NoPen);
    QPen q(qcolor(pen.color));
    // Negative widths are clamped to 0.
    q.setWidth(std::max(0, pen.width));  // 0: the thinnest line of the device
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    switch (pen.style) {
        case ports::PenStyle::Dash: q.setStyle(Qt::DashLine); break;
        case ports::PenStyle::Dot: q.setStyle(Qt::DotLine); break;
        case ports::PenStyle::DashDot: q.setStyle(Qt::DashDotLine); break;
        case ports::PenStyle::DashDotDot: q.setStyle(Qt::DashDotDotLine); break;
        default: q.setStyle(Qt::SolidLine); break;
    }
    return q;
}

QBrush PainterCanvas::qbrush(const ports::Brush& brush) {
    return brush.none ? QBrush(Qt::NoBrush) : QBrush(qcolor(brush.color));
}

void PainterCanvas::setFont(const ports::Font& font) {
    // Only a change of the requested font reaches the cache; the first call always does, as
    // haveFont_ starts false.
    if (haveFont_ && font == wanted_) return;
    wanted_ = font;
    font_ = fonts_.get(font);
    haveFont_ = true;
}

int PainterCanvas::textWidth(std::string_view text) {
    // Measuring before any setFont uses the default font, the same font text() would then draw
    // with, so measure and draw agree.
    if (!haveFont_) setFont({});
    // The advance is rounded to whole device units; a width of 42.6 is reported as 43.
    return static_cast<int>(std::lround(QFontMetricsF(font_).horizontalAdvance(qtext(text))));
}

ports::TextMetrics PainterCanvas::textMetrics() {
    if (!haveFont_) setFont({});
    QFontMetricsF m(font_);
    return {static_cast<int>(std::lround(m.ascent())), static_cast<int>(std::lround(m.descent()))};
}

void PainterCanvas::text(int x, int y, std::string_view text, ports::Align align) {
    if (text.empty()) return;
    if (!haveFont_) setFont({});
    QString q = qtext(text);
    QFontMetricsF m(font_);
    double w = m.horizontalAdvance(q);
    // The offset puts the reference point at the left edge, the right edge or the middle: a text
    // 120 wide aligned Right gets dx = -120, and centred gets -60.
    double dx = align == ports::Align::Left ? 0 : align == ports::Align::Right ? -w : -w / 2;
    // Save and restore undo the translation, rotation, font and pen, so later calls draw unturned
    // with their own settings.
    p_.save();
    p_.setFont(font_);
    p_.setPen(qcolor(color_));
    // Translating first makes the rotation turn about the reference point. The escapement is in
    // tenths of a degree, so 900 rotates by -90 degrees, which on the y-down page is a quarter
    // turn counter-clockwise.
    p_.translate(x, y);
    // The escapement turns the text about its reference point, counter-clockwise.
    if (wanted_.escapement) p_.rotate(-wanted_.escapement / 10.0);
    // y is the top of the text, so the baseline is drawn one ascent below the reference point.
    p_.drawText(QPointF(dx, m.ascent()), q);
    p_.restore();
}

void PainterCanvas::line(ports::Point from, ports::Point to, const ports::Pen& pen) {
    p_.setPen(qpen(pen));
    p_.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void PainterCanvas::polyline(const std::vector<ports::Point>& points, const ports::Pen& pen) {
    p_.setPen(qpen(pen));
    p_.drawPolyline(qpolygon(points));
}

void PainterCanvas::polygon(const std::vector<ports::Point>& points, const ports::Pen& pen, const ports::Brush& brush) {
    p_.setPen(qpen(pen));
    p_.setBrush(qbrush(brush));
    // Odd-even filling leaves the doubly covered parts of a self-crossing polygon unfilled.
    p_.drawPolygon(qpolygon(points), Qt::OddEvenFill);
    // The brush is cleared so it never carries over to a later shape.
    p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::rectangle(int left, int top, int right, int bottom, const ports::Pen& pen,
                              const ports::Brush& brush) {
    p_.setPen(qpen(pen));
    p_.setBrush(qbrush(brush));
    // Corners may come in either order, and normalized sorts them. The -1 makes the shape span
    // right minus left units: left 10 and right 20 give width 10 rather than QRect's inclusive 11.
    p_.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)).normalized().adjusted(0, 0, -1, -1));
    p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::ellipse(int left, int top, int right, int bottom, const ports::Pen& pen,
                            const ports::Brush& brush) {
    p_.setPen(qpen(pen));
    p_.setBrush(qbrush(brush));
    p_.drawEllipse(QRect(QPoint(left, top), QPoint(right, bottom)).normalized().adjusted(0, 0, -1, -1));
    p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::bitmap(int x, int y, int width, int height, std::string_view bmpFile) {
    QImage img;
    // Data that is not a loadable BMP draws nothing; an image that loads is stretched to the given
    // rectangle.
    if (!img.loadFromData(reinterpret_cast<const uchar*>(bmpFile.data()), static_cast<int>(bmpFile.size()), "BMP"))
        return;
    p_.drawImage(QRect(x, y, width, height), img);
}

void PainterCanvas::raw(std::string_view bytes) {
    // Without an onRaw handler the bytes are dropped.
    if (onRaw) onRaw(bytes);
}

void PainterCanvas::setPaperSize(int widthTenthsMm, int lengthTenthsMm) {
    // Without a paged device, or with a non-positive dimension, the call is ignored.
    if (!pages_ || widthTenthsMm <= 0 || lengthTenthsMm <= 0) return;
    pages_->setPageSize(QPageSize(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
}

void PainterCanvas::newPage() {
    // Without a paged device this does nothing, and drawing continues on the same page.
    if (pages_) pages_->newPage();
}

}  // namespace ui
