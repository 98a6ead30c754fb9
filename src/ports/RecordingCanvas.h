#pragma once
// A canvas that keeps every drawing operation, page by page, in device units: the test
// double of the printer page, and the page store of the Qt print jobs (which measure text
// with the real fonts and draw the kept pages on the printer, the preview or a PDF).
// RecordingPrinting is a print-job port over it for tests.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ports/Canvas.h"
#include "ports/Printing.h"

namespace ports {

struct CanvasOp {
    enum class Kind { Text, Line, Polyline, Polygon, Rectangle, Ellipse, Bitmap, Raw };
    Kind kind = Kind::Text;
    // Text: the point and alignment; Line: from (x, y) to (x2, y2); Rectangle and Ellipse:
    // left, top, right, bottom; Bitmap: x, y, width, height.
    int x = 0, y = 0, x2 = 0, y2 = 0;
    Align align = Align::Left;
    std::string bytes;  // the text, the raw bytes, the BMP file
    Font font;          // in force for a text
    Color color;        // text colour in force for a text
    Pen pen;
    Brush brush;
    std::vector<Point> points;

    // One readable line, for test messages: "text 100,60 left 'ABC' EucrosiaUPC 8x30".
    std::string describe() const;
};

struct RecordedPage {
    // The custom paper size set on the page, tenths of a millimetre; 0 keeps the
    // printer's paper.
    int widthTenthsMm = 0;
    int lengthTenthsMm = 0;
    std::vector<CanvasOp> ops;
};

// How texts measure in a font, in device units.
class FontMeasure {
public:
    virtual ~FontMeasure() = default;
    virtual int width(const Font& font, std::string_view text) = 0;
    virtual TextMetrics metrics(const Font& font) = 0;
};

// A fixed-pitch rule for tests: every character that takes room (Thai vowel and tone
// marks above and below a consonant take none) is the font's width wide, or half its
// height when the width is 0; a character height h has an ascent of h and a descent of
// h / 5, a cell height c an ascent of 5c / 6 and the rest below.
class SimpleMeasure final : public FontMeasure {
public:
    int width(const Font& font, std::string_view text) override;
    TextMetrics metrics(const Font& font) override;
};

class RecordingCanvas final : public Canvas {
public:
    // The page's resolution; without `measure` texts measure by SimpleMeasure. The
    // measure must outlive the canvas.
    explicit RecordingCanvas(int dpiX = 200, int dpiY = 200, FontMeasure* measure = nullptr);
    RecordingCanvas(const RecordingCanvas&) = delete;
    RecordingCanvas& operator=(const RecordingCanvas&) = delete;

    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }
    void setFont(const Font& font) override { font_ = font; }
    void setTextColor(Color c) override { color_ = c; }
    int textWidth(std::string_view text) override { return measure_->width(font_, text); }
    TextMetrics textMetrics() override { return measure_->metrics(font_); }
    void text(int x, int y, std::string_view text, Align align) override;
    void line(Point from, Point to, const Pen& pen) override;
    void polyline(const std::vector<Point>& points, const Pen& pen) override;
    void polygon(const std::vector<Point>& points, const Pen& pen, const Brush& brush) override;
    void rectangle(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) override;
    void ellipse(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) override;
    void bitmap(int x, int y, int width, int height, std::string_view bmpFile) override;
    void raw(std::string_view bytes) override;
    void setPaperSize(int widthTenthsMm, int lengthTenthsMm) override;
    void newPage() override { pages.emplace_back(); }

    const Font& font() const { return font_; }

    // Every page so far; the last one is being drawn.
    std::vector<RecordedPage> pages{1};
    // The operations of every page, one describe() line each, pages separated by "page".
    std::vector<std::string> lines() const;

private:
    CanvasOp& add(CanvasOp::Kind k);
    void addBox(CanvasOp::Kind k, int left, int top, int right, int bottom, const Pen& pen, const Brush& brush);

    int dpiX_, dpiY_;
    SimpleMeasure simple_;
    FontMeasure* measure_;
    Font font_;
    Color color_;
};

// Draws the kept operations of a page on another canvas.
void replay(const RecordedPage& page, Canvas& target);

// Print jobs for tests: each job is kept with its request and its pages.
class RecordingPrinting final : public Printing {
public:
    struct Job {
        PrintRequest request;
        std::unique_ptr<RecordingCanvas> canvas;
        enum class State { Open, Ended, Abandoned } state = State::Open;
    };
    std::vector<Job> jobs;
    // The operator cancels the printer choice: begin() gives nullptr.
    bool cancelChoice = false;
    // end() reports a failure.
    bool failEnd = false;
    // The jobs go to a preview that the operator closes without printing: end() succeeds,
    // delivered() is false.
    bool previewOnly = false;
    int dpiX = 200, dpiY = 200;
    FontMeasure* measure = nullptr;

    Canvas* begin(const PrintRequest& request) override;
    bool end() override;
    void abandon() override;
    bool delivered() const override { return !previewOnly; }

    // The last job's canvas (nullptr when there is none).
    RecordingCanvas* last() { return jobs.empty() ? nullptr : jobs.back().canvas.get(); }
    // Jobs that were ended, i.e. printed.
    int printed() const;
};

}  // namespace ports
