#pragma once
// A printer's own resolution, as its print queue gives it (the queue's default
// "printer-resolution", which a driver's PPD file sets): a page for that printer is laid
// out in its dots, as ticket fonts and pens are given in dots.
#include <QString>
#include <optional>

namespace ui {

// Dots per inch (vertical), or nothing when the queue does not say (a raw queue, no CUPS
// library or server) or says something unusable.
std::optional<int> printerResolution(const QString& printer);

}  // namespace ui
