#pragma once
// The per-user work tables of a report run in the work folder (CDRV4): R_<user> (alias
// RepPrn) holding the report format file line by line, and D_<user> (alias RepData), the
// columnar report's data, both opened by core::openWorkTable.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "store/Schemas.h"
#include "xbase/Runtime.h"

namespace reports {

// The format file of a report code: the trimmed code + ".txt" in the table folder CDRV1.
std::string formatFile(core::Context& cx, std::string_view reportCode);

enum class FormatLoad { Loaded, NotFound, Busy };

// Reads the format file of the report into R_<user> (opened as RepPrn, waiting up to 5
// seconds, and left selected). The caller tells the operator what a failure means for it.
FormatLoad loadFormat(core::Context& cx, std::string_view reportCode);

// The lines of the format table, first to last, trailing blanks removed.
std::vector<std::string> formatLines(store::Table& repPrn);

// While it lives, an error in an expression of the report format names the format file,
// the line and the expression ("WDAILY.txt line 3: 'DAY '&DAYOUT"), as the error handler
// shows it; texts that are not the format's keep the place they had (TRUCK.INI's keys).
class FormatPlaces {
public:
    FormatPlaces(xbase::Runtime& rt, std::string_view reportCode, std::vector<std::string> lines);
    ~FormatPlaces();
    FormatPlaces(const FormatPlaces&) = delete;
    FormatPlaces& operator=(const FormatPlaces&) = delete;

    // The place of an expression text: the first line that ends with it (letter case
    // ignored: some settings are read in upper case), else the first that holds it.
    std::string placeOf(std::string_view text) const;

private:
    xbase::Runtime& rt_;
    std::string file_;
    std::vector<std::string> lines_;
    std::function<std::string(std::string_view)> before_;
};

}  // namespace reports
