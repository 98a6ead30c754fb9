// The settings editor without its dialog: the counters read and written under consec's
// exclusive open, the fields' checks, and the save rule (trims, SCALE normalised, COMPANY
// from the file, the keys in their order, counters only when changed and never below the
// file's).
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <sstream>

#include "AuditRecords.h"
#include "HeldTable.h"
#include "TestContext.h"
#include "ports/Profile.h"
#include "shell/VarSet.h"
#include "store/Table.h"
#include "xbase/Text.h"

namespace {

using xbase::Value;

// Each test gets a fresh site whose consec table holds two counters, "41" in record 1 and "17" in
// record 2. The members are built in declaration order, so session is bound to site.cx only once
// site exists.
class VarSetTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    core::Context& cx = site.cx;
    shell::VarSetSession session{cx};

    void SetUp() override {
        // The records are appended in this order, so record 1 becomes the session's counter1 and
        // record 2 its counter2.
        auto t = store::Table::open(site.folder() + "consec", store::OpenMode{});
        for (const char* n : {"41", "17"}) {
            ASSERT_TRUE(t->append());
            t->put("CODE", Value::text(n));
            t->commit();
        }
        t->unlock();
    }
    std::string counter(std::uint32_t r) {
        // Reads through a new opening each time, so the result is what is on disk; trailing blanks
        // are trimmed, so "41        " reads as "41".
        auto t = store::Table::open(site.folder() + "consec", store::OpenMode{true, true});
        t->goTo(r);
        return xbase::trimTrailing(t->get("CODE").str());
    }
    // Locks the record before writing it, as another workstation would, then commits and releases
    // it.
    void setCounter(std::uint32_t r, const char* text) {
        auto t = store::Table::open(site.folder() + "consec", store::OpenMode{});
        t->goTo(r);
        ASSERT_TRUE(t->lockCurrent());
        t->put("CODE", Value::text(text));
        t->commit();
        t->unlock();
    }
    // Throws when no field has the label, so a mistyped label fails the test instead of the lookup
    // falling through.
    const shell::VarField& field(std::string_view label) {
        for (const shell::VarField& f : shell::varFields())
            if (f.label == label) return f;
        throw std::runtime_error("no field " + std::string(label));
    }
    // A new Profile per call reads the file as it now stands; "(absent)" tells a missing key from
    // an empty value.
    std::string ini(const char* section, const char* key) {
        return ports::Profile(site.ini).read(section, key).value_or("(absent)");
    }
    // Another workstation holds consec alone.
    std::unique_ptr<testsupport::HeldTable> holdCounters() {
        // consec stays held while the returned object lives; resetting the pointer releases it.
        return std::make_unique<testsupport::HeldTable>(site.folder() + "consec", true);
    }
};

TEST_F(VarSetTest, CountersBusyBeforeTheDialogShowNothingAndChangeNothing) {
    const std::string drv1 = cx.text("CDRV1");
    auto held = holdCounters();
    const bool began = session.begin();  // the manual clock runs through the 10 seconds
    // Released only after begin has returned, so the whole wait ran against the held table.
    held.reset();
    EXPECT_FALSE(began);
    ASSERT_FALSE(site.ui.shown.empty());
    EXPECT_EQ(site.ui.shown.back().title, "Access file error");
    EXPECT_EQ(site.ui.shown.back().text, "Variable dead lock !");
    // A failed begin leaves the context texts as they were, unpadded.
    EXPECT_EQ(cx.text("CDRV1"), drv1) << "not even padded";
}

