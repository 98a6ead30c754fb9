#pragma once
// PRNSET: the printer setup. A job named "PRINTING" is opened on the default printer, the
// platform's printer setup dialog is shown for it, and the job ends without a page; the
// printer and page chosen there serve the print jobs that follow in the same run. No
// right is needed.
#include <string>

#include "core/Context.h"

namespace ticket {

inline constexpr const char* kSetupJobName = "PRINTING";

// The platform's printer setup dialog over a job of that name; it keeps what was chosen.
class PrinterSetupDialog {
public:
    virtual ~PrinterSetupDialog() = default;
    // True when the user confirmed the dialog.
    virtual bool setup(const std::string& jobName) = 0;
};

bool PRNSET(core::Context& cx, PrinterSetupDialog& dialog);

}  // namespace ticket
