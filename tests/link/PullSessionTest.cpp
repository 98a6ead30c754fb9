// The caller's pull against a scripted host on a memory line, with a hand-set clock.
#include <gtest/gtest.h>

#include "LinkData.h"
#include "ScriptedPeers.h"
#include "TestContext.h"
#include "link/LinkTexts.h"
#include "link/PullSession.h"
#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "store/Table.h"

using namespace datalink;
using namespace linktest;

namespace {

struct PullFixture : ScriptedLink<ScriptedHost, PullSession> {
    ScriptedHost& host = peer;
    PullSession& pull = session;
    std::vector<std::string>& waits = texts;
    PullRequest request{"admin", "secret", march1, march1, "111111111", ""};

    void SetUp() override {
        pull.onWait = [this](const std::string& s) { waits.push_back(s); };
        // Three records as another site would send them.
        testsupport::SiteContext other(true);
        withTable(other.cx, 3, [&](store::Table& t) { addRow(t, codeRow(3, "C1")); });
        withTable(other.cx, 4, [&](store::Table& t) { addRow(t, codeRow(4, "P1")); });
        withTable(other.cx, 9, [&](store::Table& t) { addRow(t, codeRow(9, "DAILY")); });
        for (int type : {3, 4, 9}) host.lines.push_back(linesOf(other.cx, type).begin()->second);
    }
    // What the caller wrote before its request line, and after it.
    std::string beforeRequest() const { return line.written.substr(0, line.written.find(host.request)); }
    std::string afterRequest() const {
        return line.written.substr(line.written.find(host.request) + host.request.size());
    }
    int merged() { return recordCount(site.cx, 3) + recordCount(site.cx, 4) + recordCount(site.cx, 9); }
    // The one record line of a table of the site ("" when it holds none or several).
    std::string onlyLine(int type) {
        auto lines = linesOf(site.cx, type);
        return lines.size() == 1 ? lines.begin()->second : std::string();
    }
};

}  // namespace

TEST_F(PullFixture, CableRingsPullsAndMergesEverything) {
    EXPECT_TRUE(pull.FILEPULL(request));
    EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    ASSERT_FALSE(site.ui.shown.empty());
    EXPECT_EQ(site.ui.shown.back().title, "  MODEM DATA REMOTE");
    EXPECT_EQ(site.ui.shown.back().text, "RECEIVE:<< COMPLETED >>");
    // No modem command before the request: only the ring and the reply to "ATA".
    EXPECT_EQ(beforeRequest(), "RING\r\nCONNECT\r\n");
    EXPECT_EQ(host.request, "ADMIN SECRET01/03/202201/03/2022111111111\r\n");
    EXPECT_EQ(afterRequest(), "OK\r\nOK\r\nOK\r\n+++ATH\rATZ\r");
    EXPECT_EQ(waits, (std::vector<std::string>{"READING  FILE  3-1", "READING  FILE  4-2", "READING  FILE  9-3",
                                               "DISCONNECT : "}));
    EXPECT_EQ(onlyLine(3), host.lines[0]);
    EXPECT_EQ(onlyLine(9), host.lines[2]);
    EXPECT_EQ(pull.recordsMerged(), 3);
}

TEST_F(PullFixture, ModemDialsWithHayesCommands) {
    request.telephone = " 5551234  ";
    EXPECT_TRUE(pull.FILEPULL(request));
    EXPECT_EQ(beforeRequest(), "ATZ\rATH\rATDT5551234\r");
    ASSERT_GE(waits.size(), 4u);
    EXPECT_EQ(waits.front(), "DIAL No.5551234");
    EXPECT_EQ(waits[1], "CONNECTING : 5551234");
    EXPECT_EQ(waits[2], "READING 5551234 FILE  3-1");
    EXPECT_EQ(waits.back(), "DISCONNECT : 5551234");
}

