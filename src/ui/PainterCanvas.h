#pragma once
// The page canvas over a QPainter: printers, the print preview and PDF files all draw
// through this. Device units are the painter's device pixels; dpiX()/dpiY() are given
// by whoever set the device up. Fonts are made by printFont (PrintFont.h); texts are
// code page 874 and converted here. Raw printer bytes cannot be painted: they are handed
// to `onRaw` (the print job sends them to the printer on their own).
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <functional>

#include "ports/Canvas.h"
#include "ui/PrintFont.h"

namespace ui {

class PainterCanvas final : public ports::Canvas {
public:
    // `pages` (optional) is the device that newPage() and setPaperSize() act on.
    PainterCanvas(QPainter& painter, int dpiX, int dpiY, QPagedPaintDevice* pages = nullptr);

    std::function<void(std::string_view)> onRaw;

    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }
    void setFont(const ports::Font& font) override;
    void setTextColor(ports::Color c) override { color_ = c; }
    int textWidth(std::string_view text) override;
    ports::TextMetrics textMetrics() override;
    void text(int x, int y, std::string_view text, ports::Align align) override;
    void line(ports::Point from, ports::Point to, const ports::Pen& pen) override;
    void polyline(const std::vector<ports::Point>& points, const ports::Pen& pen) override;
    void polygon(const std::vector<ports::Point>& points, const ports::Pen& pen, const ports::Brush& brush) override;
    void rectangle(int left, int top, int right, int bottom, const ports::Pen& pen, const ports::Brush& brush) override;
    void ellipse(int left, int top, int right, int bottom, const ports::Pen& pen, const ports::Brush& brush) override;
    void bitmap(int x, int y, int width, int height, std::string_view bmpFile) override;
    void raw(std::string_view bytes) override;
    // Takes effect from the next page: a page's paper is fixed once it has begun.
    void setPaperSize(int widthTenthsMm, int lengthTenthsMm) override;
    void newPage() override;

    // The pen and brush of the page for the system's pens and brushes.
    static QPen qpen(const ports::Pen& pen);
    static QBrush qbrush(const ports::Brush& brush);

private:
    QPainter& p_;
    int dpiX_, dpiY_;
    QPagedPaintDevice* pages_;
    PrintFontCache fonts_;
    ports::Font wanted_;
    QFont font_;
    bool haveFont_ = false;
    ports::Color color_;
};

}  // namespace ui
