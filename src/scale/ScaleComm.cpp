/*
 * Opens and configures the scale's serial ports from the settings. COPEN fills a reading slot from
 * the setting string of port N, kept at index N-1 of `portSettings`, and keeps the port open in
 * the slot. SCOMM opens, configures, writes and closes a port on every attempt. frameFormatOf
 * joins a slot's frame layout with the sign and status settings so frames from that slot can be
 * decoded.
 */
#include "scale/ScaleComm.h"

#include <chrono>

#include "scale/PortSetting.h"

namespace scale {

bool COPEN(ports::PortFactory& factory, const ScaleSettings& settings, int port, ReadingSlot& slot) {
    // LOPEN is cleared first, so every early return leaves the slot marked as closed.
    slot.LOPEN = false;
    // Only 1..4 have a setting string. Any other number, such as 9 for two scales added, fails
    // here before anything is opened.
    if (port < 1 || port > 4) return false;
    const PortSetting ps = PortSetting::parse(settings.portSettings[port - 1]);
    slot.NCHR_C = ps.startChar;
    slot.NCHR_S = ps.headerLen;
    slot.NCHR_W = ps.weightLen;
    slot.NCOMM = ports::OPENCOMM(factory, ports::comName(port), 1024, 1024);
    ports::GETCOMMERROR(slot.NCOMM.get());
    ports::CommDcb dcb;
    // The short circuit skips building the line parameters when the open gave no handle. The text
    // passed is the port name, a colon, then the setting's line parameters.
    bool ok = slot.NCOMM && ports::BUILDCOMMDCB(ports::comName(port) + ":" + ps.lineParams, dcb);
    ports::GETCOMMERROR(slot.NCOMM.get());
    // The GETCOMMERROR results are ignored in COPEN, unlike in SCOMM, where a nonzero result fails
    // the attempt.
    ok = ok && ports::SETCOMMSTATE(slot.NCOMM.get(), dcb);
    ports::GETCOMMERROR(slot.NCOMM.get());
    if (!ok) {
        // A handle that opened but could not be configured is closed, so the slot never holds a
        // half-set port.
        ports::CLOSECOMM(slot.NCOMM);
        return false;
    }
    slot.LOPEN = true;
    return true;
}

void SCOMM(ports::PortFactory& factory, const ScaleSettings& settings, ports::Clock& clock, int port,
           std::string_view text) {
    if (port < 1 || port > 4) return;
    const PortSetting ps = PortSetting::parse(settings.portSettings[port - 1]);
    const auto start = clock.monotonic();
    bool written = false;
    while (!written && clock.monotonic() - start < std::chrono::seconds(5)) {
        ports::PortHandle p = ports::OPENCOMM(factory, ports::comName(port), 1024, 1024);
        // A nonzero error count after the open, the DCB build or the state change rejects this
        // attempt.
        if (p && ports::GETCOMMERROR(p.get()) == 0) {
            ports::CommDcb dcb;
            bool ok = ports::BUILDCOMMDCB(ports::comName(port) + ":" + ps.lineParams, dcb);
            if (ok && ports::GETCOMMERROR(p.get()) == 0 && ports::SETCOMMSTATE(p.get(), dcb) &&
                ports::GETCOMMERROR(p.get()) == 0) {
                ports::WRITECOMM(p.get(), std::string(text) + "\r\n");
                written = true;
                ports::DELAY(clock, 0.5);
            }
        }
        // Closed on every pass, so each retry starts from a fresh open.
        ports::CLOSECOMM(p);
        // A port that is busy or missing is tried again after a short pause, not in a
        // tight loop.
        if (!written) clock.sleepMs(100);
    }
}

FrameFormat frameFormatOf(const ReadingSlot& slot, const ScaleSettings& settings) {
    return FrameFormat{slot.NCHR_C,     slot.NCHR_S, slot.NCHR_W, settings.statusPos, signMode(settings.minus),
                       settings.signBit};
}

}  // namespace scale
