#pragma once
// The scale's own port procedures: COPEN opens a reading slot with its scale's line and
// frame layout, SCOMM sends one line to a port.
#include <string_view>

#include "ports/CommApi.h"
#include "scale/Frame.h"
#include "scale/ScaleSettings.h"

namespace scale {

// A reading slot: the open port and the frame layout of its scale.
struct ReadingSlot {
    ports::PortHandle NCOMM;
    bool LOPEN = false;
    int NCHR_C = 0;  // start character
    int NCHR_S = 0;  // header length
    int NCHR_W = 0;  // weight length
};

// The frame layout of an open slot's scale.
FrameFormat frameFormatOf(const ReadingSlot& slot, const ScaleSettings& settings);

// Opens port 1..4 into a slot with the line parameters and frame layout of that port's
// setting string; true once the port is open and configured. On failure the port is
// closed again and LOPEN stays false.
bool COPEN(ports::PortFactory& factory, const ScaleSettings& settings, int port, ReadingSlot& slot);

// Sends text + CR LF to port 1..4: tries for at most 5 seconds until one write has taken
// place, opening, configuring and closing the port on every try, and waits half a second
// after the write. Reports nothing. A port outside 1..4 (two scales added, none read) has
// no setting string: nothing is sent.
void SCOMM(ports::PortFactory& factory, const ScaleSettings& settings, ports::Clock& clock, int port,
           std::string_view text);

}  // namespace scale