TEST_F(VarSetTest, TheDialogEditsPaddedTextsAndTheCounters) {
    ASSERT_TRUE(session.begin());
    // The counters are padded to ten characters: "41" followed by eight blanks.
    EXPECT_EQ(session.counter1, "41        ");
    EXPECT_EQ(session.counter2, "17        ");
    EXPECT_EQ(session.value(field("NUMBER")), "41        ");
    EXPECT_EQ(cx.text("CDRV1").size(), 60u);
    // CPLENGHT is padded to width 3: "5" plus two blanks.
    EXPECT_EQ(cx.text("CPLENGHT"), "5  ");
    EXPECT_EQ(cx.text("CTABLE"), xbase::padTo("Group", 25));
    EXPECT_EQ(session.value(field("I/O &Port")), "0") << "a number shown as text";
    std::filesystem::create_directories(site.folder() + "sounds");
    // A sound file put in place before shown(), so playing it leaves a record in
    // site.sound.played.
    testsupport::TempDir::write(site.folder() + "sounds/TSound07.wav", "RIFF");
    session.shown();
    ASSERT_EQ(site.sound.played.size(), 1u);
    EXPECT_NE(site.sound.played[0].find("TSound07.wav"), std::string::npos) << "sound 7";
}

TEST_F(VarSetTest, AFieldKeepsOnlyAnAllowedValue) {
    ASSERT_TRUE(session.begin());
    struct Case {
        const char* label;
        const char* text;
        bool ok;
    } cases[] = {
        {"WEIGHT TYPE", "4", false}, {"WEIGHT TYPE", "", false}, {"WEIGHT TYPE", "3", true}, {"SOUND", "X", false},
        {"SOUND", "N", true},        {"AUDIT TRAIL", "Y", true}, {"PRINTER", "YN", false},   {"TABLE NAME", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " = '" + c.text + "'");
        const shell::VarField& f = field(c.label);
        // Taken before the set, so a refused value can be shown to leave the variable as it was.
        const std::string before = session.value(f);
        EXPECT_EQ(session.set(f, c.text), c.ok);
        if (!c.ok) {
            EXPECT_EQ(session.value(f), before) << "the variable keeps its value";
        }
    }
    // Of the WEIGHT TYPE cases only "3" was accepted, so it is what CMETHOD holds afterwards.
    EXPECT_EQ(cx.text("CMETHOD"), "3");
}

TEST_F(VarSetTest, SaveTrimsNormalisesRereadsTheCompanyAndWritesTheKeys) {
    // Written to the file before begin; the assertions below show that save takes COMPANY from
    // here and not from the typed name.
    ports::Profile(site.ini).writeString("Main", "Name", "THE NAME IN THE FILE");
    ASSERT_TRUE(session.begin());
    EXPECT_TRUE(session.set(field("COMPANY"), "A TYPED NAME"));
    // SCALE "9  " is saved as "012" both in CCPORT and in the Comm Default key.
    EXPECT_TRUE(session.set(field("SCALE"), "9  "));
    EXPECT_TRUE(session.set(field("TABLE NAME"), "  Bins  "));
    EXPECT_TRUE(session.set(field("I/O &Port"), "12"));
    EXPECT_TRUE(session.set(field("PAGELENGHT"), "45"));
    EXPECT_TRUE(session.set(field("AUDIT TRAIL"), "Y"));
    EXPECT_TRUE(session.set(field("Port#&2"), "19200,N,8,1,002,005,005"));
    // Typed with '.', ';' and ' ' where commas belong, it is saved with commas, the same as
    // Port#2.
    EXPECT_TRUE(session.set(field("Port#&3"), "19200.N,8,1;002,005 005"));
    session.save();

    EXPECT_EQ(cx.text("CHLINE"), "THE NAME IN THE FILE") << "a typed COMPANY has no effect";
    EXPECT_EQ(cx.text("CCPORT"), "012");
    EXPECT_EQ(cx.text("CTABLE"), "Bins");
    EXPECT_EQ(cx.rt().get("CIOADDR").num(), 12);
    // The context keeps the edited width, "45 ", while the profile gets "45".
    EXPECT_EQ(cx.text("CPAGEL"), "45 ") << "written as edited";
    EXPECT_EQ(cx.text("CAUDITR"), "Y") << "in force at once";
    EXPECT_EQ(cx.text("CDRV1"), site.folder()) << "trimmed back";
    EXPECT_EQ(ini("Main", "Name"), "THE NAME IN THE FILE");
    EXPECT_EQ(ini("Comm", "Default"), "012");
    EXPECT_EQ(ini("Comm", "I/O"), "12");
    EXPECT_EQ(ini("Comm", "Port#2"), "19200,N,8,1,002,005,005");
    EXPECT_EQ(ini("Comm", "Port#3"), "19200,N,8,1,002,005,005") << "the picture's commas stand fixed";
    EXPECT_EQ(ini("Assign", "Table"), "Bins");
    EXPECT_EQ(ini("Misc", "Audit"), "Y");
    EXPECT_EQ(ini("Misc", "PageL"), "45");
    // NUMBER was never set, so record 1 keeps "41".
    EXPECT_EQ(counter(1), "41") << "counters not changed are not written";
}

