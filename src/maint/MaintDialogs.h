#pragma once
// What the file-maintenance procedures ask of the operator besides messages: a pair of
// dates and a file name. The screens answer with dialogs; tests and the command line
// answer from what they were given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateRange.h"

namespace maint {

using core::DateRange;

struct FileQuestion {
    std::string title;
    std::string folder;      // where the dialog starts
    std::string filterName;  // "Weighing data"
    std::string pattern;     // "07032025.dbf", "*.dbf", "*.txt"
    bool forSaving = false;  // a file to write (it may not exist yet)
};

class MaintDialogs {
public:
    virtual ~MaintDialogs() = default;
    // The "START" and "STOP" dates (both today at first); nullopt for CANCEL.
    virtual std::optional<DateRange> askDates(std::string_view title, std::int32_t today) = 0;
    // A file's path; "" when none was chosen.
    virtual std::string askFile(const FileQuestion& question) = 0;
    // The progress note of a code-table copy.
    virtual void note(std::string_view title, std::string_view caption) = 0;
    // Which of `captions` to go on with, starting from `ticked`; nullopt for CANCEL.
    virtual std::optional<std::vector<bool>> chooseTables(std::string_view title,
                                                          const std::vector<std::string>& captions,
                                                          std::vector<bool> ticked) = 0;
};

}  // namespace maint
