/*
 * Backs the site settings editor. begin() reads the two counter records from consec and pads the
 * text variables to their edit widths. set() checks and stores each edited field. save() trims the
 * padded variables, writes every kWritten key to the file named by VARFILE, records a change of
 * the audit switch and writes back changed counters. begin() must succeed before save(), since
 * save() compares against read1_, read2_ and auditSwitch_, which begin() fills.
 */
#include "shell/VarSet.h"

#include <algorithm>
#include <cstdio>

#include "core/AuditRecord.h"
#include "core/ConfigKeys.h"
#include "core/Startup.h"
#include "ports/Profile.h"
#include "store/TableHelpers.h"
#include "ui/PictureRules.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace shell {

namespace {

using xbase::Value;

// The texts padded to their edit widths before the dialog, and trimmed at the save.
struct Padded {
    std::string_view variable;
    std::size_t width;
    bool trimmed;  // CPLENGHT and CPAGEL are written as edited
};
// paddingOf scans this table; a variable absent from it is stored by set() exactly as fitted.
constexpr Padded kPadded[] = {
    {"CHLINE", 60, true},   {"CDRV1", 60, true},    {"CDRV2", 60, true},  {"CDRV3", 60, true},  {"CDRV4", 60, true},
    {"CPLENGHT", 3, false}, {"CPAGEL", 3, false},   {"CTABLE", 25, true}, {"CUNIT", 25, true},  {"CREMARK1", 25, true},
    {"CREMARK2", 25, true}, {"CREMARK3", 25, true}, {"CDISC1", 25, true}, {"CDISC2", 25, true}, {"CDISC3", 25, true},
};

// The keys the save writes, in their order.
constexpr std::string_view kWritten[] = {
    "CDRV1",    "CDRV2",    "CDRV3",    "CDRV4",                                                    // [Path]
    "CCPORT1",  "CCPORT2",  "CCPORT3",  "CCPORT4",  "TMPORT",   "CPLENGHT", "CCPORT",   "CIOADDR",  // [Comm]
    "CTABLE",   "CREMARK1", "CREMARK2", "CREMARK3", "CUNIT",    "CDISC1",   "CDISC2",   "CDISC3",   // [Assign]
    "CMETHOD",  "LMETHOD",  "CSOUND",   "CPAGEL",   "CTAXRATE", "CVATCASE", "CRECTARE", "CAUDITR",  // [Misc]
    "CPRINTER",
};

// resize both pads with blanks and cuts longer texts, so padded("ABC", 2) gives "AB".
std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

const Padded* paddingOf(std::string_view variable) {
    for (const Padded& p : kPadded)
        if (p.variable == variable) return &p;
    return nullptr;
}

std::string trimmed(std::string_view s) { return std::string(xbase::trimBlanks(s)); }

}  // namespace

// %.0f rounds kept to a whole number. For example, 1234.6 gives "NUMBER KEPT AT 1235: 1200 WOULD
// HAND OUT NUMBERS TWICE !".
std::string counterKeptText(std::string_view label, std::string_view edited, double kept) {
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", kept);
    return std::string(label) + " KEPT AT " + number + ": " + std::string(edited) + " WOULD HAND OUT NUMBERS TWICE !";
}

