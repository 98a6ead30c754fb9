/*
 * Sets up a run's runtime: options, every working variable, the values read from the INI file, and
 * the conversions later code relies on. readConfiguration calls the steps in the order they need:
 * the variables exist before the file is read, and the values are read before they are converted.
 * It also installs a placeOf hook so a formula error can name its key.
 */
#include "core/Startup.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/ConfigFile.h"
#include "core/ConfigKeys.h"
#include "core/FontCheck.h"
#include "ports/Profile.h"
#include "xbase/Expression.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace core {

using xbase::Value;

std::string configPath(std::optional<std::string_view> argument) {
    if (!argument || argument->empty()) return "TRUCK.INI";
    return ports::Profile::pathFromArgument(*argument);
}

void setProcessOptions(xbase::Runtime& rt) {
    rt.settings.setDateFormat("dd/mm/yyyy");
    rt.settings.epoch = 1980;
    rt.settings.exact = false;
}

void createWorkingVariables(xbase::Runtime& rt, const std::string& varfile) {
    // Every configuration key starts as empty text, so a key the file lacks still exists as a
    // variable.
    for (const auto& k : configKeys()) rt.set(k.variable, Value::text(""));
    rt.set("VARFILE", Value::text(varfile));
    rt.set("CUSER", Value::text(""));
    rt.set("CNOFSCALE", Value::integer(0));
    rt.set("CIODIR", Value::integer(0));
    for (const char* name : {"CSTAFF", "CTRUSTEE", "CSCALEIN", "CSCALEOUT", "OWND", "OMENU"})
        rt.variables().define(name);
    for (int i = 1; i <= 6; ++i) rt.variables().define("OMENU0" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) rt.variables().define("CVAR" + std::to_string(i));
    for (int i = 0; i <= 6; ++i) rt.variables().define("OFONT" + std::to_string(i));
    for (int i = 1; i <= 3; ++i) rt.variables().define("OPEN" + std::to_string(i));
}

namespace {

void toNumber(xbase::Runtime& rt, std::string_view name) { rt.set(name, xbase::valOfText(rt.get(name).textOrEmpty())); }

// A number shown without decimals when whole (MIN/MAX of the original keep the width of
// the value they return; the conversions only need the value).
Value numberOf(double d) {
    // Whole values below 1e15 become integers that fit int64: 2.0 gives integer 2, and 1.5 stays a
    // 2-decimal number.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return Value::integer(static_cast<std::int64_t>(d));
    return xbase::makeDouble(d, 2);
}

}  // namespace

std::string normaliseDefaultScale(std::string_view code) {
    std::string c(code);
    auto at = [&](size_t i) { return i < c.size() ? c[i] : '\0'; };
    // The empty code takes this branch too; it then becomes "0", is padded to "0 " and "01 ", and
    // ends as "012".
    if (std::string_view("+01234").find(at(0)) == std::string_view::npos || at(0) == '\0') {
        std::string rest = c.size() > 1 ? c.substr(1, 2) : std::string();
        c = "0" + rest;
    }
    auto isPort = [](char ch) { return ch >= '1' && ch <= '4'; };
    // Short codes are padded with blanks, which fail the port test and so take the defaults.
    if (c.size() < 2) c.resize(2, ' ');
    if (!isPort(c[1])) c[1] = '1';
    if (c.size() < 3) c.resize(3, ' ');
    if (!isPort(c[2])) c[2] = '2';
    return c;
}

std::string configPlaceOf(const xbase::Runtime& rt, std::string_view text, std::string_view fileName) {
    // Blank text matches nothing, so it never names a key whose value is empty.
    const std::string_view wanted = xbase::trimBlanks(text);
    if (wanted.empty()) return {};
    for (const ConfigKey& k : configKeys()) {
        const Value& v = rt.get(k.variable);
        // The first key in configKeys order wins, so a value held by several keys names the
        // earliest one.
        if (v.isText() && xbase::trimBlanks(v.str()) == wanted)
            return std::string(fileName) + " [" + std::string(k.section) + "] " + std::string(k.key);
    }
    return {};
}

void readConfiguration(core::Context& cx, const std::string& varfile, const ResetOutputs& reset) {
    xbase::Runtime& rt = cx.rt();
    setProcessOptions(rt);
    createWorkingVariables(rt, varfile);
    ports::Profile profile(varfile);
    for (auto& v : readConfigFile(profile)) rt.set(v.variable, Value::text(std::move(v.text)));
    // An error in a formula of the file names the formula's key.
    std::string fileName = std::filesystem::path(varfile).filename().string();
    // The hook keeps a reference to rt and a copy of fileName; the runtime must outlive it.
    rt.placeOf = [&rt, fileName](std::string_view text) { return configPlaceOf(rt, text, fileName); };

    // Font heights.
    CHKFONT(rt);
    // The scale selection code.
    rt.set("CCPORT", Value::text(normaliseDefaultScale(rt.get("CCPORT").textOrEmpty())));
    // The font dialog ratio: absolute, at most 2, at least 1.
    double ratio = std::fabs(xbase::textToNumber(rt.get("NFONTRATIO").textOrEmpty()));
    // -3 becomes 3 and is clamped to 2; 0 becomes 1.
    rt.set("NFONTRATIO", numberOf(std::max(std::min(ratio, 2.0), 1.0)));
    // The print factor, at least 1.
    rt.set("CPRNFAC", numberOf(std::max(xbase::textToNumber(rt.get("CPRNFAC").textOrEmpty()), 1.0)));
    // No scale in use, no table open, enough file handles for the tables and indexes.
    rt.set("CNOFSCALE", Value::integer(0));
    struct rlimit rl {};
    // The soft limit is raised only when it is finite and below 100, never above the hard limit; a
    // failing getrlimit or setrlimit is ignored.
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < 100) {
        rl.rlim_cur = std::min<rlim_t>(100, rl.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &rl);
    }
    // Numbers.
    for (const char* name : {"CIOADDR", "CIOADD1", "CIOADD2", "CIOADD3", "CIOADD4", "CIOADD5", "CIOADD6", "CIOADDI",
                             "CIOADDM", "NINTERV", "CAMTDEC", "CUNITDEC", "CAMVATDEC"})
        toNumber(rt, name);
    rt.set("CIODIR", Value::integer(0));
    // The output controller to idle.
    double io = rt.get("CIOADDR").num();
    // This must follow the conversions above, since CIOADDR and CIOADDI are read as numbers; the
    // reset is skipped when no callback is given.
    if (io > 0 && io < 255 && reset) reset(static_cast<int>(rt.get("CIOADDI").num()));
    // At least two equal readings make a stable weight.
    if (xbase::textToNumber(rt.get("CSTABLE").textOrEmpty()) < 2) rt.set("CSTABLE", Value::text("2"));
}

FontSpec screenFont(const core::Context& cx) {
    FontSpec f;
    f.face = cx.text("CFONT0");
    // Fractional widths and heights are truncated toward zero.
    f.width = static_cast<int>(xbase::textToNumber(cx.text("CWIDTH0")));
    f.height = static_cast<int>(xbase::textToNumber(cx.text("CHEIGHT0")));
    return f;
}

}  // namespace core