// A call that could not be made sends no request, hangs up, and says why.
TEST_F(PullFixture, NoConnectionMeansNoRequestAndAHangUp) {
    struct Case {
        const char* reply;
        const char* why;
    };
    for (const Case& c : {Case{"\r\nBUSY\r\n", "LINE BUSY !"}, Case{"\r\nNO CARRIER\r\n", "NO ANSWER !"},
                          Case{"\r\nDELAYED\r\n", "CALL REFUSED !"}, Case{"", "NO ANSWER !"}}) {
        SCOPED_TRACE(c.reply);
        line.written.clear();
        host.afterDial = c.reply;
        request.telephone = "5551234";
        EXPECT_FALSE(pull.FILEPULL(request));
        EXPECT_EQ(line.written, "ATZ\rATH\rATDT5551234\r+++ATH\rATZ\r");
        EXPECT_EQ(pull.message(), c.why);
        EXPECT_EQ(site.ui.shown.back().title, "  MODEM DATA REMOTE");
    }
    // Over a cable: no "ATA" within 5 seconds.
    line.written.clear();
    host.afterRing = "";
    request.telephone = "";
    EXPECT_FALSE(pull.FILEPULL(request));
    EXPECT_EQ(line.written, "RING\r\n+++ATH\rATZ\r");
    EXPECT_EQ(pull.message(), "NO ANSWER !");
    // A listening host that closes the call at once: it is with another caller.
    line.onWrite = [](std::string_view bytes, ports::MemoryLine& l) {
        if (bytes == "RING\r\n") l.errors = ports::kCeIoe;
    };
    EXPECT_FALSE(pull.FILEPULL(request));
    EXPECT_EQ(pull.message(), "LINE BUSY !");
    EXPECT_EQ(merged(), 0);
}

TEST_F(PullFixture, DamagedLineIsAskedForAgainAndThePullCompletes) {
    host.damage = [](std::size_t index, int attempt, const std::string& l) {
        std::string bytes = l;
        if (index == 1 && attempt == 0) bytes[20] ^= 0x01;  // the first send of the product
        return bytes;
    };
    EXPECT_TRUE(pull.FILEPULL(request));
    EXPECT_EQ(host.sends, 4);
    EXPECT_EQ(host.oks, 3);
    EXPECT_EQ(merged(), 3);
    EXPECT_EQ(onlyLine(4), host.lines[1]);
}

TEST_F(PullFixture, ThreeBadLinesInARowEndThePullKeepingWhatCame) {
    host.damage = [](std::size_t index, int, const std::string& l) {
        std::string bytes = l;
        if (index == 1) bytes[20] ^= 0x01;  // every send of the product
        return bytes;
    };
    EXPECT_FALSE(pull.FILEPULL(request));
    EXPECT_EQ(pull.message(), "PULLING INCOMPLETED !");
    EXPECT_EQ(site.ui.shown.back().title, "  MODEM DATA REMOTE");
    EXPECT_EQ(recordCount(site.cx, 3), 1);  // merged before stays merged
    EXPECT_EQ(recordCount(site.cx, 4), 0);
}

TEST_F(PullFixture, LineGoingSilentMidTransferIsIncomplete) {
    host.silentAfter = 2;
    EXPECT_FALSE(pull.FILEPULL(request));
    EXPECT_EQ(pull.message(), "PULLING INCOMPLETED !");
    EXPECT_EQ(merged(), 2);
}

TEST_F(PullFixture, HostRefusalAndSilenceAreShownAsReceived) {
    host.refusal = "<< INCORRECT PASSWORD >>\r\n<< INCOMPLETED >>\r\n";
    EXPECT_FALSE(pull.FILEPULL(request));
    EXPECT_EQ(pull.message(), "RECEIVE:<< INCORRECT PASSWORD >>");

    host.request.clear();
    host.refusal.clear();
    host.silentAfter = 0;  // nothing at all after the request
    EXPECT_FALSE(pull.FILEPULL(request));
    EXPECT_EQ(pull.message(), "RECEIVE:");
    EXPECT_EQ(merged(), 0);
}

