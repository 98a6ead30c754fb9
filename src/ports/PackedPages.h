#pragma once
// Recorded pages kept compactly: a page's operations packed into bytes (numbers as
// variable-length integers, each font once per job) and compressed with zlib (the job's
// first page the dictionary of the others), a few bytes an operation instead of a
// CanvasOp's couple of hundred. A long report's pages stay in memory this way for the
// print preview, which unpacks a page when it shows or prints it.
//
// PackedCanvas records like RecordingCanvas (the page being drawn is a RecordedPage) and
// packs each page as the next one begins.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ports/RecordingCanvas.h"

namespace ports {

class PackedPages {
public:
    void add(const RecordedPage& page);
    size_t size() const { return pages_.size(); }
    bool empty() const { return pages_.empty(); }
    // The page as recorded.
    RecordedPage page(size_t i) const;
    // The paper recorded for a page, tenths of a millimetre (0: the printer's).
    int widthTenthsMm(size_t i) const { return pages_[i].widthTenthsMm; }
    int lengthTenthsMm(size_t i) const { return pages_[i].lengthTenthsMm; }
    // Whether any page holds raw printer bytes.
    bool hasRaw() const { return raw_; }
    // The bytes the packed operations take (with the dictionary).
    size_t bytes() const;

private:
    struct Packed {
        int widthTenthsMm = 0, lengthTenthsMm = 0;
        size_t size = 0;  // of the operations unpacked
        std::string ops;  // compressed
    };
    int fontIndex(const Font& font);
    std::vector<Font> fonts_;
    size_t lastFont_ = 0;
    std::vector<Packed> pages_;
    std::string dictionary_;  // the first page's operations, unpacked
    bool raw_ = false;
};

class PackedCanvas final : public Canvas {
public:
    explicit PackedCanvas(int dpiX = 200, int dpiY = 200, FontMeasure* measure = nullptr);

    int dpiX() const override { return page_.dpiX(); }
    int dpiY() const override { return page_.dpiY(); }
    void setFont(const Font& font) override { page_.setFont(font); }
    void setTextColor(Color c) override { page_.setTextColor(c); }
    int textWidth(std::string_view text) override { return page_.textWidth(text); }
    TextMetrics textMetrics() override { return page_.textMetrics(); }
    void text(int x, int y, std::string_view text, Align align) override { page_.text(x, y, text, align); }
    void line(Point from, Point to, const Pen& pen) override { page_.line(from, to, pen); }
    void polyline(const std::vector<Point>& points, const Pen& pen) override { page_.polyline(points, pen); }
    void polygon(const std::vector<Point>& points, const Pen& pen, const Brush& brush) override {
        page_.polygon(points, pen, brush);
    }
    void rectangle(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) override {
        page_.rectangle(left, top, right, bottom, pen, brush);
    }
    void ellipse(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) override {
        page_.ellipse(left, top, right, bottom, pen, brush);
    }
    void bitmap(int x, int y, int width, int height, std::string_view bmpFile) override {
        page_.bitmap(x, y, width, height, bmpFile);
    }
    void raw(std::string_view bytes) override { page_.raw(bytes); }
    void setPaperSize(int widthTenthsMm, int lengthTenthsMm) override {
        page_.setPaperSize(widthTenthsMm, lengthTenthsMm);
    }
    void newPage() override;

    // Every page, the one being drawn packed too; the canvas starts afresh.
    PackedPages take();

private:
    RecordingCanvas page_;
    PackedPages pages_;
};

}  // namespace ports
