#pragma once
// The tables as the report dialogs open them, shared, each in a free area.
#include <string>

#include "core/Context.h"

namespace reports {

// Company, Product, Cartype, TruckDT, Subcon, Replist and Userlist from CDRV1, each with
// its code index; an open failure is told naming "COMPANY TABLE", "PRODUCT TABLE",
// "TYPE TABLE", "TRUCK TABLE", the CTABLE name + " TABLE", "REPORT TABLE", "USER TABLE".
bool openCodeTables(core::Context& cx);

// WData from CDRV2 with wdata.ntx (status and truck, its order) and wdata2.ntx (built when
// missing), selected; files and keys as store/Schemas has them. False when it cannot be
// opened (OPEN has told the operator, naming the table `title`).
bool openWeighingData(core::Context& cx, const std::string& title);

}  // namespace reports
