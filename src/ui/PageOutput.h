#pragma once
// Recorded pages drawn on a paged device: a printer (also inside the print preview) or a
// PDF file. Every page of the system is laid out in device units at kPageDpi dots per
// inch, whatever the device: ticket fonts are stored in device units and used unscaled,
// so the resolution decides how a script looks, and one fixed resolution makes a ticket
// look the same on the printer, in the preview and in a PDF. 200 dots per inch is that of
// the usual ticket printers (8 dots a millimetre on thermal printers, 180-200 on dot
// matrix ones). The origin is the top-left corner of the printable area.
#include <QPagedPaintDevice>
#include <QString>
#include <vector>

#include "ports/RecordingCanvas.h"

namespace ui {

inline constexpr int kPageDpi = 200;

// Draws the pages, each on the paper recorded for it (else the device's paper as it was
// when the drawing began). Raw printer bytes are left out. False (with `error`) when the
// device cannot be painted on.
bool drawPages(QPagedPaintDevice& device, const std::vector<ports::RecordedPage>& pages, QString* error = nullptr);

// The raw printer bytes of the pages, in order.
std::string rawBytes(const std::vector<ports::RecordedPage>& pages);

}  // namespace ui
