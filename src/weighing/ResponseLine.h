#pragma once
// The line sent to the scale port after a weighing is saved when "Respond" is "Y", and the
// port it goes to.
#include <string>

#include "store/Table.h"
#include "weighing/ScreenValues.h"

namespace weighing {

// The text for a save of step 1 (weigh-in), 2 (weigh-out) or 4 (one-step) from the saved
// record; "" for any other step. SCOMM adds CR LF.
std::string responseText(Step step, store::Table& wdata);

// The port (1..4) for the scale code of the weighing, 0 for none. A weight from one scale
// goes back to that scale's port. Two scales added (9) answer on the first port of the
// pair; a weight from the recorded tare (0) on the port of the default scale when
// "Default" names one; otherwise nothing is sent.
int responsePort(int scaleCode, const std::string& defaultScale);

}  // namespace weighing
