// The host's tick against a scripted caller on a memory line, with a hand-set clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AuditRecords.h"
#include "LinkData.h"
#include "ScriptedPeers.h"
#include "SiteUsers.h"
#include "TestContext.h"
#include "core/Rights.h"
#include "link/HostSession.h"
#include "link/LinkTexts.h"
#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "link/RequestLine.h"
#include "store/Table.h"

using namespace datalink;
using namespace linktest;
using xbase::Value;

namespace {

std::string withoutRight(int pos) {
    std::string r = core::allRights();
    r[static_cast<std::size_t>(pos - 1)] = ' ';
    return r;
}

struct HostFixture : ScriptedLink<ScriptedCaller, HostSession> {
    ScriptedCaller& caller = peer;
    HostSession& host = session;
    std::vector<std::string>& statuses = texts;

    void SetUp() override {
        testsupport::addUser(site.folder(), {"ADMIN", "SECRET", core::allRights(), "SUPERVISOR"});
        testsupport::addUser(site.folder(), {"CLERK", "SECRET", withoutRight(core::kRightModemHosting)});
        testsupport::addUser(site.folder(), {"GONE", "SECRET", core::allRights(), "LEFT THE COMPANY", true});
        host.onStatus = [this](const std::string& s) { statuses.push_back(s); };
    }

    // The host's tick on a call with this request.
    void call(const std::string& user, const std::string& password, std::int32_t first, std::int32_t last,
              const std::string& selection) {
        caller.request = buildRequestLine(Request{user, password, first, last, selection});
        ASSERT_TRUE(host.start());
        host.CREATETM();
        caller.ring();
        host.TRANCHK();
    }
    // What the host wrote after answering, line by line.
    std::vector<std::string> afterAnswer() const {
        std::vector<std::string> out;
        std::string w = line.written.substr(line.written.find("ATA\r") + 4);
        for (std::size_t at = 0; at < w.size();) {
            std::size_t end = w.find("\r\n", at);
            if (end == std::string::npos) end = w.size() - 2;
            out.push_back(w.substr(at, end + 2 - at));
            at = end + 2;
        }
        return out;
    }
};

}  // namespace

TEST_F(HostFixture, SendsTheSelectedSetsOfTheRangeAndWritesNothing) {
    withTable(site.cx, 1, [&](store::Table& t) {
        addRow(t, weighing(march1 - 1, 1));
        addRow(t, weighing(march1, 4));
        addRow(t, weighing(march1, 2));
        addRow(t, weighing(march1, 3), true);  // deleted: never sent
        addRow(t, weighing(march1 + 1, 5));
    });
    withTable(site.cx, 2, [&](store::Table& t) { addRow(t, auditRow(march1, "09:00:00", "0000000002", "PRICE")); });
    withTable(site.cx, 3, [&](store::Table& t) {
        addRow(t, codeRow(3, "C2"));
        addRow(t, codeRow(3, "C1"));
    });
    withTable(site.cx, 4, [&](store::Table& t) { addRow(t, codeRow(4, "P1")); });
    auto files = [&] {
        std::map<std::string, std::string> m;
        for (const auto& e : std::filesystem::directory_iterator(site.dir.path()))
            if (e.is_regular_file()) m[e.path().filename().string()] = testsupport::TempDir::read(e.path().string());
        return m;
    };
    const auto before = files();

    call("admin", "secret", march1, march1, "1 1      ");

    // Weighings of 1 March in date, time and ticket order, then the companies in code
    // order; no audit record, no product.
    const auto weighings = linesOf(site.cx, 1, march1, march1);
    const auto companies = linesOf(site.cx, 3);
    std::vector<std::string> expected;
    for (const auto& [key, l] : weighings) expected.push_back(l);
    for (const auto& [key, l] : companies) expected.push_back(l);
    expected.push_back("<< COMPLETED >>\r\n");
    EXPECT_EQ(afterAnswer(), expected);
    EXPECT_EQ(weighings.size(), 2u);
    EXPECT_EQ(host.recordsSent(), 4);
    EXPECT_EQ(host.callsCompleted(), 1);
    ASSERT_GE(statuses.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 4),
              (std::vector<std::string>{"WAITING FOR CLIENT...", "COMMUNICATION...", "CONNECTION...",
                                        "TRANSFER ADMIN: 1-1"}));
    EXPECT_EQ(statuses[statuses.size() - 2], "TRANSFER ADMIN: 3-4");
    EXPECT_EQ(host.status(), "WAITING FOR CLIENT !");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(line.written.substr(0, 7), "ATS0=0\r");
}

