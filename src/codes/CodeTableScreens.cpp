#include "codes/CodeTableScreens.h"

#include "codes/PopCode.h"

namespace codes {

void runCodeTable(core::Context& cx, QWidget* parent, int table, QtPicker::Dialog password,
                  QtPicker::Dialog rights) {
    QtPicker picker(parent, password, rights);
    POPCODE(cx, picker, 1, table);
}

}  // namespace codes