TEST_F(PullFixture, ACopyOfTheLastLineIsAnsweredOnlyWhenNothingFollows) {
    // Our first "OK" is lost: the host sends the line again after 5 seconds, and the
    // copy is answered once more.
    host.lostOks = 1;
    EXPECT_TRUE(pull.FILEPULL(request));
    EXPECT_EQ(merged(), 3);
    EXPECT_EQ(host.sends, 4);
    EXPECT_EQ(host.oks, 4);

    // Our "OK" came late: the host already sent its next line behind the copy, so the
    // copy must not be answered (that "OK" would be taken for the next line).
    line.written.clear();
    host.request.clear();
    testsupport::SiteContext fresh(true);
    PullSession other(fresh.cx, fresh.serial);
    ports::MemoryLine& l2 = fresh.serial.line("COM2");
    ScriptedHost late(l2, fresh.clock);
    late.lines = host.lines;
    late.damage = [&](std::size_t index, int, const std::string& l) {
        return index == 1 ? late.lines[0] + l : l;  // a copy of line 1 before line 2
    };
    EXPECT_TRUE(other.FILEPULL(request));
    EXPECT_EQ(late.oks, 3);
}

TEST_F(PullFixture, DialogChecksTheEntryFirst) {
    PullEntry e = PullEntry::fresh(site.cx);
    EXPECT_EQ(e.start, site.clock.t.jdn);
    e.user = "ADMIN";
    e.password = "   ";
    EXPECT_EQ(FCLIENT_OK(site.cx, pull, e), PullStart::IncompleteEntry);
    EXPECT_EQ(site.ui.lastText(), "INCOMPLETED ENTRY !");
    e.password = "SECRET";
    e.boxes.fill(false);
    EXPECT_EQ(FCLIENT_OK(site.cx, pull, e), PullStart::NothingSelected);
    EXPECT_EQ(site.ui.lastText(), "PULLING ERROR !");
    EXPECT_EQ(line.opens, 0);
    e.boxes[2] = true;
    EXPECT_EQ(FCLIENT_OK(site.cx, pull, e), PullStart::Pulled);
    EXPECT_EQ(host.request.substr(32, 9), "  1      ");
    EXPECT_EQ(pullBoxCaptions("Group")[6], "  GROUP TABLE");
}

TEST_F(PullFixture, PortThatCannotBeOpened) {
    line.refuseOpen = true;
    EXPECT_FALSE(pull.FILEPULL(request));
    EXPECT_EQ(site.ui.shown.back().title, "  MODEM DATA REMOTE");
    EXPECT_EQ(site.ui.shown.back().text, "COM:COM2 OPEN ERROR !");
}

// Weighings the merge refuses are answered like any other line: the pull goes on to its
// end, shows each refusal as it comes and says how many there were.
TEST_F(PullFixture, RefusedWeighingsAreAnsweredShownAndCounted) {
    testsupport::SiteContext other(true);
    withTable(other.cx, 1, [&](store::Table& t) {
        addRow(t, weighing(march1, 1));
        addRow(t, weighing(march1, 2));
    });
    const auto weighings = linesOf(other.cx, 1);
    const RecordLayout& l = layoutOf(kWeighingData);
    std::vector<std::string> sent;
    for (const auto& [key, text] : weighings) {
        std::string bad = text.substr(0, text.size() - 8);
        bad[static_cast<std::size_t>(l.column("STAT")->start - 1)] = 'X';
        finishLine(bad);
        sent.push_back(bad);
        sent.push_back(text);
    }
    host.lines.insert(host.lines.begin(), sent.begin(), sent.end());

    EXPECT_TRUE(pull.FILEPULL(request));
    EXPECT_EQ(pull.message(), "RECEIVE:<< COMPLETED >>");
    EXPECT_EQ(site.ui.shown.back().text, "RECEIVE:<< COMPLETED >>\nWEIGHINGS REFUSED: 2");
    EXPECT_EQ(host.oks, 7);
    EXPECT_EQ(pull.refusals().size(), 2u);
    EXPECT_EQ(waits[0].substr(0, 8), "REFUSED ");
    EXPECT_NE(waits[0].find(": STAT X IS NO STATE"), std::string::npos) << waits[0];
    EXPECT_EQ(linesOf(site.cx, 1), weighings);
    EXPECT_EQ(merged(), 3);
}
