/*
 * Declares only constants and two enums, no code: the record numbers of Windows metafiles (16-bit
 * function numbers in `wmf`) and of enhanced metafiles (32-bit record types in `emr`), plus the
 * mapping modes and world-transform modes that some of those records carry as parameters. The two
 * namespaces reuse names such as kPolygon and kEof with different values, so a reader of one
 * format must use the constants of its own namespace. Both enums have int as their underlying
 * type, so they compare directly with integer parameters.
 */
#pragma once
// The record types and constants of the two metafile formats a ticket script may draw
// (Windows metafiles, with or without the placeable header, and enhanced metafiles), by
// their names in the formats' descriptions.
#include <cstdint>

namespace ticket {

// Windows metafile (WMF) record functions.
namespace wmf {
// Unlike the function numbers below, this is a 32-bit key, compared as a whole with the first four
// bytes of a placeable file, before any record.
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;  // the placeable header's first bytes
// A record with function 0 ends the record stream.
inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kSaveDc = 0x001E;
inline constexpr std::uint16_t kCreatePalette = 0x00F7;
inline constexpr std::uint16_t kSetMapMode = 0x0103;
inline constexpr std::uint16_t kRestoreDc = 0x0127;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kSetTextAlign = 0x012E;
inline constexpr std::uint16_t kDibCreatePatternBrush = 0x0142;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
inline constexpr std::uint16_t kCreatePatternBrush = 0x01F9;
inline constexpr std::uint16_t kSetTextColor = 0x0209;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kSetViewportOrg = 0x020D;
inline constexpr std::uint16_t kSetViewportExt = 0x020E;
inline constexpr std::uint16_t kLineTo = 0x0213;
inline constexpr std::uint16_t kMoveTo = 0x0214;
inline constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
inline constexpr std::uint16_t kCreateFontIndirect = 0x02FB;
inline constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
inline constexpr std::uint16_t kPolygon = 0x0324;
inline constexpr std::uint16_t kPolyline = 0x0325;
inline constexpr std::uint16_t kEllipse = 0x0418;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kTextOut = 0x0521;
inline constexpr std::uint16_t kPolyPolygon = 0x0538;
inline constexpr std::uint16_t kRoundRect = 0x061C;
inline constexpr std::uint16_t kCreateRegion = 0x06FF;
inline constexpr std::uint16_t kDibBitBlt = 0x0940;
inline constexpr std::uint16_t kExtTextOut = 0x0A32;
inline constexpr std::uint16_t kDibStretchBlt = 0x0B41;
inline constexpr std::uint16_t kStretchDib = 0x0F43;
}  // namespace wmf

// Enhanced metafile (EMF) record types.
namespace emr {
// The header record carries this 32-bit value at a fixed place; the name in quotes is the bytes as
// stored in little-endian order.
inline constexpr std::uint32_t kSignature = 0x464D4520u;  // " EMF" in the header record
// The header is the first record of an enhanced metafile.
inline constexpr std::uint32_t kHeader = 1;
inline constexpr std::uint32_t kPolyBezier = 2;
inline constexpr std::uint32_t kPolygon = 3;
inline constexpr std::uint32_t kPolyline = 4;
inline constexpr std::uint32_t kPolyBezierTo = 5;
inline constexpr std::uint32_t kPolylineTo = 6;
inline constexpr std::uint32_t kPolyPolyline = 7;
inline constexpr std::uint32_t kPolyPolygon = 8;
inline constexpr std::uint32_t kSetWindowExtEx = 9;
inline constexpr std::uint32_t kSetWindowOrgEx = 10;
inline constexpr std::uint32_t kSetViewportExtEx = 11;
inline constexpr std::uint32_t kSetViewportOrgEx = 12;
inline constexpr std::uint32_t kEof = 14;
inline constexpr std::uint32_t kSetMapMode = 17;
inline constexpr std::uint32_t kSetTextAlign = 22;
inline constexpr std::uint32_t kSetTextColor = 24;
inline constexpr std::uint32_t kMoveToEx = 27;
inline constexpr std::uint32_t kSaveDc = 33;
inline constexpr std::uint32_t kRestoreDc = 34;
// Replaces the world transform outright, whereas the next record combines with it according to a
// WorldTransformMode value.
inline constexpr std::uint32_t kSetWorldTransform = 35;
inline constexpr std::uint32_t kModifyWorldTransform = 36;
inline constexpr std::uint32_t kSelectObject = 37;
inline constexpr std::uint32_t kCreatePen = 38;
inline constexpr std::uint32_t kCreateBrushIndirect = 39;
inline constexpr std::uint32_t kDeleteObject = 40;
inline constexpr std::uint32_t kEllipse = 42;
inline constexpr std::uint32_t kRectangle = 43;
inline constexpr std::uint32_t kRoundRect = 44;
inline constexpr std::uint32_t kLineTo = 54;
// Records between BEGINPATH and ENDPATH build a path instead of drawing; FILLPATH, STROKEPATH or
// STROKEANDFILLPATH then draws it, and ABORTPATH discards it.
inline constexpr std::uint32_t kBeginPath = 59;
inline constexpr std::uint32_t kEndPath = 60;
inline constexpr std::uint32_t kCloseFigure = 61;
inline constexpr std::uint32_t kFillPath = 62;
inline constexpr std::uint32_t kStrokeAndFillPath = 63;
inline constexpr std::uint32_t kStrokePath = 64;
inline constexpr std::uint32_t kAbortPath = 68;
inline constexpr std::uint32_t kStretchDiBits = 81;
inline constexpr std::uint32_t kExtCreateFontIndirectW = 82;
inline constexpr std::uint32_t kExtTextOutA = 83;
inline constexpr std::uint32_t kExtTextOutW = 84;
// Each 16-bit-point variant is its 32-bit counterpart plus 83, in the same order: kPolygon 3 + 83
// = 86 = kPolygon16.
inline constexpr std::uint32_t kPolyBezier16 = 85;
inline constexpr std::uint32_t kPolygon16 = 86;
inline constexpr std::uint32_t kPolyline16 = 87;
inline constexpr std::uint32_t kPolyBezierTo16 = 88;
inline constexpr std::uint32_t kPolylineTo16 = 89;
inline constexpr std::uint32_t kPolyPolyline16 = 90;
inline constexpr std::uint32_t kPolyPolygon16 = 91;
inline constexpr std::uint32_t kCreateMonoBrush = 93;
inline constexpr std::uint32_t kCreateDibPatternBrushPt = 94;
inline constexpr std::uint32_t kExtCreatePen = 95;
}  // namespace emr

// Mapping modes (SETMAPMODE).
enum MapMode : int {
    // The fixed modes turn logical units into physical sizes: one inch is 254 units in
    // kMapLoMetric (254 × 0.1 mm = 25.4 mm) and 1440 in kMapTwips.
    kMapText = 1,         // device units
    kMapLoMetric = 2,     // 0.1 mm
    kMapHiMetric = 3,     // 0.01 mm
    kMapLoEnglish = 4,    // 0.01 inch
    kMapHiEnglish = 5,    // 0.001 inch
    kMapTwips = 6,        // 1/1440 inch
    // The two window-to-viewport modes take their scale from the window and viewport extents set
    // by SETWINDOWEXT and SETVIEWPORTEXT.
    kMapIsotropic = 7,    // window to viewport, equal scales
    kMapAnisotropic = 8,  // window to viewport
};

// How MODIFYWORLDTRANSFORM combines its matrix with the present one.
enum WorldTransformMode : int {
    // Identity resets the transform and ignores the matrix; left multiply puts the record's matrix
    // on the left of the present one, right multiply on the right; set replaces it.
    kWorldIdentity = 1,
    kWorldLeftMultiply = 2,
    kWorldRightMultiply = 3,
    kWorldSet = 4,
};

}  // namespace ticket
