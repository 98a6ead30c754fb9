#pragma once
// A printer page to draw on, in the page's device units (dots): the origin is the top-left
// corner of the printable area, x grows to the right and y downwards, and dpiX()/dpiY()
// say how many units make an inch. Tickets, reports and the audit list all print through
// this; the Qt implementation (src/ui) serves printers, the print preview and PDF files,
// RecordingCanvas keeps every operation for tests.
//
// Texts are code page 874 bytes, as everywhere inside the system; the Qt implementation
// converts them. Text is always written with a transparent background.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ports {

struct Color {
    int r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};

// A font as the system stores it: a face name and a width and height in the page's
// device units. A negative height asks for that character (em) height, a positive one
// for that cell height (ascent plus descent), 0 for a default size; width 0 keeps the
// face's own proportions, any other width is the average character width wanted.
struct Font {
    std::string face;
    int width = 0;
    int height = 0;
    int weight = 400;  // 100 thin .. 400 normal .. 700 bold .. 900
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int escapement = 0;  // text angle in tenths of a degree, counter-clockwise
    bool operator==(const Font&) const = default;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, None };

struct Pen {
    int width = 1;  // device units; 0 draws the thinnest line the device has
    Color color;
    PenStyle style = PenStyle::Solid;
    bool operator==(const Pen&) const = default;
};

// A fill; `none` leaves the inside of a shape as it is.
struct Brush {
    bool none = true;
    Color color;
    bool operator==(const Brush&) const = default;
    static Brush solid(Color c) { return Brush{false, c}; }
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

enum class Align { Left, Right, Centre };

// The vertical measures of a font, in device units: the cell is ascent + descent high and
// the baseline lies `ascent` below its top.
struct TextMetrics {
    int ascent = 0;
    int descent = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;

    // The font and colour of the texts that follow.
    virtual void setFont(const Font& font) = 0;
    virtual void setTextColor(Color c) = 0;
    // How wide `text` is in the current font, in device units.
    virtual int textWidth(std::string_view text) = 0;
    virtual TextMetrics textMetrics() = 0;
    // Writes `text` in the current font with the top of its cell at y; x is its left
    // edge, its right edge or its centre as `align` says.
    virtual void text(int x, int y, std::string_view text, Align align = Align::Left) = 0;

    virtual void line(Point from, Point to, const Pen& pen) = 0;
    virtual void polyline(const std::vector<Point>& points, const Pen& pen) = 0;
    // A closed shape, filled (with the alternate rule) then outlined.
    virtual void polygon(const std::vector<Point>& points, const Pen& pen, const Brush& brush) = 0;
    virtual void rectangle(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) = 0;
    virtual void ellipse(int left, int top, int right, int bottom, const Pen& pen, const Brush& brush) = 0;

    // A picture given as the bytes of a BMP file, drawn into the width x height units at
    // (x, y); its own size is its pixel width and height, one pixel per unit.
    virtual void bitmap(int x, int y, int width, int height, std::string_view bmpFile) = 0;

    // Bytes passed to the printer unchanged (printer commands of the site's own).
    virtual void raw(std::string_view bytes) = 0;

    // The paper of the page being drawn, in tenths of a millimetre: the page is rebuilt
    // with this custom size (what was already drawn on it stays).
    virtual void setPaperSize(int widthTenthsMm, int lengthTenthsMm) = 0;

    // Ends the page and starts another.
    virtual void newPage() = 0;
};

}  // namespace ports