TEST_F(VarSetTest, AFileWrittenAfreshListsTheKeysInTheirOrder) {
    ASSERT_TRUE(session.begin());
    // With the file gone, save writes every key afresh in its own order, with nothing left from an
    // earlier file.
    std::remove(site.ini.c_str());
    session.save();
    std::istringstream in(testsupport::TempDir::read(site.ini));
    std::string line, keys;
    while (std::getline(in, line)) {
        // Drops a carriage return, so lines ending in CRLF read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // A section header has no '=', so find returns npos and the whole header is kept; "Tax
        // Rate" has a space in it, so it reads as two words in the expected string.
        keys += line.substr(0, line.find('=')) + " ";
    }
    EXPECT_EQ(keys,
              "[Main] Name [Path] Table Exe BackUp Work [Comm] Port#1 Port#2 Port#3 Port#4 Modem Feed Default I/O "
              "[Assign] Table Remark#1 Remark#2 Remark#3 Unit Disc#1 Disc#2 Disc#3 "
              "[Misc] Method Process Sound PageL Tax Rate VatCase RecTare Audit Printer ");
}

// A WEIGHT TYPE chosen is a method the site allows, so the weighing screen offers it.
TEST_F(VarSetTest, AWeightTypeChosenIsAllowed) {
    // Each case gives the allowed methods before the save, the type chosen, and the allowed
    // methods expected after: "0" with 3 becomes "03", "13" with 3 stays "13", an empty list with
    // 2 becomes "2", "3" with 1 becomes "31".
    const struct {
        const char* allowedBefore;
        const char* chosen;
        const char* allowedAfter;
    } cases[] = {
        {"0", "3", "03"},
        {"13", "3", "13"},
        {"", "2", "2"},
        {"3", "1", "31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.allowedBefore) + " + " + c.chosen);
        cx.setText("LMETHOD", c.allowedBefore);
        // The fixture's one session is begun again for each case.
        ASSERT_TRUE(session.begin());
        ASSERT_TRUE(session.set(field("WEIGHT TYPE"), c.chosen));
        session.save();
        EXPECT_EQ(cx.text("LMETHOD"), c.allowedAfter);
        EXPECT_EQ(ini("Misc", "Process"), c.allowedAfter);
        EXPECT_EQ(ini("Misc", "Method"), c.chosen);
    }
    // The refused "4" comes after the last save, so LMETHOD is still the "31" of the last case.
    EXPECT_FALSE(session.set(field("WEIGHT TYPE"), "4"));
    EXPECT_EQ(cx.text("LMETHOD"), "31") << "a refused type allows nothing";
}

// Numbers drawn by other workstations while the dialog is open are never handed out again.
TEST_F(VarSetTest, CountersAreWrittenOnlyWhenChangedAndNeverBelowTheFile) {
    struct Case {
        const char* edited;     // "" leaves the counter as read (41)
        const char* meanwhile;  // what another workstation left in the file ("" nothing)
        const char* after;
        const char* told;  // what the operator is told ("" nothing)
    } cases[] = {
        {"", "45", "45", ""},    // not changed here: the other station's counter stands
        {"60", "45", "60", ""},  // raised above what was drawn: written
        // below what was drawn meanwhile: not written, and the operator knows it
        {"43", "45", "45", "NUMBER KEPT AT 45: 43 WOULD HAND OUT NUMBERS TWICE !"},
        // below the counter as it stands: never lowered
        {"30", "", "41", "NUMBER KEPT AT 41: 30 WOULD HAND OUT NUMBERS TWICE !"},
        {"0", "45", "0", ""},  // 0: the numbers are kept per truck type
        {"100", "", "100", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edited) + " / " + c.meanwhile);
        // Record 1 is reset to "41" before each case, so no case depends on the one before.
        setCounter(1, "41");
        shell::VarSetSession s(cx);
        ASSERT_TRUE(s.begin());
        // When edited is empty NUMBER is left unset, so the session still holds the 41 it read at
        // begin.
        if (*c.edited) {
            ASSERT_TRUE(s.set(field("NUMBER"), c.edited));
        }
        // Written after begin and before save, as another workstation drawing numbers while the
        // dialog is open would.
        if (*c.meanwhile) setCounter(1, c.meanwhile);
        // Cleared so that only what save shows is counted.
        site.ui.shown.clear();
        s.save();
        EXPECT_EQ(counter(1), c.after);
        // No case touches the second counter.
        EXPECT_EQ(counter(2), "17");
        if (*c.told) {
            ASSERT_EQ(site.ui.shown.size(), 1u);
            EXPECT_EQ(site.ui.shown[0].title, "  VARIABLE SETTING");
            EXPECT_EQ(site.ui.shown[0].text, c.told);
        } else {
            EXPECT_TRUE(site.ui.shown.empty()) << site.ui.lastText();
        }
    }
    // The second counter is named by its own field.
    shell::VarSetSession s(cx);
    ASSERT_TRUE(s.begin());
    // 9 is below counter 2's 17, so 17 stays and the message names the field, TICKET No.
    ASSERT_TRUE(s.set(field("TICKET No."), "9"));
    s.save();
    EXPECT_EQ(counter(2), "17");
    EXPECT_EQ(site.ui.lastText(), "TICKET No. KEPT AT 17: 9 WOULD HAND OUT NUMBERS TWICE !");
}