const std::vector<VarField>& varFields() {
    // Each entry gives a group, a caption, the variable, its picture, its width and any allowed
    // characters. #1 and #2 stand for the two counters, which value() and set() handle apart from
    // the variables.
    static const std::vector<VarField> fields = {
        {"&Register", "COMPANY", "CHLINE", "@S35", 60, ""},
        {"&Register", "NUMBER", "#1", "9999999999", 10, ""},
        {"&Register", "TICKET No.", "#2", "9999999999", 10, ""},
        {"&Path", "TABLE", "CDRV1", "@!", 60, ""},
        {"&Path", "DATA", "CDRV2", "@!", 60, ""},
        {"&Path", "BACKUP", "CDRV3", "@!", 60, ""},
        {"&Path", "WORKAREA", "CDRV4", "@!", 60, ""},
        {"&Comm.port", "Port#&1", "CCPORT1", "99999,!,9,9,999,999,999", 23, ""},
        {"&Comm.port", "Port#&2", "CCPORT2", "99999,!,9,9,999,999,999", 23, ""},
        {"&Comm.port", "Port#&3", "CCPORT3", "99999,!,9,9,999,999,999", 23, ""},
        {"&Comm.port", "Port#&4", "CCPORT4", "99999,!,9,9,999,999,999", 23, ""},
        {"&Comm.port", "SCALE", "CCPORT", "!!!", 3, ""},
        {"&Comm.port", "I/O &Port", "CIOADDR", "99999", 5, ""},
        {"&Comm.port", "MODEM", "TMPORT", "9", 1, ""},
        {"&Comm.port", "Line Feed", "CPLENGHT", "99999", 3, ""},
        {"&Assign", "TABLE NAME", "CTABLE", "", 25, ""},
        {"&Assign", "REMARK #1", "CREMARK1", "", 25, ""},
        {"&Assign", "REMARK #2", "CREMARK2", "", 25, ""},
        {"&Assign", "REMARK #3", "CREMARK3", "", 25, ""},
        {"&Assign", "UNIT", "CUNIT", "", 25, ""},
        {"&Assign", "DISCOUNT#1", "CDISC1", "", 25, ""},
        {"&Assign", "DISCOUNT#2", "CDISC2", "", 25, ""},
        {"&Assign", "DISCOUNT#3", "CDISC3", "", 25, ""},
        {"&Misc.", "WEIGHT TYPE", "CMETHOD", "9", 1, "123"},
        {"&Misc.", "SOUND", "CSOUND", "!", 1, "YN"},
        {"&Misc.", "PAGELENGHT", "CPAGEL", "99999", 3, ""},
        {"&Misc.", "TAXRATE", "CTAXRATE", "99.99", 5, ""},
        {"&Misc.", "EXCLUDE TAX", "CVATCASE", "!", 1, "YN"},
        {"&Misc.", "TARE HISTORY", "CRECTARE", "!", 1, "YN"},
        {"&Misc.", "AUDIT TRAIL", "CAUDITR", "!", 1, "YN"},
        {"&Misc.", "PRINTER", "CPRINTER", "!", 1, "YN"},
    };
    return fields;
}

int VarSetSession::openCounters() {
    cx_.areas().select(0);
    // The area selected after select(0) is where NET_USE opens consec from the CDRV1 folder. That
    // area is returned, or 0 after an Info message when the open fails.
    const int area = cx_.areas().selected();
    store::HelperContext h = cx_.helpers();
    if (store::NET_USE(h, cx_.text("CDRV1") + "consec", true, 10)) return area;
    cx_.ui.message(kAccessError, kDeadLock, ports::MsgKind::Info);
    return 0;
}

bool VarSetSession::begin() {
    TS_PROCEDURE(cx_.procedures(), "VARSET");
    {
        store::SelectionGuard keep(cx_.areas());
        const int area = openCounters();
        if (!area) return false;
        store::Table& t = cx_.areas().current();
        // A missing record 1 or 2 reads as empty, so a short table shows blank counters instead of
        // failing.
        for (std::uint32_t r : {1u, 2u}) {
            t.goTo(r);
            (r == 1 ? read1_ : read2_) = t.eof() ? std::string() : t.get("CODE").textOrEmpty();
        }
        cx_.areas().close(area);
    }
    auditSwitch_ = trimmed(cx_.text("CAUDITR"));
    // The counters are shown at 10 characters, the width of their fields.
    counter1 = padded(read1_, 10);
    counter2 = padded(read2_, 10);
    // Every padded variable opens at its full edit width; save() trims back only the entries
    // marked trimmed.
    for (const Padded& p : kPadded) cx_.setText(p.variable, padded(cx_.text(p.variable), p.width));
    return true;
}

void VarSetSession::shown() {
    const std::string drv1 = cx_.text("CDRV1");
    // CDRV1 is trimmed only while TSOUND(7) runs, then given back its padded text.
    cx_.setText("CDRV1", trimmed(drv1));
    cx_.TSOUND(7);
    cx_.setText("CDRV1", drv1);
}

std::string VarSetSession::value(const VarField& f) const {
    if (f.variable == "#1") return counter1;
    if (f.variable == "#2") return counter2;
    return cx_.variableText(f.variable);
}

bool VarSetSession::allowed(const VarField& f, std::string_view text) {
    if (f.allowed.empty()) return true;
    // An allowed list accepts exactly one of its characters. With "YN", "Y" passes, while "YY" or
    // an empty text fails.
    return text.size() == 1 && f.allowed.find(text[0]) != std::string_view::npos;
}

