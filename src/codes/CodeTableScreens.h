#pragma once
// The CODE TABLE menu's items: each runs POPCODE in maintenance mode on its table, once
// the main window has tested right 4. The user table's editor offers the password and
// rights dialogs it is given.
#include "codes/QtCodeScreens.h"
#include "core/Context.h"

namespace codes {

void runCodeTable(core::Context& cx, QWidget* parent, int table, QtCodeScreens::Dialog password,
                  QtCodeScreens::Dialog rights);

}  // namespace codes
