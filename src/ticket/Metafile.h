#pragma once
// Windows metafiles played onto a page: a metafile (WMF, with or without the placeable
// header) or an enhanced metafile (EMF) is a list of drawing records; each is carried
// out on the canvas, with the metafile's own mapping applied and its logical units taken
// as the page's device units. What is played: lines, polylines, polygons, rectangles,
// ellipses, Bezier curves, paths, texts with their fonts, colours and alignment, pens
// and brushes, bitmaps, the mapping modes and the window/viewport and world transforms,
// saving and restoring of the drawing state. Records of other kinds (clipping, raster
// operations, palettes, arcs) are passed over. A damaged or truncated metafile is played
// up to its first bad record.
#include <string_view>

#include "ports/Canvas.h"

namespace ticket {

// False when the bytes are not a metafile of the kind named (nothing is drawn then).
bool playMetafile(std::string_view bytes, bool enhanced, ports::Canvas& canvas);

}  // namespace ticket
