/*
 * Records drawing calls as CanvasOp values on the last page and plays them back. Each drawing
 * method appends one op through add(). describe() and lines() render the ops as test lines, and
 * replay() repeats them on another canvas. SimpleMeasure sizes text when no FontMeasure is given.
 * RecordingPrinting opens one RecordingCanvas per job and tracks the job's state.
 */
#include "ports/RecordingCanvas.h"

#include <cstdlib>

namespace ports {

namespace {

// Thai vowel signs above and below, tone marks and the other marks that sit on a
// consonant (code page 874): they take no room on the line.
bool zeroWidth(unsigned char b) { return b == 0xD1 || (b >= 0xD4 && b <= 0xDA) || (b >= 0xE7 && b <= 0xEE); }

const char* alignName(Align a) {
    switch (a) {
        case Align::Left: return "left";
        case Align::Right: return "right";
        case Align::Centre: return "centre";
    }
    return "?";
}

std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string penText(const Pen& p) {
    if (p.style == PenStyle::None) return "pen none";
    std::string s = "pen " + std::to_string(p.width);
    // The colour is written only when it differs from a default Color, and any style other than
    // Solid shows just as "styled".
    if (!(p.color == Color{}))
        s += " rgb(" + std::to_string(p.color.r) + "," + std::to_string(p.color.g) + "," + std::to_string(p.color.b) +
             ")";
    if (p.style != PenStyle::Solid) s += " styled";
    return s;
}

std::string brushText(const Brush& b) {
    // A brush marked none adds nothing, so an unfilled shape's line ends with its pen.
    if (b.none) return "";
    return " fill rgb(" + std::to_string(b.color.r) + "," + std::to_string(b.color.g) + "," +
           std::to_string(b.color.b) + ")";
}

std::string pointsText(const std::vector<Point>& pts) {
    std::string s;
    for (const Point& p : pts) s += " " + xy(p.x, p.y);
    return s;
}

}  // namespace

std::string CanvasOp::describe() const {
    switch (kind) {
        case Kind::Text:
            return "text " + xy(x, y) + " " + alignName(align) + " '" + bytes + "' " + font.face + " " +
                   std::to_string(font.width) + "x" + std::to_string(font.height);
        case Kind::Line: return "line " + xy(x, y) + " " + xy(x2, y2) + " " + penText(pen);
        case Kind::Polyline: return "polyline" + pointsText(points) + " " + penText(pen);
        case Kind::Polygon: return "polygon" + pointsText(points) + " " + penText(pen) + brushText(brush);
        case Kind::Rectangle: return "rectangle " + xy(x, y) + " " + xy(x2, y2) + " " + penText(pen) + brushText(brush);
        case Kind::Ellipse: return "ellipse " + xy(x, y) + " " + xy(x2, y2) + " " + penText(pen) + brushText(brush);
        case Kind::Bitmap:
            return "bitmap " + xy(x, y) + " " + std::to_string(x2) + "x" + std::to_string(y2) + " (" +
                   std::to_string(bytes.size()) + " bytes)";
        case Kind::Raw: return "raw " + std::to_string(bytes.size()) + " bytes";
    }
    return "?";
}

// Without a measure the canvas points at its own simple_, which is why copying is deleted: a copy
// would still measure through the source's member.
RecordingCanvas::RecordingCanvas(int dpiX, int dpiY, FontMeasure* measure)
    : dpiX_(dpiX), dpiY_(dpiY), measure_(measure ? measure : &simple_) {}

TextMetrics SimpleMeasure::metrics(const Font& font) {
    // A negative height is a character height: -30 gives ascent 30, descent 6. A positive one is a
    // cell height: 30 gives ascent 30*5/6 = 25 and descent 5, and 31 gives 25 and 6, since the
    // division truncates.
    if (font.height < 0) return {-font.height, -font.height / 5};
    int ascent = font.height * 5 / 6;
    return {ascent, font.height - ascent};
}

int SimpleMeasure::width(const Font& font, std::string_view text) {
    // Width 8 makes "ABC" 24 wide; width 0 with height -30 makes each character 15 wide.
    int each = font.width > 0 ? font.width : std::abs(font.height) / 2;
    int n = 0;
    for (char c : text)
        if (!zeroWidth(static_cast<unsigned char>(c))) ++n;
    return n * each;
}

CanvasOp& RecordingCanvas::add(CanvasOp::Kind k) {
    // Every op goes onto the last page; pages starts with one and newPage() appends, so there is a
    // page to add to.
    CanvasOp& op = pages.back().ops.emplace_back();
    op.kind = k;
    return op;
}

void RecordingCanvas::text(int x, int y, std::string_view text, Align align) {
    CanvasOp& op = add(CanvasOp::Kind::Text);
    op.x = x;
    op.y = y;
    op.align = align;
    op.bytes = std::string(text);
    // The font and colour in force are kept with each text so replay() can set them again before
    // drawing it.
    op.font = font_;
    op.color = color_;
}

void RecordingCanvas::line(Point from, Point to, const Pen& pen) {
    CanvasOp& op = add(CanvasOp::Kind::Line);
    op.x = from.x;
    op.y = from.y;
    op.x2 = to.x;
    op.y2 = to.y;
    op.pen = pen;
}

void RecordingCanvas::polyline(const std::vector<Point>& points, const Pen& pen) {
    CanvasOp& op = add(CanvasOp::Kind::Polyline);
    op.points = points;
    op.pen = pen;
}

void RecordingCanvas::polygon(const std::vector<Point>& points, const Pen& pen, const Brush& brush) {
    CanvasOp& op = add(CanvasOp::Kind::Polygon);
    op.points = points;
    op.pen = pen;
    op.brush = brush;
}

void RecordingCanvas::rectangle(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) {
    addBox(CanvasOp::Kind::Rectangle, left, top, right, bottom, pen, brush);
}

void RecordingCanvas::ellipse(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) {
    addBox(CanvasOp::Kind::Ellipse, left, top, right, bottom, pen, brush);
}

void RecordingCanvas::addBox(CanvasOp::Kind k, int left, int top, int right, int bottom, const Pen& pen,
                             const Brush& brush) {
    CanvasOp& op = add(k);
    op.x = left;
    op.y = top;
    op.x2 = right;
    op.y2 = bottom;
    op.pen = pen;
    op.brush = brush;
}

void RecordingCanvas::bitmap(int x, int y, int width, int height, std::string_view bmpFile) {
    CanvasOp& op = add(CanvasOp::Kind::Bitmap);
    op.x = x;
    op.y = y;
    // A bitmap keeps its width and height in x2 and y2, which describe() and replay() read back
    // that way.
    op.x2 = width;
    op.y2 = height;
    op.bytes = std::string(bmpFile);
}

void RecordingCanvas::raw(std::string_view bytes) { add(CanvasOp::Kind::Raw).bytes = std::string(bytes); }

void RecordingCanvas::setPaperSize(int widthTenthsMm, int lengthTenthsMm) {
    // Only the page being drawn takes the size; later pages start at 0, the printer's paper.
    pages.back().widthTenthsMm = widthTenthsMm;
    pages.back().lengthTenthsMm = lengthTenthsMm;
}

std::vector<std::string> RecordingCanvas::lines() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Two pages of one op each give {op, "page", op}: the marker goes before every page but
        // the first.
        if (i) out.push_back("page");
        for (const CanvasOp& op : pages[i].ops) out.push_back(op.describe());
    }
    return out;
}

