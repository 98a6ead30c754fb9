/*
 * Replays a Windows metafile (WMF) or enhanced metafile (EMF) onto a canvas through a MetafileDc,
 * record by record. Each record gets its own Bytes reader. A read past the record's end yields 0
 * and clears ok, and the drawing call for that record is then usually skipped. A record whose
 * declared length is impossible ends playback there. Only an unreadable file header makes the
 * players return false, so a damaged file still shows whatever came before the damage. Created GDI
 * objects go into the MetafileDc's slots, which the WMF player fills by free slot and the EMF
 * player by the index given in the record.
 */
#include "ticket/Metafile.h"

#include "ticket/MetafileFormat.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ticket/MetafileDc.h"
#include "xbase/Cp874.h"

namespace ticket {

namespace {

// Little-endian reads inside one record; reads past its end give 0, and `ok` turns false.
class Bytes {
public:
    explicit Bytes(std::string_view b) : b_(b) {}
    size_t size() const { return b_.size(); }
    // Written as n <= size - at so that a huge at or n cannot wrap the sum around.
    bool has(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    std::uint32_t u8(size_t at) {
        if (!has(at, 1)) return fail();
        return static_cast<unsigned char>(b_[at]);
    }
    std::uint32_t u16(size_t at) {
        if (!has(at, 2)) return fail();
        // The has check above already covers both bytes, so these inner reads cannot fail.
        return u8(at) | u8(at + 1) << 8;
    }
    std::int32_t i16(size_t at) { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(size_t at) {
        if (!has(at, 4)) return fail();
        return u16(at) | u16(at + 2) << 16;
    }
    std::int32_t i32(size_t at) { return static_cast<std::int32_t>(u32(at)); }
    float f32(size_t at) {
        std::uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::string_view sub(size_t at, size_t n) {
        if (!has(at, n)) {
            fail();
            return {};
        }
        return b_.substr(at, n);
    }
    bool ok = true;

private:
    std::uint32_t fail() {
        ok = false;
        return 0;
    }
    std::string_view b_;
};

ports::Color colorRef(std::uint32_t c) {
    return {static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)};
}

ports::PenStyle penStyle(std::uint32_t style) {
    switch (style & 0xF) {
        case 1: return ports::PenStyle::Dash;
        case 2: return ports::PenStyle::Dot;
        case 3: return ports::PenStyle::DashDot;
        case 4: return ports::PenStyle::DashDotDot;
        case 5: return ports::PenStyle::None;
        default: return ports::PenStyle::Solid;
    }
}

ports::Brush brushOf(std::uint32_t style, std::uint32_t color) {
    if (style == 1) return ports::Brush{};        // BS_NULL
    return ports::Brush::solid(colorRef(color));  // solid, and hatches drawn as their colour
}

std::string nulTerminated(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }

// UTF-16LE as code page 874.
std::string fromUtf16(Bytes& b, size_t at, size_t chars) {
    std::u32string cps;
    for (size_t i = 0; i < chars; ++i) {
        std::uint32_t c = b.u16(at + 2 * i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < chars) {
            std::uint32_t lo = b.u16(at + 2 * i + 2);
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c == 0) break;
        cps.push_back(c);
    }
    std::string out;
    for (char32_t c : cps) {
        int byte = xbase::unicodeToCp874(c);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

// ---------------------------------------------------------------- WMF

bool playWmf(std::string_view data, MetafileDc& dc) {
    Bytes all(data);
    size_t at = 0;
    // A file beginning with the placeable key carries a 22-byte extra header before the standard
    // one.
    if (all.u32(0) == wmf::kPlaceableKey) at = 22;  // the placeable header
    std::uint32_t type = all.u16(at), headerWords = all.u16(at + 2);
    // The standard header must be of type 1 or 2 and 9 words long. Its 18 bytes are then skipped
    // to reach the first record.
    if (!all.ok || (type != 1 && type != 2) || headerWords != 9) return false;
    at += 18;

    // WMF stores a point's coordinates in the order x then y here. Most other records store their
    // parameters in reverse order, which is why they read y at the lower offset.
    auto point = [](Bytes& r, size_t off) { return PointF{double(r.i16(off)), double(r.i16(off + 2))}; };
    auto points = [&](Bytes& r, size_t off, size_t n) {
        std::vector<PointF> pts;
        // The point data must fit in the record before any is read. A short record gives an empty
        // list and clears ok.
        if (!r.has(off, n * 4)) {
            r.ok = false;
            return pts;
        }
        pts.reserve(n);
        for (size_t i = 0; i < n; ++i) pts.push_back(point(r, off + 4 * i));
        return pts;
    };
    // WMF records name no index for new objects. Each creation takes the lowest free slot, which
    // is the numbering that later SelectObject and DeleteObject records use.
    auto createAt = [&](GdiObject o) { dc.createObject(dc.freeSlot(), std::move(o)); };

    while (all.has(at, 6)) {
        std::uint64_t words = all.u32(at);
        std::uint32_t fn = all.u16(at + 4);
        // The size field counts 16-bit words and includes the 6-byte record head. Fewer than 3
        // words, or a length running past the data, stops playback and the function returns true.
        if (words < 3 || words * 2 > data.size() - at) break;  // damaged: stop here
        Bytes r(data.substr(at, static_cast<size_t>(words * 2)));
        at += static_cast<size_t>(words * 2);
        const size_t p = 6;  // first parameter
        switch (fn) {
            case wmf::kEof: return true;  // EOF
            case wmf::kSetMapMode: dc.setMapMode(r.i16(p)); break;
            case wmf::kSetWindowOrg: dc.setWindowOrg(r.i16(p + 2), r.i16(p)); break;
            case wmf::kSetWindowExt: dc.setWindowExt(r.i16(p + 2), r.i16(p)); break;
            case wmf::kSetViewportOrg: dc.setViewportOrg(r.i16(p + 2), r.i16(p)); break;
            case wmf::kSetViewportExt: dc.setViewportExt(r.i16(p + 2), r.i16(p)); break;
            case wmf::kMoveTo: dc.moveTo({double(r.i16(p + 2)), double(r.i16(p))}); break;
            case wmf::kLineTo: dc.lineTo({double(r.i16(p + 2)), double(r.i16(p))}); break;
            case wmf::kPolyline: dc.polyline(points(r, p + 2, r.u16(p))); break;
            case wmf::kPolygon: dc.polygon(points(r, p + 2, r.u16(p))); break;
            case wmf::kPolyPolygon: {
                size_t n = r.u16(p);
                // The n per-polygon counts come first, 2 bytes each, and the points of all
                // polygons follow them.
                size_t off = p + 2 + 2 * n;
                std::vector<std::vector<PointF>> polys;
                // Stops at the first polygon whose points do not fit, and then nothing is drawn.
                for (size_t i = 0; i < n && r.ok; ++i) {
                    size_t count = r.u16(p + 2 + 2 * i);
                    polys.push_back(points(r, off, count));
                    off += 4 * count;
                }
                if (r.ok) dc.polyPolygon(polys);
                break;
            }
            case wmf::kRectangle:    // RECTANGLE: bottom, right, top, left
            case wmf::kEllipse:      // ELLIPSE
            case wmf::kRoundRect: {  // ROUNDRECT: height, width first
                // ROUNDRECT carries the corner size first. Skipping those 4 bytes leaves the same
                // box layout as RECTANGLE, and the round rectangle is drawn as a plain rectangle.
                size_t q = fn == wmf::kRoundRect ? p + 4 : p;
                PointF a{double(r.i16(q + 6)), double(r.i16(q + 4))}, b{double(r.i16(q + 2)), double(r.i16(q))};
                if (!r.ok) break;
                if (fn == wmf::kEllipse)
                    dc.ellipse(a, b);
                else
                    dc.rectangle(a, b);
                break;
            }
            case wmf::kTextOut: {  // TEXTOUT: count, text (padded to even), y, x
                size_t n = r.u16(p);
                // The text is padded to an even length before y and x. For example, n = 5 pads to
                // 6, so y is read at p + 8 and x at p + 10.
                size_t padded = (n + 1) & ~size_t(1);
                std::string_view s = r.sub(p + 2, n);
                PointF at2{double(r.i16(p + 2 + padded + 2)), double(r.i16(p + 2 + padded))};
                if (r.ok) dc.text(at2, s);
                break;
            }
            case wmf::kExtTextOut: {  // EXTTEXTOUT: y, x, count, options, [rectangle], text
                PointF at2{double(r.i16(p + 2)), double(r.i16(p))};
                size_t n = r.u16(p + 4);
                std::uint32_t options = r.u16(p + 6);
                // When either of option bits 0x2 or 0x4 is set, an 8-byte rectangle sits before
                // the text. The text bytes are then passed on as they are, with no conversion.
                size_t off = p + 8 + ((options & 0x6) ? 8 : 0);
                std::string_view s = r.sub(off, n);
                if (r.ok) dc.text(at2, s);
                break;
            }
            case wmf::kCreatePenIndirect: {  // CREATEPENINDIRECT: style, width (x, y), colour
                GdiObject o;
                o.kind = GdiObject::Kind::Pen;
                o.pen.style = penStyle(r.u16(p));
                // Only the x part of the pen width is used. The y part at p + 4 is skipped, and
                // the colour is read at p + 6.
                o.pen.width = r.i16(p + 2);
                o.pen.color = colorRef(r.u32(p + 6));
                createAt(o);
                break;
            }
            case wmf::kCreateBrushIndirect: {  // CREATEBRUSHINDIRECT: style, colour, hatch
                GdiObject o;
                o.kind = GdiObject::Kind::Brush;
                o.brush = brushOf(r.u16(p), r.u32(p + 2));
                createAt(o);
                break;
            }
            case wmf::kCreateFontIndirect: {  // CREATEFONTINDIRECT
                GdiObject o;
                o.kind = GdiObject::Kind::Font;
                o.font.height = r.i16(p);
                o.font.width = r.i16(p + 2);
                o.font.escapement = r.i16(p + 4);
                o.font.weight = r.i16(p + 8);
                o.font.italic = r.u8(p + 10) != 0;
                o.font.underline = r.u8(p + 11) != 0;
                o.font.strikeOut = r.u8(p + 12) != 0;
                // Takes up to 32 bytes of face name, or fewer when the record ends sooner, and
                // cuts them at the first NUL.
                std::string_view face = r.has(p + 18, 1) ? r.sub(p + 18, std::min<size_t>(32, r.size() - p - 18)) : "";
                o.font.face = nulTerminated(face);
                // Resets the failure flag so that a record cut short still creates the font, with
                // any missing fields read as 0.
                r.ok = true;  // a short face name is still a font
                createAt(o);
                break;
            }
            case wmf::kCreatePalette:          // CREATEPALETTE
            case wmf::kCreatePatternBrush:     // CREATEPATTERNBRUSH
            case wmf::kDibCreatePatternBrush:  // DIBCREATEPATTERNBRUSH
            // These objects are not drawn, but each takes a slot so that the indexes of later
            // objects stay in step with the file. Pattern brushes stand in as solid black.
            case wmf::kCreateRegion: {         // CREATEREGION: they take a slot too
                GdiObject o;
                o.kind = fn == wmf::kCreatePatternBrush || fn == wmf::kDibCreatePatternBrush ? GdiObject::Kind::Brush
                                                                                             : GdiObject::Kind::Other;
                o.brush = ports::Brush::solid({0, 0, 0});
                createAt(o);
                break;
            }
            case wmf::kSelectObject: dc.selectObject(static_cast<int>(r.u16(p))); break;
            case wmf::kDeleteObject: dc.deleteObject(static_cast<int>(r.u16(p))); break;
            case wmf::kSetTextColor: dc.setTextColor(colorRef(r.u32(p))); break;
            case wmf::kSetTextAlign: dc.setTextAlign(r.u16(p)); break;
            case wmf::kSaveDc: dc.save(); break;
            // The saved-state argument is passed on signed, as written in the record.
            case wmf::kRestoreDc: dc.restore(r.i16(p)); break;
            case wmf::kStretchDib: {  // STRETCHDIB: rop, usage, source size and place, destination, DIB
                PointF size{double(r.i16(p + 16)), double(r.i16(p + 14))};
                PointF at2{double(r.i16(p + 20)), double(r.i16(p + 18))};
                // Everything after the fixed parameters is taken as the packed DIB. With nothing
                // left, the bitmap is drawn with an empty DIB.
                std::string_view dib = r.sub(p + 22, r.size() > p + 22 ? r.size() - p - 22 : 0);
                if (r.ok) dc.bitmap(at2, size, dib);
                break;
            }
            case wmf::kDibStretchBlt: {  // DIBSTRETCHBLT: rop, source size and place, destination, DIB
                // (without a bitmap the record is a pattern fill, and no DIB is found)
                PointF size{double(r.i16(p + 14)), double(r.i16(p + 12))};
                PointF at2{double(r.i16(p + 18)), double(r.i16(p + 16))};
                std::string_view dib = r.sub(p + 20, r.size() > p + 20 ? r.size() - p - 20 : 0);
                if (r.ok) dc.bitmap(at2, size, dib);
                break;
            }
            case wmf::kDibBitBlt: {  // DIBBITBLT: rop, source place, size, destination, DIB
                PointF size{double(r.i16(p + 10)), double(r.i16(p + 8))};
                PointF at2{double(r.i16(p + 14)), double(r.i16(p + 12))};
                std::string_view dib = r.sub(p + 16, r.size() > p + 16 ? r.size() - p - 16 : 0);
                if (r.ok) dc.bitmap(at2, size, dib);
                break;
            }
            default: break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- EMF

bool playEmf(std::string_view data, MetafileDc& dc) {
    Bytes all(data);
    // The first record must be the EMF header, with the signature at byte 40. A file shorter than
    // that fails through ok.
    if (all.u32(0) != emr::kHeader || all.u32(40) != emr::kSignature || !all.ok) return false;  // EMR_HEADER, " EMF"

    auto pointsL = [](Bytes& r, size_t off, size_t n) {
        std::vector<PointF> pts;
        // Counts above kMaxPoints are refused before n * 8 is computed. This keeps the product
        // from wrapping and keeps a damaged count from reserving a huge vector.
        if (n > MetafileDc::kMaxPoints || !r.has(off, n * 8)) {
            r.ok = false;
            return pts;
        }
        pts.reserve(n);
        for (size_t i = 0; i < n; ++i) pts.push_back({double(r.i32(off + 8 * i)), double(r.i32(off + 8 * i + 4))});
        return pts;
    };
    auto pointsS = [](Bytes& r, size_t off, size_t n) {
        std::vector<PointF> pts;
        if (n > MetafileDc::kMaxPoints || !r.has(off, n * 4)) {
            r.ok = false;
            return pts;
        }
        pts.reserve(n);
        for (size_t i = 0; i < n; ++i) pts.push_back({double(r.i16(off + 4 * i)), double(r.i16(off + 4 * i + 2))});
        return pts;
    };
    auto matrix = [](Bytes& r, size_t off) {
        MetafileDc::Matrix m;
        m.m11 = r.f32(off);
        m.m12 = r.f32(off + 4);
        m.m21 = r.f32(off + 8);
        m.m22 = r.f32(off + 12);
        m.dx = r.f32(off + 16);
        m.dy = r.f32(off + 20);
        return m;
    };
    // Object indexes with the top bit set cannot be held as int and become -1.
    auto index = [](std::uint32_t ih) { return ih > 0x7FFFFFFFu ? -1 : static_cast<int>(ih); };

    size_t at = 0;
    while (all.has(at, 8)) {
        std::uint32_t type = all.u32(at);
        std::uint32_t size = all.u32(at + 4);
        // A record's size includes its 8-byte head and must be a multiple of 4 that fits in the
        // remaining data. Otherwise playback stops and the function returns true.
        if (size < 8 || size % 4 != 0 || size > data.size() - at) break;  // damaged: stop here
        Bytes r(data.substr(at, size));
        at += size;
        switch (type) {
            case emr::kEof: return true;  // EOF
            case emr::kSetMapMode: dc.setMapMode(r.i32(8)); break;
            case emr::kSetWindowExtEx: dc.setWindowExt(r.i32(8), r.i32(12)); break;
            case emr::kSetWindowOrgEx: dc.setWindowOrg(r.i32(8), r.i32(12)); break;
            case emr::kSetViewportExtEx: dc.setViewportExt(r.i32(8), r.i32(12)); break;
            case emr::kSetViewportOrgEx: dc.setViewportOrg(r.i32(8), r.i32(12)); break;
            case emr::kSetWorldTransform: {
                MetafileDc::Matrix m = matrix(r, 8);
                if (r.ok) dc.setWorldTransform(m);
                break;
            }
            case emr::kModifyWorldTransform: {
                MetafileDc::Matrix m = matrix(r, 8);
                // The mode that tells the dc how to combine the matrix is read after the six
                // floats, at byte 32.
                if (r.ok) dc.modifyWorldTransform(m, r.i32(32));
                break;
            }
            case emr::kSetTextAlign: dc.setTextAlign(r.u32(8)); break;
            case emr::kSetTextColor: dc.setTextColor(colorRef(r.u32(8))); break;
            case emr::kMoveToEx: dc.moveTo({double(r.i32(8)), double(r.i32(12))}); break;
            case emr::kLineTo: dc.lineTo({double(r.i32(8)), double(r.i32(12))}); break;
            case emr::kSaveDc: dc.save(); break;
            case emr::kRestoreDc: dc.restore(r.i32(8)); break;
            case emr::kSelectObject: {
                std::uint32_t ih = r.u32(8);
                // With the top bit set, the value names a stock object by its lower 31 bits rather
                // than a slot.
                if (ih & 0x80000000u)
                    dc.selectStock(static_cast<int>(ih & 0x7FFFFFFFu));
                else
                    dc.selectObject(index(ih));
                break;
            }
            case emr::kDeleteObject: dc.deleteObject(index(r.u32(8))); break;
            case emr::kCreatePen: {  // CREATEPEN: index, style, width (x, y), colour
                GdiObject o;
                o.kind = GdiObject::Kind::Pen;
                o.pen.style = penStyle(r.u32(12));
                o.pen.width = r.i32(16);
                // The pen width's y part at byte 20 is skipped.
                o.pen.color = colorRef(r.u32(24));
                if (r.ok) dc.createObject(index(r.u32(8)), o);
                break;
            }
            case emr::kExtCreatePen: {  // EXTCREATEPEN: index, bitmap offsets, style, width, brush style, colour
                GdiObject o;
                o.kind = GdiObject::Kind::Pen;
                // The bitmap offsets and sizes at bytes 12 to 27 are skipped, as is the brush
                // style at byte 36.
                o.pen.style = penStyle(r.u32(28));
                o.pen.width = r.i32(32);
                o.pen.color = colorRef(r.u32(40));
                if (r.ok) dc.createObject(index(r.u32(8)), o);
                break;
            }
            case emr::kCreateBrushIndirect: {  // CREATEBRUSHINDIRECT: index, style, colour, hatch
                GdiObject o;
                o.kind = GdiObject::Kind::Brush;
                o.brush = brushOf(r.u32(12), r.u32(16));
                if (r.ok) dc.createObject(index(r.u32(8)), o);
                break;
            }
            case emr::kCreateMonoBrush:            // CREATEMONOBRUSH
            case emr::kCreateDibPatternBrushPt: {  // CREATEDIBPATTERNBRUSHPT
                GdiObject o;
                o.kind = GdiObject::Kind::Brush;
                o.brush = ports::Brush::solid({0, 0, 0});
                // The placeholder brush is created even if the record is short, so the slot is
                // always taken.
                dc.createObject(index(r.u32(8)), o);
                break;
            }
            case emr::kExtCreateFontIndirectW: {  // EXTCREATEFONTINDIRECTW: index, LOGFONTW
                GdiObject o;
                o.kind = GdiObject::Kind::Font;
                o.font.height = r.i32(12);
                o.font.width = r.i32(16);
                o.font.escapement = r.i32(20);
                o.font.weight = r.i32(28);
                o.font.italic = r.u8(32) != 0;
                o.font.underline = r.u8(33) != 0;
                o.font.strikeOut = r.u8(34) != 0;
                // The face name is 32 UTF-16 units at byte 40, read only when all 64 bytes are
                // present. Otherwise the face is empty.
                o.font.face = fromUtf16(r, 40, r.has(40, 64) ? 32 : 0);
                if (r.ok) dc.createObject(index(r.u32(8)), o);
                break;
            }
            case emr::kEllipse:
            case emr::kRectangle:
            case emr::kRoundRect: {  // ELLIPSE, RECTANGLE, ROUNDRECT: a box
                // The bounds are left, top, right and bottom. A round rectangle is drawn as a
                // plain rectangle.
                PointF a{double(r.i32(8)), double(r.i32(12))}, b{double(r.i32(16)), double(r.i32(20))};
                if (!r.ok) break;
                if (type == emr::kEllipse)
                    dc.ellipse(a, b);
                else
                    dc.rectangle(a, b);
                break;
            }
            case emr::kPolyBezier:
            case emr::kPolygon:
            case emr::kPolyline:
            case emr::kPolyBezierTo:
            case emr::kPolylineTo: {  // POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO (32-bit points)
                // A 16-byte bounds rectangle comes first, then the point count at byte 24 and the
                // points from byte 28.
                std::vector<PointF> pts = pointsL(r, 28, r.u32(24));
                if (!r.ok) break;
                if (type == emr::kPolyBezier)
                    dc.polyBezier(pts);
                else if (type == emr::kPolygon)
                    dc.polygon(pts);
                else if (type == emr::kPolyline)
                    dc.polyline(pts);
                else if (type == emr::kPolyBezierTo)
                    dc.polyBezierTo(pts);
                else
                    dc.polylineTo(pts);
                break;
            }
            case emr::kPolyBezier16:
            case emr::kPolygon16:
            case emr::kPolyline16:
            case emr::kPolyBezierTo16:
            case emr::kPolylineTo16: {  // the same with 16-bit points
                std::vector<PointF> pts = pointsS(r, 28, r.u32(24));
                if (!r.ok) break;
                if (type == emr::kPolyBezier16)
                    dc.polyBezier(pts);
                else if (type == emr::kPolygon16)
                    dc.polygon(pts);
                else if (type == emr::kPolyline16)
                    dc.polyline(pts);
                else if (type == emr::kPolyBezierTo16)
                    dc.polyBezierTo(pts);
                else
                    dc.polylineTo(pts);
                break;
            }
            case emr::kPolyPolyline:
            case emr::kPolyPolygon:
            case emr::kPolyPolyline16:
            case emr::kPolyPolygon16: {  // POLYPOLYLINE, POLYPOLYGON (32-bit), and 16-bit
                bool wide = type == emr::kPolyPolyline || type == emr::kPolyPolygon;
                size_t n = r.u32(24);
                size_t total = r.u32(28);
                // n is the number of shapes and total the number of points in all of them. Both
                // are capped before the per-shape counts from byte 32 are read.
                if (!r.ok || n > MetafileDc::kMaxPoints || total > MetafileDc::kMaxPoints) break;
                size_t off = 32 + 4 * n;
                std::vector<std::vector<PointF>> shapes;
                size_t used = 0;
                for (size_t i = 0; i < n && r.ok; ++i) {
                    size_t count = r.u32(32 + 4 * i);
                    // Keeps the running sum of per-shape counts within total. Written as a
                    // subtraction so a huge count cannot wrap the sum.
                    if (count > total - used) {
                        r.ok = false;
                        break;
                    }
                    used += count;
                    shapes.push_back(wide ? pointsL(r, off, count) : pointsS(r, off, count));
                    off += count * (wide ? 8 : 4);
                }
                if (!r.ok) break;
                if (type == emr::kPolyPolygon || type == emr::kPolyPolygon16)
                    dc.polyPolygon(shapes);
                else
                    dc.polyPolyline(shapes);
                break;
            }
            case emr::kExtTextOutA:
            case emr::kExtTextOutW: {  // EXTTEXTOUTA / EXTTEXTOUTW: bounds, mode, scales, then the text's record
                PointF ref{double(r.i32(36)), double(r.i32(40))};
                size_t chars = r.u32(44);
                size_t off = r.u32(48);
                // The check on chars against the record size keeps chars * 2 from wrapping below.
                // The text offset at byte 48 counts from the start of the record.
                if (!r.ok || chars > r.size()) break;
                std::string s;
                if (type == emr::kExtTextOutW) {
                    if (!r.has(off, chars * 2)) break;
                    s = fromUtf16(r, off, chars);
                } else {
                    // ANSI text is passed on byte for byte, with no conversion.
                    s = std::string(r.sub(off, chars));
                }
                if (r.ok) dc.text(ref, s);
                break;
            }
            case emr::kStretchDiBits: {  // STRETCHDIBITS
                PointF dest{double(r.i32(24)), double(r.i32(28))};
                size_t offBmi = r.u32(48), cbBmi = r.u32(52), offBits = r.u32(56), cbBits = r.u32(60);
                PointF size{double(r.i32(72)), double(r.i32(76))};
                // The bitmap header and the pixel bits sit at separate offsets in the record, so
                // they are joined here into one packed DIB. If either part lies outside the
                // record, ok is cleared and nothing is drawn.
                std::string dib(r.sub(offBmi, cbBmi));
                dib.append(r.sub(offBits, cbBits));
                if (r.ok) dc.bitmap(dest, size, dib);
                break;
            }
            case emr::kBeginPath: dc.beginPath(); break;
            case emr::kEndPath: dc.endPath(); break;
            case emr::kCloseFigure: dc.closeFigure(); break;
            case emr::kFillPath: dc.fillPath(); break;
            case emr::kStrokeAndFillPath: dc.strokeAndFillPath(); break;
            case emr::kStrokePath: dc.strokePath(); break;
            case emr::kAbortPath: dc.abortPath(); break;
            default: break;
        }
    }
    return true;
}

}  // namespace

bool playMetafile(std::string_view bytes, bool enhanced, ports::Canvas& canvas) {
    // Each call plays onto a fresh MetafileDc, so no object slots or saved states carry over from
    // one metafile to the next.
    MetafileDc dc(canvas);
    return enhanced ? playEmf(bytes, dc) : playWmf(bytes, dc);
}

}  // namespace ticket