// A table that cannot be opened: the other data sets are sent, but the call does not
// end "<< COMPLETED >>", or the caller would take what came for all there is.
TEST_F(HostFixture, DataSetThatCannotBeOpenedMakesTheCallIncomplete) {
    withTable(site.cx, 3, [&](store::Table& t) { addRow(t, codeRow(3, "C1")); });
    withTable(site.cx, 4, [&](store::Table& t) { addRow(t, codeRow(4, "P1")); });
    std::filesystem::remove(site.folder() + "Company.dbf");
    call("ADMIN", "SECRET", march1, march1, "  11");
    std::vector<std::string> expected;
    for (const auto& [key, l] : linesOf(site.cx, 4)) expected.push_back(l);
    expected.push_back("<< INCOMPLETED >>\r\n");
    EXPECT_EQ(afterAnswer(), expected);
    EXPECT_EQ(site.ui.lastText(), "FILE:COMPANY NOT FOUND !");
    EXPECT_EQ(host.callsCompleted(), 0);
}

TEST_F(HostFixture, RefusesAnyCallerButAUserWithRightSevenAndItsPassword) {
    struct Case {
        const char* user;
        const char* password;
    };
    for (const Case& c :
         {Case{"CLERK", "SECRET"}, Case{"ADMIN", "WRONG"}, Case{"NOBODY", "SECRET"}, Case{"GONE", "SECRET"}}) {
        SCOPED_TRACE(c.user);
        line.written.clear();
        call(c.user, c.password, march1, march1, "111111111");
        // The host hangs up a call it refused.
        EXPECT_EQ(afterAnswer(),
                  (std::vector<std::string>{"<< INCORRECT PASSWORD >>\r\n", "<< INCOMPLETED >>\r\n", "+++ATH\r"}));
        host.stop();
    }
    EXPECT_EQ(host.callsCompleted(), 0);
}

TEST_F(HostFixture, ShortRequestIsAReadError) {
    caller.request = "ADMIN SECRET01/03/2022\r\n";
    ASSERT_TRUE(host.start());
    caller.ring();
    host.TRANCHK();
    EXPECT_EQ(afterAnswer(), (std::vector<std::string>{"<< READ ERROR >>\r\n", "<< INCOMPLETED >>\r\n", "+++ATH\r"}));
}

TEST_F(HostFixture, RingThenNoCarrierEndsTheTickAtOnce) {
    caller.afterAta = "\r\nNO CARRIER\r\n";
    ASSERT_TRUE(host.start());
    const auto from = site.clock.mono;
    caller.ring();
    host.TRANCHK();
    EXPECT_EQ(line.written, "ATS0=0\rATA\r");
    EXPECT_LT(site.clock.mono - from, std::chrono::seconds(5));
    EXPECT_EQ(host.callsAnswered(), 0);
    EXPECT_EQ(host.status(), "WAITING FOR CLIENT !");
}

TEST_F(HostFixture, NoRingNoAnswer) {
    ASSERT_TRUE(host.start());
    host.CREATETM();
    EXPECT_FALSE(host.timerDue());
    site.clock.advanceMs(2000);
    EXPECT_TRUE(host.timerDue());
    host.TRANCHK();
    EXPECT_EQ(line.written, "ATS0=0\r");
    EXPECT_FALSE(host.timerDue());  // restarted
}

TEST_F(HostFixture, UnacknowledgedLineIsSentFiveTimesThenIncompleted) {
    withTable(site.cx, 9, [&](store::Table& t) {
        addRow(t, codeRow(9, "DAILY"));
        addRow(t, codeRow(9, "MONTHLY"));
    });
    caller.acknowledge = false;
    const auto from = site.clock.mono;
    call("ADMIN", "SECRET", march1, march1, "        1");
    ASSERT_EQ(caller.records.size(), 5u);
    for (const std::string& r : caller.records) EXPECT_EQ(r, caller.records[0]);
    const auto lines = afterAnswer();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "<< INCOMPLETED >>\r\n");
    EXPECT_EQ(lines.back(), "+++ATH\r");  // and hangs up
    EXPECT_GE(site.clock.mono - from, std::chrono::seconds(25));
}

TEST_F(HostFixture, PortThatCannotBeOpened) {
    line.refuseOpen = true;
    EXPECT_FALSE(host.start());
    ASSERT_FALSE(site.ui.shown.empty());
    EXPECT_EQ(site.ui.shown.back().title, "  MODEM HOSTING");
    EXPECT_EQ(site.ui.shown.back().text, "COM:COM2 OPEN ERROR !");
}

