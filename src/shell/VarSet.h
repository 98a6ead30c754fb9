#pragma once
// The settings editor (VARSET) without its widgets: the fields of the five tabs over the
// working variables and the two ticket counters of consec, the check each field makes when
// it is left, and the save that runs however the dialog is closed.
//
// The counters: consec is held alone only while it is read and while it is written, so
// other workstations go on drawing ticket numbers while the dialog is open. A counter is
// written back only when the operator changed it, and a changed number is never written
// below the counter as it stands in the file at the save: the numbers drawn meanwhile (or
// before) are never handed out again, and the operator is told the counter was kept, with
// its value. A counter set to 0 or blank (the series kept per truck type) is written as it
// is. Turning the audit switch either way writes an audit record.
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"

namespace shell {

// The dialog's texts.
inline constexpr std::string_view kVarSetTitle = "  VARIABLE SETTING";
inline constexpr std::string_view kAccessError = "Access file error";
inline constexpr std::string_view kDeadLock = "Variable dead lock !";
// The audit record of the audit switch turned (old and new value "Y" or "N").
inline constexpr std::string_view kAuditSwitch = "AUDIT TRAIL";

// What the operator is told when a lowered counter was kept as the file holds it: `label`
// the counter's field, `edited` what was typed, `kept` the counter in the file.
std::string counterKeptText(std::string_view label, std::string_view edited, double kept);

struct VarField {
    std::string_view tab;       // caption with its accelerator ("&Register")
    std::string_view label;     // "COMPANY", "Port#&1"
    std::string_view variable;  // the working variable, or "#1" / "#2" for the counters
    std::string_view picture;   // the edit mask
    int width = 0;              // characters edited
    std::string_view allowed;   // the characters one of which the value must be ("" any)
};

// Every field, tab by tab, in the order of the dialog.
const std::vector<VarField>& varFields();

class VarSetSession {
public:
    explicit VarSetSession(core::Context& cx) : cx_(cx) {}

    // Before the dialog shows: the counters read under consec's exclusive open, the texts padded to
    // their edit widths. False, with "Variable dead lock !" shown, when consec stayed busy
    // for 10 seconds: the dialog is not shown and nothing changes.
    bool begin();
    // The dialog has first shown: sound 7 (from the sounds folder under CDRV1 as it is
    // without the padding of the edit).
    void shown();

    // A field's value as the dialog edits it.
    std::string value(const VarField& f) const;
    // True when `text` may stand in the field (its allowed characters).
    static bool allowed(const VarField& f, std::string_view text);
    // Leaving a field: the value as the field's picture lets it stand (a template's fixed
    // characters in their places) is taken when allowed; false (nothing taken) when not.
    // A WEIGHT TYPE the site does not allow yet is added to the methods it allows.
    bool set(const VarField& f, std::string_view typed);

    // However the dialog closes: texts trimmed, SCALE normalised, COMPANY read
    // from the file again, the keys written in their order, then the changed counters
    // under consec's exclusive open ("Variable dead lock !" when it stays busy). The new
    // values are in force at once.
    void save();

    // The two counters as edited (consec records 1 and 2).
    std::string counter1;
    std::string counter2;

private:
    // consec opened alone in a free area (selected), retrying for 10 seconds: its area, or
    // 0 with "Variable dead lock !" shown.
    int openCounters();
    void writeCounters();

    core::Context& cx_;
    std::string read1_, read2_;  // the counters as they were read
    std::string auditSwitch_;    // CAUDITR as the dialog found it
};

}  // namespace shell
