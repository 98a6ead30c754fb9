/*
 * Runs POPCODE in maintenance mode on one table, with Qt screens over `parent` that carry the
 * given password and rights dialogs.
 */
#include "codes/CodeTableScreens.h"

#include "codes/PopCode.h"

namespace codes {

void runCodeTable(core::Context& cx, QWidget* parent, int table, QtCodeScreens::Dialog password,
                  QtCodeScreens::Dialog rights) {
    QtCodeScreens picker(parent, password, rights);
    POPCODE(cx, picker, PopMode::Maintenance, table);
}

}  // namespace codes
