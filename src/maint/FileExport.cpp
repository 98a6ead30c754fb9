#include "maint/FileExport.h"

#include <optional>
#include <string>
#include <vector>

#include "core/WorkTables.h"
#include "maint/MaintTexts.h"
#include "ports/Paths.h"
#include "ports/WholeFile.h"
#include "store/Schemas.h"
#include "store/TableHelpers.h"
#include "ticket/ScriptFile.h"
#include "xbase/Expression.h"
#include "xbase/Text.h"

namespace maint {

namespace {

constexpr double kScriptWait = 5;

// The line's expression when it begins with `tag` in any letter case.
std::optional<std::string> tagged(std::string_view line, std::string_view tag) {
    if (line.size() < tag.size() || !xbase::equalsNoCase(line.substr(0, tag.size()), tag)) return std::nullopt;
    return std::string(xbase::trimBlanks(line.substr(tag.size())));
}

// R_<user> opened alone as Script, empty, and filled with the script's lines; false when
// another workstation of this user holds it.
bool loadScript(core::Context& cx, const std::vector<std::string>& lines) {
    const store::TableSchema schema = store::workTableSchema('R', xbase::trimBlanks(cx.text("CUSER")), {}, "Script");
    if (!core::openWorkTable(cx, schema, kScriptWait)) return false;
    core::appendLines(cx.areas().current(), lines);
    return true;
}

std::string evalText(core::Context& cx, const std::string& text) {
    return xbase::evaluate(cx.rt(), text).textOrEmpty();
}

}  // namespace

ExportResult FILEEXP(core::Context& cx) {
    // Whatever happens, the caller's selection (wdata) is back at the end.
    store::SelectionGuard selection(cx.areas());
    const std::string script = cx.text("CEXPORT") + "Export.txt";
    std::optional<std::vector<std::string>> lines;
    if (ports::pathExists(script)) lines = ticket::readScriptLines(ports::resolvePath(script));
    if (!lines) {
        cx.ui.message(kExportTitle, "FILE:" + script + " NOT FOUND !", ports::MsgKind::Info);
        return ExportResult::ScriptMissing;
    }
    auto closeScript = [&] {
        if (int area = cx.areas().areaOf("Script")) cx.areas().close(area);
    };
    try {
        if (!loadScript(cx, *lines)) {
            closeScript();
            cx.ui.message(kExportTitle, "FILE:" + script + " OPEN ERROR !", ports::MsgKind::Info);
            return ExportResult::ScriptBusy;
        }
    } catch (...) {
        closeScript();
        throw;
    }
    closeScript();
    std::optional<std::string> fileExpr = lines->empty() ? std::nullopt : tagged(lines->front(), "FILE=");
    if (!fileExpr) {
        cx.ui.message(kExportTitle, kEmptyFilename, ports::MsgKind::Info);
        return ExportResult::EmptyFilename;
    }
    // The expressions are evaluated with wdata selected: its fields by their bare names too.
    cx.areas().select("WDATA");
    const std::string target = evalText(cx, *fileExpr);
    std::string content;
    for (const std::string& line : *lines)
        if (std::optional<std::string> data = tagged(line, "DATA=")) content += evalText(cx, *data);
    if (xbase::trimBlanks(target).empty() ||
        !ports::writeWhole(ports::resolvePath(std::string(xbase::trimBlanks(target))), content)) {
        cx.ui.message(kExportTitle, "FILE:" + target + " CREATED ERROR !", ports::MsgKind::Info);
        return ExportResult::NotCreated;
    }
    return ExportResult::Written;
}

}  // namespace maint
