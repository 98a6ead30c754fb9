#pragma once
// The drawing state a metafile plays against, in the manner of a Windows device context:
// the mapping from logical to device units (mapping mode, window and viewport, world
// transform), the current position, the selected pen, brush and font, the text colour
// and alignment, the table of objects the records create, saved states, and an open
// path. The metafile readers (Metafile.cpp) turn records into calls of this class, in
// logical units; it draws on the canvas in device units.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/Canvas.h"
#include "ticket/MetafileFormat.h"

namespace ticket {

struct PointF {
    double x = 0, y = 0;
};

// A font as a metafile describes it: sizes in logical units.
struct LogFont {
    std::string face = "Arial";
    int height = 0;
    int width = 0;
    int escapement = 0;
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
};

struct GdiObject {
    enum class Kind { Free, Pen, Brush, Font, Other } kind = Kind::Free;
    ports::Pen pen;  // width in logical units
    ports::Brush brush;
    LogFont font;
};

// Text alignment flags of SetTextAlign.
enum : unsigned {
    kTaUpdateCp = 1,
    kTaRight = 2,
    kTaCenter = 6,
    kTaBottom = 8,
    kTaBaseline = 24,
};

class MetafileDc {
public:
    explicit MetafileDc(ports::Canvas& canvas);

    // --- mapping ---
    void setMapMode(int mode);
    void setWindowOrg(double x, double y) { s_.wOrg = {x, y}; }
    void setWindowExt(double x, double y);
    void setViewportOrg(double x, double y) { s_.vOrg = {x, y}; }
    void setViewportExt(double x, double y);
    // World transform (enhanced metafiles): x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
    struct Matrix {
        double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    };
    void setWorldTransform(const Matrix& m) { s_.world = m; }
    // mode 1 identity, 2 m * world, 3 world * m, 4 set.
    void modifyWorldTransform(const Matrix& m, int mode);

    // --- objects: `index` is a slot of the object table ---
    // The lowest free slot (metafiles take slots in this order), or -1 when the table is full.
    int freeSlot() const;
    void createObject(int index, GdiObject obj);
    void selectObject(int index);
    void selectStock(int stock);
    void deleteObject(int index);

    void setTextColor(ports::Color c) { s_.textColor = c; }
    void setTextAlign(unsigned flags) { s_.textAlign = flags; }
    void save();
    void restore(int which);  // negative: that many back; positive: that saved state

    // --- drawing, in logical units ---
    void moveTo(PointF p);
    void lineTo(PointF p);
    void polyline(const std::vector<PointF>& pts);
    void polylineTo(const std::vector<PointF>& pts);
    void polygon(const std::vector<PointF>& pts);
    void polyPolygon(const std::vector<std::vector<PointF>>& polys);
    void polyPolyline(const std::vector<std::vector<PointF>>& lines);
    void polyBezier(const std::vector<PointF>& pts);    // start point and groups of three
    void polyBezierTo(const std::vector<PointF>& pts);  // groups of three from the current position
    void rectangle(PointF a, PointF b);
    void ellipse(PointF a, PointF b);
    // A text at the reference point (the current position with TA_UPDATECP).
    void text(PointF at, std::string_view cp874);
    // A packed DIB into the destination rectangle (logical units).
    void bitmap(PointF at, PointF size, std::string_view dib);

    // --- paths ---
    void beginPath();
    void endPath() { s_.inPath = false; }
    void closeFigure();
    void strokePath() { finishPath(true, false); }
    void fillPath() { finishPath(false, true); }
    void strokeAndFillPath() { finishPath(true, true); }
    void abortPath();

    // Slots an object table may have, at most.
    static constexpr int kMaxObjects = 4096;
    // Points a shape may have, at most (a record claiming more is damaged).
    static constexpr std::size_t kMaxPoints = 1u << 20;

private:
    struct Figure {
        std::vector<PointF> points;  // logical units
        bool closed = false;
    };
    struct State {
        int mapMode = kMapText;
        PointF wOrg{0, 0}, wExt{1, 1}, vOrg{0, 0}, vExt{1, 1};
        Matrix world;
        PointF pos{0, 0};
        ports::Pen pen;  // logical width
        ports::Brush brush = ports::Brush::solid({255, 255, 255});
        LogFont font;
        ports::Color textColor;
        unsigned textAlign = 0;
        bool inPath = false;
    };

    ports::Point dev(PointF p) const;
    std::vector<ports::Point> dev(const std::vector<PointF>& pts) const;
    double scaleX() const;
    double scaleY() const;
    ports::Pen devPen() const;
    void finishPath(bool stroke, bool fill);
    Figure& openFigure();
    static std::vector<PointF> flattenBezier(PointF p0, const std::vector<PointF>& rest);
    static std::vector<PointF> ellipsePoints(PointF a, PointF b);

    ports::Canvas& canvas_;
    State s_;
    std::vector<State> saved_;
    std::vector<GdiObject> objects_;
    std::vector<Figure> path_;
};

}  // namespace ticket
