#pragma once
// The runtime settings that change how values are shown and compared: the date format
// with its century flag, the epoch for two-digit years, the decimals of computed numbers,
// FIXED (numbers without an explicit format show the decimals setting), EXACT (text
// comparison) and SOFTSEEK (for the table store). The system itself runs with
// "dd/mm/yyyy", century on, epoch 1980, decimals 2, fixed, exact and softseek off.
#include <string>
#include <string_view>

#include "xbase/Dates.h"

namespace xbase {

class Settings {
public:
    Settings();

    // The date format of DTOC/CTOD/TRANSFORM ("dd/mm/yyyy", "yyyy-mm-dd", ...). Setting it
    // turns CENTURY on exactly when its first run of Y has four or more letters.
    void setDateFormat(std::string_view format);
    const std::string& dateFormat() const { return dateFormat_; }
    // The date format prepared for DTOC.
    const DateFormatPlan& datePlan() const { return datePlan_; }

    // CENTURY ON/OFF widens the format's first run of Y to four letters or narrows it to
    // two, and upper-cases the format.
    void setCentury(bool on);
    bool century() const { return century_; }

    int epoch = 1980;
    int decimals = 2;
    bool fixed = false;
    bool exact = false;
    bool softseek = false;

    // Applies a setting by name (DATEFORMAT, CENTURY, EPOCH, DECIMALS, FIXED, EXACT,
    // SOFTSEEK; any letter case) from its text ("ON"/"OFF" for the flags). Returns false
    // and leaves the settings unchanged when the name or the value is not understood.
    bool apply(std::string_view name, std::string_view value);

private:
    std::string dateFormat_;
    DateFormatPlan datePlan_;
    bool century_ = true;
};

}  // namespace xbase
