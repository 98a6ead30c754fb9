#pragma once
// Bytes passed to a printer unchanged: a raw job on a CUPS queue, through the CUPS
// library when the machine has it (loaded when first needed, so the program runs on
// machines without it). Printer command files of a site (form length, cutter, drawer)
// go this way.
#include <QString>
#include <string_view>

namespace ui {

// Sends `bytes` as a raw job named `job` to the queue `printer`; false when there is no
// CUPS library or the queue refused it (`error` then says why).
bool printRaw(const QString& printer, std::string_view bytes, const QString& job, QString* error = nullptr);

}  // namespace ui
