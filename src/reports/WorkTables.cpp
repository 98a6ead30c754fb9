/*
 * Loads a report's format file into the user's work table, reads it back as lines, and lets those
 * lines say where a failing expression sits. FormatPlaces installs its own placeOf in the Runtime
 * for as long as it lives, falling back to the handler that was there before. It puts that handler
 * back when destroyed.
 */
#include "reports/WorkTables.h"

#include <filesystem>

#include "core/WorkTables.h"
#include "ports/Paths.h"
#include "store/TableHelpers.h"
#include "ticket/ScriptFile.h"
#include "xbase/Error.h"
#include "xbase/Text.h"

namespace reports {

namespace {

std::string userOf(core::Context& cx) { return std::string(xbase::trimBlanks(cx.text("CUSER"))); }

}  // namespace

std::string formatFile(core::Context& cx, std::string_view reportCode) {
    return ports::resolvePath(cx.text("CDRV1") + std::string(xbase::trimBlanks(reportCode)) + ".txt");
}

FormatLoad loadFormat(core::Context& cx, std::string_view reportCode) {
    const std::string file = formatFile(cx, reportCode);
    std::error_code ec;
    // A blank code or a path that is not a regular file gives NotFound before any table is
    // touched; the error_code keeps the filesystem check from throwing.
    if (xbase::trimBlanks(reportCode).empty() || !std::filesystem::is_regular_file(file, ec))
        return FormatLoad::NotFound;
    auto lines = ticket::readScriptLines(file);
    if (!lines) return FormatLoad::NotFound;
    // The table is named from the trimmed CUSER, so each user gets their own; failing to open it
    // within the wait gives Busy, not NotFound.
    if (!core::openWorkTable(cx, store::workTableSchema('R', userOf(cx)), 5)) return FormatLoad::Busy;
    core::appendLines(cx.areas().current(), *lines);
    return FormatLoad::Loaded;
}

std::vector<std::string> formatLines(store::Table& repPrn) {
    std::vector<std::string> out;
    for (repPrn.goTop(); !repPrn.eof(); repPrn.skip()) out.push_back(xbase::trimTrailing(repPrn.raw(0)));
    return out;
}

FormatPlaces::FormatPlaces(xbase::Runtime& rt, std::string_view reportCode, std::vector<std::string> lines)
    : rt_(rt),
      file_(std::string(xbase::trimBlanks(reportCode)) + ".txt"),
      lines_(std::move(lines)),
      before_(rt.placeOf) {
    // The lambda captures this, which is why copying is deleted; a text that no format line holds
    // goes to the earlier handler.
    rt_.placeOf = [this](std::string_view text) {
        std::string place = placeOf(text);
        if (place.empty() && before_) place = before_(text);
        return place;
    };
}

FormatPlaces::~FormatPlaces() { rt_.placeOf = std::move(before_); }

std::string FormatPlaces::placeOf(std::string_view text) const {
    const std::string wanted = xbase::upperAscii(xbase::trimBlanks(text));
    if (wanted.empty()) return {};
    size_t found = lines_.size();
    // Two passes: a line ending with the text wins over an earlier line that only contains it,
    // both compared upper-cased. The number reported is 1-based.
    for (size_t i = 0; i < lines_.size() && found == lines_.size(); ++i) {
        const std::string line = xbase::upperAscii(lines_[i]);
        if (line.size() >= wanted.size() && line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0)
            found = i;
    }
    for (size_t i = 0; i < lines_.size() && found == lines_.size(); ++i)
        if (xbase::upperAscii(lines_[i]).find(wanted) != std::string::npos) found = i;
    if (found == lines_.size()) return {};
    return file_ + " line " + std::to_string(found + 1) + ": " + std::string(xbase::trimBlanks(text));
}

}  // namespace reports
