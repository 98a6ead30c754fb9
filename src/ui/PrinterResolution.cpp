/*
 * Asks the CUPS library, when every needed entry point is loaded, for a queue's default
 * resolution, and gives dots per inch only when it is plausible.
 */
#include "ui/PrinterResolution.h"

#include <cmath>

#include "ui/CupsLibrary.h"

namespace ui {

std::optional<int> printerResolution(const QString& printer) {
    const CupsLibrary& c = cupsLibrary();
    if (!c.getDests || !c.freeDests || !c.getDest || !c.copyDestInfo || !c.freeDestInfo || !c.findDestDefault ||
        !c.ippGetResolution || printer.isEmpty())
        return std::nullopt;
    CupsDest* dests = nullptr;
    const int n = c.getDests(&dests);
    std::optional<int> dpi;
    // Only the queue name before any "/" is looked up.
    const QByteArray name = printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();  // without an instance
    if (CupsDest* dest = c.getDest(name.constData(), nullptr, n, dests)) {
        if (void* info = c.copyDestInfo(nullptr, dest)) {
            if (void* res = c.findDestDefault(nullptr, dest, info, "printer-resolution")) {
                int y = 0, units = 0;
                c.ippGetResolution(res, 0, &y, &units);
                constexpr int kPerInch = 3, kPerCm = 4;
                // Per centimetre is turned into per inch: 118 gives lround(299.72) = 300.
                if (units == kPerCm) y = static_cast<int>(std::lround(y * 2.54));
                // Anything outside what printers have is no answer.
                if ((units == kPerInch || units == kPerCm) && y >= 60 && y <= 4800) dpi = y;
            }
            c.freeDestInfo(info);
        }
    }
    // The destination list is freed on every path, including a queue not found.
    c.freeDests(n, dests);
    return dpi;
}

}  // namespace ui
