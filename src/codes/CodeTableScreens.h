#pragma once
// The CODE TABLE menu's seven items: each runs POPCODE in maintenance mode on its table
// once the main window has tested right 4.
#include "codes/QtPicker.h"
#include "shell/MainSession.h"

namespace codes {

void installCodeTables(shell::MainSession& session, QWidget* parent, QtPicker::Dialog password,
                       QtPicker::Dialog rights);

}  // namespace codes