bool VarSetSession::set(const VarField& f, std::string_view typed) {
    // As the field's picture lets it stand: a template's fixed characters (the commas of
    // the port settings, the point of the tax rate) in their places.
    const std::optional<std::string> fitted = ui::PictureRules(f.picture, 'C', f.width, 0).accept(typed);
    // A text the picture rejects, or one outside the allowed list, leaves every variable and
    // counter unchanged.
    if (!fitted) return false;
    const std::string_view text = *fitted;
    if (!allowed(f, text)) return false;
    if (f.variable == "#1" || f.variable == "#2") {
        (f.variable == "#1" ? counter1 : counter2) = padded(std::string(text), 10);
    } else if (f.variable == "CIOADDR") {
        // A number since start-up.
        cx_.rt().set("CIOADDR", Value::integer(static_cast<std::int64_t>(xbase::textToNumber(text))));
    } else if (const Padded* p = paddingOf(f.variable)) {
        cx_.setText(f.variable, padded(std::string(text), p->width));
    } else {
        cx_.setText(f.variable, text);
    }
    // A weighing method is offered by the weighing screen only when the site allows it
    // ([Misc] Process): choosing one allows it.
    if (f.variable == "CMETHOD" && cx_.text("LMETHOD").find(text) == std::string::npos)
        cx_.setText("LMETHOD", trimmed(cx_.text("LMETHOD")) + std::string(text));
    return true;
}

void VarSetSession::save() {
    TS_PROCEDURE(cx_.procedures(), "VARSET");
    // After this loop, CPLENGHT and CPAGEL still hold their three padded characters when they are
    // written.
    for (const Padded& p : kPadded)
        if (p.trimmed) cx_.setText(p.variable, trimmed(cx_.text(p.variable)));
    // The padding ensures normaliseDefaultScale always receives exactly three characters, even for
    // a shorter entry.
    cx_.setText("CCPORT", core::normaliseDefaultScale(padded(cx_.text("CCPORT"), 3)));

    ports::Profile ini(cx_.text("VARFILE"));
    // COMPANY is not kept: the name comes from the file again.
    const core::ConfigKey& name = *core::configKeyOf("CHLINE");
    const std::string company = ini.readString(name.section, name.key, name.def);
    // When the read gives the default, because the key is missing or holds that value, the default
    // is written so the key is in the file afterwards.
    if (company == name.def) ini.writeString(name.section, name.key, name.def);
    cx_.setText("CHLINE", company);

    // Each key is written in table order from the variable's current text. configKeyOf is
    // dereferenced without a check, so every listed name must have a config key.
    for (std::string_view variable : kWritten) {
        const core::ConfigKey& k = *core::configKeyOf(variable);
        ini.writeString(k.section, k.key, cx_.variableText(variable));
    }
    // The audit switch turned either way is recorded whatever it now says: turned off, its
    // record is the last one before the silence.
    const std::string audit = trimmed(cx_.text("CAUDITR"));
    if (audit != auditSwitch_) {
        core::recordAuditEvent(cx_, "", auditSwitch_, audit, kAuditSwitch);
        auditSwitch_ = audit;
    }
    writeCounters();
}

void VarSetSession::writeCounters() {
    // Only counters changed in the dialog are touched, and each write locks its record first. A
    // record that cannot be locked is skipped without a message.
    store::SelectionGuard keep(cx_.areas());
    const int area = openCounters();
    if (!area) return;
    store::HelperContext h = cx_.helpers();
    store::Table& t = cx_.areas().current();
    try {
        for (std::uint32_t r : {1u, 2u}) {
            const std::string edited = trimmed(r == 1 ? counter1 : counter2);
            // Trimmed texts are compared, so padding alone never counts as a change.
            if (edited == trimmed(r == 1 ? read1_ : read2_)) continue;  // not changed here
            t.goTo(r);
            if (t.eof()) continue;
            // Numbers drawn by other workstations (the counter now above the edited value)
            // are never handed out again; 0 or blank switches to the per-type series.
            const double wanted = xbase::textToNumber(edited);
            const double now = xbase::textToNumber(t.get("CODE").textOrEmpty());
            // For example, edited 1200 while the table holds 1235 is refused with a message. An
            // edited 0 or blank makes wanted 0, which is written even though it is below now.
            if (wanted > 0 && wanted < now) {
                cx_.ui.message(kVarSetTitle, counterKeptText(r == 1 ? "NUMBER" : "TICKET No.", edited, now),
                               ports::MsgKind::Info);
                continue;
            }
            if (!store::REC_LOCK(h, 0)) continue;
            // The edited text is stored trimmed, without the 10-character padding.
            t.put("CODE", Value::text(edited));
            t.commit();
            t.unlock();
        }
    } catch (...) {
        cx_.areas().close(area);
        throw;
    }
    cx_.areas().close(area);
}

}  // namespace shell
