/*
 * Builds the columns of the weighing screen's record lists: the in-process and search lists share
 * one five-column layout that differs only in the truck column's width, while the on-site list has
 * its own four narrower columns.
 */
#include "weighing/WeighingLists.h"

namespace weighing {

namespace {

std::vector<ui::ListColumn> weighingColumns(int truckWidth) {
    // W1 is N(6,0): the field itself is the weight in 6 characters.
    return {
        {" NUMBER", "TICKET1", 100, ui::Align::Left}, {" TRUCK No.", "TRUCK", truckWidth, ui::Align::Left},
        {" DATE", "DAYIN", 80, ui::Align::Left},      {" TIME", "TMIN", 60, ui::Align::Left},
        {"WEIGHT ", "W1", 100, ui::Align::Right},
    };
}

}  // namespace

std::vector<ui::ListColumn> inProcessColumns() { return weighingColumns(150); }

std::vector<ui::ListColumn> onSiteColumns() {
    return {
        {" TRUCK No.", "TRUCK", 92, ui::Align::Left},
        {" DATE", "DAYIN", 92, ui::Align::Left},
        {" TIME", "TMIN", 70, ui::Align::Left},
        {"WEIGHT ", "W1", 66, ui::Align::Right},
    };
}

// The truck column is 140 wide here, against 150 in the in-process list.
std::vector<ui::ListColumn> searchColumns() { return weighingColumns(140); }

}  // namespace weighing
