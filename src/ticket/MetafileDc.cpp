/*
 * Plays metafile drawing calls onto the canvas while keeping a device-context state. Every logical
 * point goes through the world transform, then the window origin, the map-mode scale and the
 * viewport origin, and ends up as a clamped integer device point. Pen widths are scaled the same
 * way. While a path is open, drawing calls are stored as figures in logical units; they reach the
 * canvas only when finishPath maps and draws them. Objects live in a slot table and are copied
 * into the current state when selected. Save and restore copy the whole state, including the
 * inPath flag, but not the stored figures.
 */
#include "ticket/MetafileDc.h"

#include "ticket/MetafileFormat.h"

#include <algorithm>
#include <cmath>

#include "ticket/Bitmap.h"

namespace ticket {

namespace {

constexpr double kPi = 3.14159265358979323846;

// NaN fails the first test and so maps to the lower bound. Values beyond ±1e9 are pinned there, so
// the int conversion cannot overflow.
int clampInt(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(std::lround(v));
}

// Any rotation or shear means an axis-aligned canvas rectangle or ellipse can no longer represent
// the shape, so callers fall back to polygons.
bool rotated(const MetafileDc::Matrix& m) { return m.m12 != 0 || m.m21 != 0; }

}  // namespace

MetafileDc::MetafileDc(ports::Canvas& canvas) : canvas_(canvas) {
    // A pen width of 0 stays 0 after devPen scaling, so the canvas is asked for its thinnest line.
    s_.pen.width = 0;  // the default pen draws the thinnest line
}

// --- mapping ---

void MetafileDc::setMapMode(int mode) {
    // Mode values outside kMapText..kMapAnisotropic are ignored and the current mode is kept.
    if (mode >= kMapText && mode <= kMapAnisotropic) s_.mapMode = mode;
}

void MetafileDc::setWindowExt(double x, double y) {
    // Zero extents are rejected so that scaleX and scaleY never divide by zero.
    if (x != 0 && y != 0) s_.wExt = {x, y};
}

void MetafileDc::setViewportExt(double x, double y) {
    if (x != 0 && y != 0) s_.vExt = {x, y};
}

void MetafileDc::modifyWorldTransform(const Matrix& m, int mode) {
    Matrix& w = s_.world;
    // Composes row-vector transforms, so mul(m, w) applies m first and the existing world
    // transform after it.
    auto mul = [](const Matrix& a, const Matrix& b) {  // a then b
        Matrix r;
        r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
        r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
        r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
        r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
        r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
        r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
        return r;
    };
    switch (mode) {
        case kWorldIdentity: w = Matrix{}; break;
        case kWorldLeftMultiply: w = mul(m, w); break;
        case kWorldRightMultiply: w = mul(w, m); break;
        case kWorldSet: w = m; break;
        default: break;
    }
}

double MetafileDc::scaleX() const {
    switch (s_.mapMode) {
        case kMapLoMetric: return canvas_.dpiX() / 254.0;    // 0.1 mm
        case kMapHiMetric: return canvas_.dpiX() / 2540.0;   // 0.01 mm
        case kMapLoEnglish: return canvas_.dpiX() / 100.0;   // 0.01 inch
        case kMapHiEnglish: return canvas_.dpiX() / 1000.0;  // 0.001 inch
        case kMapTwips: return canvas_.dpiX() / 1440.0;      // twips
        case kMapIsotropic:
        case kMapAnisotropic: {
            double sx = s_.vExt.x / s_.wExt.x;
            if (s_.mapMode == kMapIsotropic) {
                // Isotropic mode takes the smaller magnitude of the two axis ratios, keeping this
                // axis's sign, so shapes keep their proportions.
                double m = std::min(std::fabs(sx), std::fabs(s_.vExt.y / s_.wExt.y));
                return sx < 0 ? -m : m;
            }
            return sx;
        }
        default: return 1.0;
    }
}

double MetafileDc::scaleY() const {
    switch (s_.mapMode) {
        case kMapLoMetric:
        case kMapHiMetric:
        case kMapLoEnglish:
        case kMapHiEnglish:
        case kMapTwips:  // the fixed modes count y upwards
            // Negated so that y grows upwards, and rescaled for unequal DPI. For example,
            // LoEnglish at 300×600 dpi gives scaleX 3 and scaleY −6.
            return -scaleX() * canvas_.dpiY() / canvas_.dpiX();
        case kMapIsotropic:
        case kMapAnisotropic: {
            double sy = s_.vExt.y / s_.wExt.y;
            if (s_.mapMode == kMapIsotropic) {
                double m = std::min(std::fabs(sy), std::fabs(s_.vExt.x / s_.wExt.x));
                return sy < 0 ? -m : m;
            }
            return sy;
        }
        default: return 1.0;
    }
}

ports::Point MetafileDc::dev(PointF p) const {
    const Matrix& w = s_.world;
    double px = w.m11 * p.x + w.m21 * p.y + w.dx;
    double py = w.m12 * p.x + w.m22 * p.y + w.dy;
    // The world transform is applied before the window/viewport mapping. The clamp keeps extreme
    // coordinates inside int.
    return {clampInt((px - s_.wOrg.x) * scaleX() + s_.vOrg.x), clampInt((py - s_.wOrg.y) * scaleY() + s_.vOrg.y)};
}

std::vector<ports::Point> MetafileDc::dev(const std::vector<PointF>& pts) const {
    std::vector<ports::Point> out;
    out.reserve(pts.size());
    for (const PointF& p : pts) out.push_back(dev(p));
    return out;
}

ports::Pen MetafileDc::devPen() const {
    ports::Pen p = s_.pen;
    // The logical width is stretched by the x scale and by the length of the world transform's
    // x-axis image (m11, m12). For example, width 10 in HiMetric at 254 dpi becomes 1 pixel.
    double scale = std::fabs(scaleX()) * std::hypot(s_.world.m11, s_.world.m12);
    p.width = std::max(0, clampInt(s_.pen.width * scale));
    return p;
}

// --- objects ---

int MetafileDc::freeSlot() const {
    // Reuses the lowest freed slot first. Otherwise the next slot is the one past the end, and −1
    // is returned once kMaxObjects slots exist.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].kind == GdiObject::Kind::Free) return static_cast<int>(i);
    return objects_.size() < static_cast<size_t>(kMaxObjects) ? static_cast<int>(objects_.size()) : -1;
}

void MetafileDc::createObject(int index, GdiObject obj) {
    if (index < 0 || index >= kMaxObjects) return;
    // Growing the table fills any gap with default entries, whose kind is Free.
    if (static_cast<size_t>(index) >= objects_.size()) objects_.resize(static_cast<size_t>(index) + 1);
    objects_[static_cast<size_t>(index)] = std::move(obj);
}

void MetafileDc::selectObject(int index) {
    if (index < 0 || static_cast<size_t>(index) >= objects_.size()) return;
    const GdiObject& o = objects_[static_cast<size_t>(index)];
    // Free and Other slots leave the selected pen, brush and font unchanged.
    switch (o.kind) {
        case GdiObject::Kind::Pen: s_.pen = o.pen; break;
        case GdiObject::Kind::Brush: s_.brush = o.brush; break;
        case GdiObject::Kind::Font: s_.font = o.font; break;
        default: break;
    }
}

void MetafileDc::selectStock(int stock) {
    switch (stock) {
        // Numbers 0–4 are solid brushes from white to black, 5 is an empty brush, and 6–8 are
        // width-0 pens. The listed font numbers reset to the default LogFont; all other numbers
        // are ignored.
        case 0: s_.brush = ports::Brush::solid({255, 255, 255}); break;
        case 1: s_.brush = ports::Brush::solid({192, 192, 192}); break;
        case 2: s_.brush = ports::Brush::solid({128, 128, 128}); break;
        case 3: s_.brush = ports::Brush::solid({64, 64, 64}); break;
        case 4: s_.brush = ports::Brush::solid({0, 0, 0}); break;
        case 5: s_.brush = ports::Brush{}; break;
        case 6: s_.pen = ports::Pen{0, {255, 255, 255}, ports::PenStyle::Solid}; break;
        case 7: s_.pen = ports::Pen{0, {0, 0, 0}, ports::PenStyle::Solid}; break;
        case 8: s_.pen = ports::Pen{0, {}, ports::PenStyle::None}; break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17: s_.font = LogFont{}; break;
        default: break;
    }
}

void MetafileDc::deleteObject(int index) {
    // Only the kind is cleared. The selected state holds its own copy, so deleting a selected
    // object does not change what is drawn.
    if (index >= 0 && static_cast<size_t>(index) < objects_.size())
        objects_[static_cast<size_t>(index)].kind = GdiObject::Kind::Free;
}

void MetafileDc::save() {
    // Depth is capped at 1024. Further saves are dropped silently, so a later relative restore
    // lands on an older state.
    if (saved_.size() < 1024) saved_.push_back(s_);
}

void MetafileDc::restore(int which) {
    // A negative value counts back from the newest state (−1 is the latest); a positive value is a
    // 1-based absolute index. The chosen state and all newer ones are discarded. For example, with
    // three states saved, restore(−1) gives idx 2 and leaves two; restore(1) gives idx 0 and
    // leaves none.
    long idx = which < 0 ? static_cast<long>(saved_.size()) + which : static_cast<long>(which) - 1;
    if (idx < 0 || idx >= static_cast<long>(saved_.size())) return;
    s_ = saved_[static_cast<size_t>(idx)];
    saved_.resize(static_cast<size_t>(idx));
}

// --- drawing ---

MetafileDc::Figure& MetafileDc::openFigure() {
    // A new figure starts at the current position when there is no figure yet or the last one is
    // closed.
    if (path_.empty() || path_.back().closed) path_.push_back(Figure{{s_.pos}, false});
    return path_.back();
}

void MetafileDc::moveTo(PointF p) {
    s_.pos = p;
    // Inside a path, every moveTo starts a new figure, even if the previous figure was not closed.
    if (s_.inPath) path_.push_back(Figure{{p}, false});
}

void MetafileDc::lineTo(PointF p) {
    if (s_.inPath)
        openFigure().points.push_back(p);
    else
        canvas_.line(dev(s_.pos), dev(p), devPen());
    s_.pos = p;
}

void MetafileDc::polyline(const std::vector<PointF>& pts) {
    // Fewer than two points draw nothing. The current position is never moved by polyline.
    if (pts.size() < 2) return;
    if (s_.inPath)
        path_.push_back(Figure{pts, false});
    else
        canvas_.polyline(dev(pts), devPen());
}

void MetafileDc::polylineTo(const std::vector<PointF>& pts) {
    if (pts.empty()) return;
    if (s_.inPath) {
        Figure& f = openFigure();
        f.points.insert(f.points.end(), pts.begin(), pts.end());
    } else {
        // Prepends the current position so that the first segment starts there.
        std::vector<PointF> all{s_.pos};
        all.insert(all.end(), pts.begin(), pts.end());
        canvas_.polyline(dev(all), devPen());
    }
    s_.pos = pts.back();
}

void MetafileDc::polygon(const std::vector<PointF>& pts) {
    if (pts.size() < 2) return;
    if (s_.inPath)
        path_.push_back(Figure{pts, true});
    else
        canvas_.polygon(dev(pts), devPen(), s_.brush);
}

void MetafileDc::polyPolygon(const std::vector<std::vector<PointF>>& polys) {
    for (const auto& p : polys) polygon(p);
}

void MetafileDc::polyPolyline(const std::vector<std::vector<PointF>>& lines) {
    for (const auto& l : lines) polyline(l);
}

std::vector<PointF> MetafileDc::flattenBezier(PointF p0, const std::vector<PointF>& rest) {
    std::vector<PointF> out;
    // Each cubic segment is sampled at t = 1/16 … 1, leaving out its start point, which the caller
    // already holds. An incomplete trailing group is ignored: 7 control points give 2 segments, or
    // 32 points.
    for (size_t i = 0; i + 2 < rest.size(); i += 3) {
        PointF p1 = rest[i], p2 = rest[i + 1], p3 = rest[i + 2];
        for (int k = 1; k <= 16; ++k) {
            double t = k / 16.0, u = 1 - t;
            out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                           u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
        p0 = p3;
    }
    return out;
}

void MetafileDc::polyBezier(const std::vector<PointF>& pts) {
    if (pts.size() < 4) return;
    std::vector<PointF> line{pts[0]};
    std::vector<PointF> flat = flattenBezier(pts[0], std::vector<PointF>(pts.begin() + 1, pts.end()));
    line.insert(line.end(), flat.begin(), flat.end());
    polyline(line);
}

void MetafileDc::polyBezierTo(const std::vector<PointF>& pts) {
    if (pts.size() < 3) return;
    // The last sample equals the last segment's end point, so polylineTo leaves the current
    // position there.
    polylineTo(flattenBezier(s_.pos, pts));
}

std::vector<PointF> MetafileDc::ellipsePoints(PointF a, PointF b) {
    std::vector<PointF> pts;
    double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, rx = std::fabs(b.x - a.x) / 2, ry = std::fabs(b.y - a.y) / 2;
    // 64 points on the axis-aligned ellipse inscribed in the box. Any rotation is applied later by
    // dev.
    for (int i = 0; i < 64; ++i) {
        double t = 2 * kPi * i / 64;
        pts.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return pts;
}

void MetafileDc::rectangle(PointF a, PointF b) {
    std::vector<PointF> corners{a, {b.x, a.y}, b, {a.x, b.y}};
    if (s_.inPath || rotated(s_.world)) {
        polygon(corners);
        return;
    }
    // Corners are re-sorted because the mapping can flip an axis; fixed modes, for example, have a
    // negative y scale.
    ports::Point p = dev(a), q = dev(b);
    canvas_.rectangle(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y), devPen(),
                      s_.brush);
}

void MetafileDc::ellipse(PointF a, PointF b) {
    if (s_.inPath || rotated(s_.world)) {
        polygon(ellipsePoints(a, b));
        return;
    }
    ports::Point p = dev(a), q = dev(b);
    canvas_.ellipse(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y), devPen(), s_.brush);
}

void MetafileDc::text(PointF at, std::string_view cp874) {
    if (s_.inPath || cp874.empty()) return;
    const LogFont& lf = s_.font;
    ports::Font f;
    f.face = lf.face;
    // The height keeps the sign of lf.height, while the width is forced non-negative.
    f.height = clampInt(lf.height * std::fabs(scaleY()));
    f.width = std::abs(clampInt(lf.width * std::fabs(scaleX())));
    f.weight = lf.weight;
    f.italic = lf.italic;
    f.underline = lf.underline;
    f.strikeOut = lf.strikeOut;
    f.escapement = lf.escapement;
    canvas_.setFont(f);
    canvas_.setTextColor(s_.textColor);

    bool updateCp = s_.textAlign & kTaUpdateCp;
    ports::Point p = dev(updateCp ? s_.pos : at);
    ports::TextMetrics m = canvas_.textMetrics();
    unsigned v = s_.textAlign & kTaBaseline;
    // kTaBaseline includes kTaBottom's bit, so the masked value is 0 for top, 8 for bottom and 24
    // for baseline. With ascent 20, descent 5 and y = 100, baseline gives top 80 and bottom gives
    // 75.
    int top = v == kTaBaseline ? p.y - m.ascent : v == kTaBottom ? p.y - m.ascent - m.descent : p.y;
    // kTaCenter includes kTaRight's bit, so the masked value is 0 for left, 2 for right and 6 for
    // centre.
    unsigned h = s_.textAlign & kTaCenter;
    ports::Align align = h == kTaCenter  ? ports::Align::Centre
                         : h == kTaRight ? ports::Align::Right
                                         : ports::Align::Left;
    canvas_.text(p.x, top, cp874, align);
    // The current position advances only for left-aligned text. The width is converted back by
    // dividing by scaleX alone, ignoring the world transform.
    if (updateCp && align == ports::Align::Left) {
        double sx = scaleX();
        if (sx != 0) s_.pos.x += canvas_.textWidth(cp874) / sx;
    }
}

void MetafileDc::bitmap(PointF at, PointF size, std::string_view dib) {
    if (s_.inPath) return;
    std::optional<std::string> bmp = dibToBmp(dib);
    if (!bmp) return;
    // Only two opposite corners are mapped, and the result is normalised. An empty destination or
    // an unconvertible DIB draws nothing.
    ports::Point p = dev(at), q = dev({at.x + size.x, at.y + size.y});
    int w = std::abs(q.x - p.x), h = std::abs(q.y - p.y);
    if (w == 0 || h == 0) return;
    canvas_.bitmap(std::min(p.x, q.x), std::min(p.y, q.y), w, h, *bmp);
}

// --- paths ---

void MetafileDc::beginPath() {
    // Starting a path discards any figures left over from before.
    path_.clear();
    s_.inPath = true;
}

void MetafileDc::closeFigure() {
    if (!path_.empty() && !path_.back().closed) {
        path_.back().closed = true;
        // Closing a figure moves the current position back to its first point.
        s_.pos = path_.back().points.front();
    }
}

void MetafileDc::abortPath() {
    path_.clear();
    s_.inPath = false;
}

void MetafileDc::finishPath(bool stroke, bool fill) {
    s_.inPath = false;
    // Stroke-only draws with no brush, and fill-only draws with an invisible pen.
    ports::Pen pen = stroke ? devPen() : ports::Pen{0, {}, ports::PenStyle::None};
    ports::Brush brush = fill ? s_.brush : ports::Brush{};
    for (const Figure& f : path_) {
        if (f.points.size() < 2) continue;
        // When filling, open figures are also drawn as polygons. Figures with fewer than two
        // points are skipped, and the path is emptied afterwards.
        if (fill || f.closed) {
            canvas_.polygon(dev(f.points), pen, brush);
        } else {
            canvas_.polyline(dev(f.points), pen);
        }
    }
    path_.clear();
}

}  // namespace ticket
