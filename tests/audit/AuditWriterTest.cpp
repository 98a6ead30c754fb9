// The audit record writer's own rules: when a record is written (the system's text
// comparison), what it holds, what it leaves locked and selected, and what happens without
// the audit table.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "audit/AuditWriter.h"
#include "store/DbfFile.h"
#include "store/TableHelpers.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace {

using xbase::Value;

// Every test starts with CUSER set to CLERK, the site clock fixed, and both Audit and WData open
// in their own areas; a failed OPEN stops the test in SetUp.
class AuditWriterTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    core::Context& cx = site.cx;

    void SetUp() override {
        cx.setText("CUSER", "CLERK");
        site.clock.t.jdn = xbase::dateFromYmd(2024, 3, 5);
        // 29720.75 seconds is 08:15:20 plus three quarters of a second; the record's TIME expects
        // 08:15:20, so the fraction is dropped, not rounded up.
        site.clock.t.secondsOfDay = 8 * 3600 + 15 * 60 + 20.75;
        store::HelperContext hc = cx.helpers();
        ASSERT_TRUE(store::OPEN(hc, site.folder(), "Audit", "dtos(date)+time", false, "Audit", "Audit"));
        ASSERT_TRUE(store::OPEN(hc, site.folder(), "WData", "stat+truck", false, "WData", "WData"));
    }
    // Looked up by alias on each call, so it follows whichever area holds Audit; the tests call it
    // only while Audit is open.
    store::Table& audit() { return *cx.areas().tableOf("Audit"); }
    std::uint32_t records() { return audit().recCount(); }
};

// Across the cases a record is written only when the old text does not begin with the new one:
// 31000 does not begin with 30500, so it is written; ABCDEF begins with ABC, so it is not.
TEST_F(AuditWriterTest, WritesOnlyWhatTheSystemsComparisonCallsAChange) {
    struct Case {
        const char* oldValue;
        const char* newValue;
        bool written;
    } cases[] = {
        {"31000", "30500", true}, {"ABC", "ABC", false},
        {"ABCDEF", "ABC", false},                           // the old text begins with the new one: equal
        {"ABC", "ABCDEF", true},  {"ANYTHING", "", false},  // an empty new text equals everything
        {"", "NEW", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldValue) + " -> " + c.newValue);
        std::uint32_t before = records();
        EXPECT_EQ(audit::AUDITADD(cx, "0000000001", c.oldValue, c.newValue, "WEIGHT IN"), c.written);
        EXPECT_EQ(records(), before + (c.written ? 1 : 0));
        // AUDITADD leaves its record locked, so each case releases it before the next one appends.
        cx.areas().unlockAll();
    }
}

// OLDDATA is compared untrimmed: the 31-character old text comes back as its first 20 characters,
// which fixes that field's width at 20.
TEST_F(AuditWriterTest, TheRecordHoldsTheClockTheUserAndTheTextsCutToTheirFields) {
    ASSERT_TRUE(audit::AUDITADD(cx, "0000000123", "AN OLD VALUE LONGER THAN TWENTY", "NEW", "TRUCK No."));
    store::Table& a = audit();
    EXPECT_EQ(a.get("DATE").jdn(), xbase::dateFromYmd(2024, 3, 5));
    EXPECT_EQ(a.get("TIME").str(), "08:15:20");
    // Only the first 10 characters are checked, so the field may be wider than the ticket text.
    EXPECT_EQ(a.get("TICKET").str().substr(0, 10), "0000000123");
    EXPECT_EQ(xbase::trimTrailing(a.get("STAFF").str()), "CLERK");
    EXPECT_EQ(xbase::trimTrailing(a.get("DESCRIP").str()), "TRUCK No.");
    EXPECT_EQ(a.get("OLDDATA").str(), "AN OLD VALUE LONGER ");
    EXPECT_EQ(xbase::trimTrailing(a.get("NEWDATA").str()), "NEW");
}

TEST_F(AuditWriterTest, KeepsTheCallersSelectionAndLeavesTheRecordLockedUntilTheCallerUnlocks) {
    ASSERT_TRUE(cx.areas().select("WData"));
    const int wdata = cx.areas().selected();
    ASSERT_TRUE(audit::AUDITADD(cx, "0000000001", "1", "2", "WEIGHT OUT"));
    EXPECT_EQ(cx.areas().selected(), wdata);
    // Right after the append the Audit table stands on the written record, so recno() names it.
    const std::uint32_t written = audit().recno();
    EXPECT_TRUE(audit().dbf().isRecordLocked(written)) << "locked until the caller's next unlock";
    cx.areas().unlockAll();
    EXPECT_FALSE(audit().dbf().isRecordLocked(written));
}

TEST_F(AuditWriterTest, WithoutTheAuditTableNothingIsWrittenAndTheCallerCarriesOn) {
    // With the Audit area closed, AUDITADD returns false and still leaves the WData selection as
    // it was.
    cx.areas().close(cx.areas().areaOf("Audit"));
    ASSERT_TRUE(cx.areas().select("WData"));
    const int wdata = cx.areas().selected();
    EXPECT_FALSE(audit::AUDITADD(cx, "0000000001", "1", "2", "WEIGHT OUT"));
    EXPECT_EQ(cx.areas().selected(), wdata);
}

}  // namespace
