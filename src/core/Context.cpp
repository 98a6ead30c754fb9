/*
 * Builds the run's context and wires its parts together. The runtime reads fields through the work
 * areas, the areas compile keys through the runtime's key compiler, and the procedure stack
 * snapshots the open tables when an error first unwinds. The text helpers read working variables
 * from the runtime.
 */
#include "core/Context.h"

#include "core/ErrorTables.h"
#include "core/SoundPlayer.h"
#include "xbase/ResultText.h"
#include "xbase/Text.h"

namespace core {

Context::Context(const Ports& p)
    : ui(p.ui), clock(p.clock), sound(p.sound), serial(p.serial), launcher(p.launcher), rt_(&p.clock) {
    startedAt = std::chrono::steady_clock::now();
    rt_.setFieldProvider(&areas_);
    areas_.keyCompiler = &keys_;
    procs_.keepAtError = [this] {
        // Called while an exception unwinds: nothing may escape.
        try {
            tablesAtError_ = openTablesOf(*this);
        } catch (...) {
            tablesAtError_.clear();
        }
    };
}

Context::~Context() {
    // Tables are closed while the runtime can still read fields through the areas; the field
    // provider is cleared only afterwards.
    areas_.closeAll();
    rt_.setFieldProvider(nullptr);
}

std::string Context::text(std::string_view variable) const {
    const xbase::Value& v = rt_.get(variable);
    return v.isText() ? v.str() : std::string();
}

void Context::setText(std::string_view variable, std::string_view value) {
    rt_.set(variable, xbase::Value::text(value));
}

void Context::calculator() {
    std::string named(xbase::trimBlanks(text("CCALC")));
    // A blank or all-space CCALC falls back to launching "Calc".
    launcher.launch(named.empty() ? std::string("Calc") : named);
}

std::string Context::variableText(std::string_view variable) const {
    const xbase::Value& v = rt_.get(variable);
    if (v.isText()) return v.str();
    if (v.isNil()) return {};
    return std::string(xbase::trimBlanks(xbase::resultText(v)));
}

bool Context::TSOUND(int number, int mode, std::string_view prefix) {
    // The settings are read from the variables on every call, so a changed CSOUND takes effect on
    // the next sound.
    core::SoundSettings settings =
        core::SoundSettings::fromVariables([this](std::string_view name) { return variableText(name); });
    return core::SoundPlayer(settings, sound).TSOUND(number, mode, prefix);
}

}  // namespace core