void replay(const RecordedPage& page, Canvas& target) {
    using K = CanvasOp::Kind;
    for (const CanvasOp& op : page.ops) {
        switch (op.kind) {
            case K::Text:
                // Font and colour are set again before every text, since ops of other kinds carry
                // none.
                target.setFont(op.font);
                target.setTextColor(op.color);
                target.text(op.x, op.y, op.bytes, op.align);
                break;
            case K::Line: target.line({op.x, op.y}, {op.x2, op.y2}, op.pen); break;
            case K::Polyline: target.polyline(op.points, op.pen); break;
            case K::Polygon: target.polygon(op.points, op.pen, op.brush); break;
            case K::Rectangle: target.rectangle(op.x, op.y, op.x2, op.y2, op.pen, op.brush); break;
            case K::Ellipse: target.ellipse(op.x, op.y, op.x2, op.y2, op.pen, op.brush); break;
            case K::Bitmap: target.bitmap(op.x, op.y, op.x2, op.y2, op.bytes); break;
            case K::Raw: target.raw(op.bytes); break;
        }
    }
}

Canvas* RecordingPrinting::begin(const PrintRequest& request) {
    // A cancelled choice records no job at all.
    if (cancelChoice) return nullptr;
    Job& j = jobs.emplace_back();
    j.request = request;
    // Each job draws on a canvas of its own, at the dpi and measure set on this object when the
    // job began.
    j.canvas = std::make_unique<RecordingCanvas>(dpiX, dpiY, measure);
    return j.canvas.get();
}

bool RecordingPrinting::end() {
    // Only the last job is ended, and only while it is open; with no job, or one already ended or
    // abandoned, end() fails.
    if (jobs.empty() || jobs.back().state != Job::State::Open) return false;
    if (failEnd) {
        // A failed end leaves the job abandoned, so printed() does not count it.
        jobs.back().state = Job::State::Abandoned;
        return false;
    }
    jobs.back().state = Job::State::Ended;
    return true;
}

void RecordingPrinting::abandon() {
    if (!jobs.empty() && jobs.back().state == Job::State::Open) jobs.back().state = Job::State::Abandoned;
}

int RecordingPrinting::printed() const {
    int n = 0;
    for (const Job& j : jobs)
        if (j.state == Job::State::Ended) ++n;
    return n;
}

}  // namespace ports
