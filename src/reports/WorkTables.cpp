#include "reports/WorkTables.h"

#include <filesystem>

#include "ports/Paths.h"
#include "store/TableHelpers.h"
#include "ticket/ScriptFile.h"
#include "xbase/Error.h"
#include "xbase/Text.h"

namespace reports {

namespace {

bool sameLayout(const store::Table& t, const store::TableSchema& schema) {
    const auto& have = t.fields();
    if (have.size() != schema.fields.size()) return false;
    for (size_t i = 0; i < have.size(); ++i) {
        const auto& want = schema.fields[i];
        if (!xbase::equalsNoCase(have[i].name, want.name) || have[i].type != want.type || have[i].len != want.len ||
            have[i].dec != want.dec)
            return false;
    }
    return true;
}

std::string userOf(core::Context& cx) { return std::string(xbase::trimBlanks(cx.text("CUSER"))); }

}  // namespace

bool openWorkTable(core::Context& cx, const store::TableSchema& schema, double wait) {
    const std::string folder = cx.text("CDRV4");
    const std::string path = folder + schema.name;
    store::HelperContext hc = cx.helpers();
    if (int area = cx.areas().areaOf(schema.alias)) cx.areas().close(area);
    cx.areas().select(0);
    if (ports::pathExists(path + ".dbf")) {
        bool opened = false, damaged = false;
        try {
            opened = store::NET_USE(hc, path, true, wait, schema.alias);
        } catch (const xbase::Error&) {
            damaged = true;  // made anew below
        }
        if (!opened && !damaged) return false;  // another workstation has it
        if (opened && sameLayout(cx.areas().current(), schema)) {
            store::Table& t = cx.areas().current();
            t.setHardCommit(false);  // scratch data, rebuilt by every run
            t.clearIndexes();
            t.zap();
            return true;
        }
        if (cx.areas().table()) cx.areas().close();
    }
    store::TableSchema bare = schema;
    bare.indexes.clear();
    store::createTable(bare, folder);
    if (!store::NET_USE(hc, path, true, wait, schema.alias)) return false;
    cx.areas().current().setHardCommit(false);
    return true;
}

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
    if (!openWorkTable(cx, store::workTableSchema('R', userOf(cx)), 5)) return FormatLoad::Busy;
    store::Table& t = cx.areas().current();
    for (const std::string& line : *lines) {
        t.append();
        t.putText(0, line);
    }
    t.flush();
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
