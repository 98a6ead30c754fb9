#pragma once
// The site link's screens as the main window runs them: MODEM HOSTING (FSERVER: the port
// opened, the hosting dialog until CANCEL, the port closed) and MODEM REMOTE (FCLIENT: the
// pull dialog and its wait window). The window has tested rights 7 and 8.
#include <QWidget>

#include "core/Context.h"

namespace datalink {

void runModemHosting(core::Context& cx, QWidget* parent);
void runModemRemote(core::Context& cx, QWidget* parent);

}  // namespace datalink