// The audit switch turned either way leaves a record, whatever it now says: turned off, it
// is the last record before the silence. A save that leaves it as it was writes none.
TEST_F(VarSetTest, TurningTheAuditSwitchIsRecorded) {
    cx.setText("CUSER", "CLERK");
    for (const char* audit : {"Y", "Y", "N"}) {
        shell::VarSetSession s(cx);
        ASSERT_TRUE(s.begin());
        ASSERT_TRUE(s.set(field("AUDIT TRAIL"), audit));
        s.save();
    }
    EXPECT_EQ(testsupport::auditRecords(site.folder()),
              (std::vector<std::string>{"AUDIT TRAIL|N|Y||CLERK", "AUDIT TRAIL|Y|N||CLERK"}));
    EXPECT_EQ(ini("Misc", "Audit"), "N");
}

TEST_F(VarSetTest, CountersBusyAfterTheDialogSaveTheSettingsButNotTheCounters) {
    ASSERT_TRUE(session.begin());
    ASSERT_TRUE(session.set(field("NUMBER"), "99"));
    ASSERT_TRUE(session.set(field("SOUND"), "N"));
    // Held only during save: settings go to the profile, but the counters are not written.
    auto held = holdCounters();
    session.save();
    held.reset();
    EXPECT_EQ(site.ui.shown.back().title, "Access file error");
    EXPECT_EQ(site.ui.shown.back().text, "Variable dead lock !");
    EXPECT_EQ(ini("Misc", "Sound"), "N");
    // The 99 typed into NUMBER does not reach the file; record 1 stays "41".
    EXPECT_EQ(counter(1), "41");
}

}  // namespace
