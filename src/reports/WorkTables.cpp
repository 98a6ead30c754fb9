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
    if (xbase::trimBlanks(reportCode).empty() || !std::filesystem::is_regular_file(file, ec))
        return FormatLoad::NotFound;
    auto lines = ticket::readScriptLines(file);
    if (!lines) return FormatLoad::NotFound;
    if (!core::openWorkTable(cx, store::workTableSchema('R', userOf(cx)), 5)) return FormatLoad::Busy;
    core::appendLines(cx.areas().current(), *lines);
    return FormatLoad::Loaded;
}

std::vector<std::string> formatLines(store::Table& repPrn) {
    std::vector<std::string> out;
    for (repPrn.goTop(); !repPrn.eof(); repPrn.skip()) out.push_back(xbase::trimTrailing(repPrn.raw(0)));
    return out;
}

}  // namespace reports