// A caller that connects and says nothing holds the line only for the request's wait:
// the host ends the call, hangs up, and the next caller is served at the next tick.
TEST_F(HostFixture, SilentCallerIsDroppedWithinSecondsAndTheNextOneServed) {
    withTable(site.cx, 9, [&](store::Table& t) { addRow(t, codeRow(9, "DAILY")); });
    caller.request = "";  // connects, then silence
    ASSERT_TRUE(host.start());
    const auto from = site.clock.mono;
    caller.ring();
    host.TRANCHK();
    EXPECT_LE(site.clock.mono - from, std::chrono::seconds(14));
    EXPECT_EQ(afterAnswer(), (std::vector<std::string>{"<< READ ERROR >>\r\n", "<< INCOMPLETED >>\r\n", "+++ATH\r"}));

    line.written.clear();
    caller.request = buildRequestLine(Request{"ADMIN", "SECRET", march1, march1, "        1"});
    caller.ring();
    host.TRANCHK();
    ASSERT_EQ(caller.records.size(), 1u);
    EXPECT_EQ(afterAnswer().back(), "<< COMPLETED >>\r\n");
    EXPECT_EQ(host.callsCompleted(), 1);
}

// Each refused caller is answered later than the last from its address, up to a ceiling;
// the host shows and records who was refused and from where; a right password starts the
// waits again.
TEST_F(HostFixture, WrongPasswordsAreAnsweredLaterAndLaterAndRecorded) {
    std::chrono::steady_clock::time_point answeredAt{}, requestedAt{};
    const auto scripted = line.onWrite;
    line.onWrite = [&](std::string_view bytes, ports::MemoryLine& l) {
        if (bytes == "ATA\r") requestedAt = site.clock.mono + std::chrono::seconds(5);  // the caller's request
        if (bytes.find("INCORRECT PASSWORD") != std::string_view::npos) answeredAt = site.clock.mono;
        scripted(bytes, l);
    };
    auto wait = [&] { return std::chrono::duration<double>(answeredAt - requestedAt).count(); };
    struct Try {
        const char* user;
        const char* password;
        double wait;  // seconds before the refusal; < 0: not refused
    };
    const std::vector<Try> tries = {
        {"ADMIN", "WRONG1", 2},  {"ADMIN", "WRONG2", 4},  {"NOBODY", "SECRET", 8},
        {"CLERK", "SECRET", 16}, {"ADMIN", "WRONG3", 32}, {"ADMIN", "WRONG4", 64},
        {"ADMIN", "WRONG5", 64}, {"ADMIN", "SECRET", -1}, {"ADMIN", "WRONG6", 2},
    };
    int refused = 0;
    for (const Try& t : tries) {
        SCOPED_TRACE(std::string(t.user) + "/" + t.password);
        line.written.clear();
        statuses.clear();
        answeredAt = {};
        call(t.user, t.password, march1, march1, "        1");
        if (t.wait < 0) {
            EXPECT_EQ(afterAnswer().back(), "<< COMPLETED >>\r\n");
        } else {
            ++refused;
            EXPECT_NEAR(wait(), t.wait, 0.2);
            EXPECT_NE(std::find(statuses.begin(), statuses.end(), std::string("REFUSED USER ") + t.user + " FROM COM2"),
                      statuses.end());
            const std::string record = std::string("LINK CALLER REFUSED|") + t.user + "|COM2||";
            EXPECT_EQ(testsupport::auditRecords(site.folder()).back().substr(0, record.size()), record);
        }
        host.stop();
    }
    EXPECT_EQ(testsupport::auditRecords(site.folder()).size(), static_cast<std::size_t>(refused));
}

// The user table, with every scrambled password, goes only to a caller who may also
// administer users; another caller gets the rest of what it asked for and is told the
// pull did not complete.
TEST_F(HostFixture, UserTableOnlyForACallerWithTheUsersRight) {
    testsupport::addUser(site.folder(), {"LINKER", "SECRET", withoutRight(core::kRightUsers)});
    withTable(site.cx, 9, [&](store::Table& t) { addRow(t, codeRow(9, "DAILY")); });
    call("LINKER", "SECRET", march1, march1, "       11");
    EXPECT_EQ(caller.records.size(), 1u);
    EXPECT_EQ(recordType(caller.records[0]), kReportTable);
    EXPECT_EQ(afterAnswer().back(), "<< INCOMPLETED >>\r\n");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "USER TABLE NOT SENT: NO RIGHT TO USERS"), statuses.end());
    host.stop();

    caller.records.clear();
    line.written.clear();
    call("ADMIN", "SECRET", march1, march1, "       11");
    EXPECT_EQ(caller.records.size(), 4u);  // the three users not deleted, and the report
    EXPECT_EQ(afterAnswer().back(), "<< COMPLETED >>\r\n");
}
