#pragma once
// The process context: one object, passed by reference to every procedure, that owns
// what the system keeps for the whole run (the runtime with its working variables, the
// work areas with the open tables, the stack of running procedure names) and holds the
// ports to the outside world. The program makes one over the real ports; tests make one
// over recording ports (tests/support).
#include <chrono>
#include <string>
#include <string_view>

#include "core/ErrorReport.h"
#include "core/ProcedureStack.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/SerialPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "store/RuntimeKeyCompiler.h"
#include "store/TableHelpers.h"
#include "store/WorkAreas.h"
#include "xbase/Runtime.h"

namespace core {

struct Ports {
    ports::Ui& ui;
    ports::Clock& clock;
    ports::Sound& sound;
    ports::PortFactory& serial;
    ports::Launcher& launcher;
};

class Context {
public:
    explicit Context(const Ports& ports);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    xbase::Runtime& rt() { return rt_; }
    const xbase::Runtime& rt() const { return rt_; }
    ProcedureStack& procedures() { return procs_; }
    // The work areas: the runtime reads alias->field through them.
    store::WorkAreas& areas() { return areas_; }
    // What the table helpers (NET_USE, OPEN, ...) work with.
    store::HelperContext helpers() { return store::HelperContext{areas_, clock, ui}; }

    ports::Ui& ui;
    ports::Clock& clock;
    ports::Sound& sound;
    ports::PortFactory& serial;  // "COM1".."COM4" and the devices they lead to
    ports::Launcher& launcher;

    // Set by the error handler when an open met a sharing violation or an append lock
    // failed; the retrying table helpers read and clear it.
    bool netErr = false;

    // A working variable's text ("" when it is not a text); numbers and other values
    // are not converted.
    std::string text(std::string_view variable) const;
    void setText(std::string_view variable, std::string_view value);
    // A working variable as plain text whatever its type (a number without padding),
    // for settings read by name.
    std::string variableText(std::string_view variable) const;

    // Plays sounds\<prefix><NN>.wav under CDRV1 when "Sound" (CSOUND) is "Y" and the file
    // exists: mode 1 returns at once, mode 0 when it has played. Returns true.
    bool TSOUND(int number, int mode = 1, std::string_view prefix = "TSound");

    // Starts the desk's calculator: the program `[Programs] Calculator` names (CCALC),
    // else the first of the common desktop calculators installed.
    void calculator();

    // When the process started (for the error report's "Time from start").
    std::chrono::steady_clock::time_point startedAt;

    // The open tables as they stood when the error being handled was raised (kept when it
    // first unwound a procedure; see ProcedureStack).
    const std::vector<OpenTable>& tablesAtError() const { return tablesAtError_; }

private:
    xbase::Runtime rt_;
    store::RuntimeKeyCompiler keys_{rt_};
    store::WorkAreas areas_;  // closed before the runtime goes
    ProcedureStack procs_;
    std::vector<OpenTable> tablesAtError_;
};

}  // namespace core
