// Ticket numbers: the global counters of consec, the per-type counters of Cartype, the
// preview that changes nothing, and the saves that cannot take a number.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "WeighingFixture.h"
#include "weighing/TicketNumbers.h"
#include "xbase/Text.h"

namespace weighing::testing {
namespace {

// The helpers read and write the consec and Cartype tables directly, apart from the session, so
// each test can set a counter before a draw and check it afterwards.
class TicketNumbersTest : public WeighingTest {
protected:
    // Opens consec with shared set to false and overwrites CODE of the given record. Record 1
    // feeds the in-series and record 2 the out-series.
    void setCounter(int record, const std::string& code) {
        store::OpenMode m;
        m.shared = false;
        auto t = store::Table::open(site.folder() + "consec", m);
        t->goTo(static_cast<std::uint32_t>(record));
        t->put("CODE", Value::text(code));
        t->close();
    }
    // Trims blanks from CODE, so the stored digits compare however the field is padded.
    std::string counter(int record) {
        auto t = openTable("consec");
        t->goTo(static_cast<std::uint32_t>(record));
        return std::string(xbase::trimBlanks(t->get("CODE").str()));
    }
    // Scans Cartype from the top for the first row whose trimmed CODE matches. It returns -1 when
    // none matches, a value no counter here is expected to hold.
    double typeCounter(const std::string& code, const char* field) {
        auto t = openTable("Cartype");
        for (t->goTop(); !t->eof(); t->skip(1))
            if (xbase::trimBlanks(t->get("CODE").str()) == code) return t->get(field).num();
        return -1;
    }
};

// ticketText takes a double and left-pads to ten digits. 9999999999 is the widest number that
// still fits.
TEST_F(TicketNumbersTest, Formatting) {
    EXPECT_EQ(ticketText(1), "0000000001");
    EXPECT_EQ(ticketText(123), "0000000123");
    EXPECT_EQ(ticketText(9999999999.0), "9999999999");
    EXPECT_EQ(ticketText(0), "0000000000");
}

// The last argument selects preview (false) or draw (true). Both hand out the counter's current
// value. Only the draw stores the next one: 123 is drawn and "124" is stored.
TEST_F(TicketNumbersTest, GlobalSeriesGivesTheCounterAndAdvancesIt) {
    setCounter(1, "123");
    session();
    // Previews change nothing, however often.
    for (int i = 0; i < 2; ++i) {
        DrawResult r = drawTickets(cx(), {1}, "T01", false);
        ASSERT_EQ(r.status, DrawStatus::Ok);
        EXPECT_EQ(r.numbers[0], "0000000123");
    }
    EXPECT_EQ(counter(1), "123");
    DrawResult r = drawTickets(cx(), {1}, "", true);
    EXPECT_EQ(r.numbers[0], "0000000123");
    EXPECT_EQ(counter(1), "124") << "digits without leading zeros or blanks";
    EXPECT_EQ(counter(2), "1") << "the out-series is untouched";
}

// The number after 9999999999 does not fit a ticket: the counter stops at the last number
// it can still advance from, and the save says why, drawing nothing.
TEST_F(TicketNumbersTest, ACounterAtItsLastNumberRefusesToDraw) {
    // Drawing 9999999998 leaves 9999999999 stored. The next draw would have to store 10000000000,
    // which is eleven digits.
    setCounter(1, "9999999998");
    session();
    DrawResult r = drawTickets(cx(), {1}, "", true);
    ASSERT_EQ(r.status, DrawStatus::Ok);
    EXPECT_EQ(r.numbers[0], "9999999998");
    EXPECT_EQ(counter(1), "9999999999");
    // The refusal is tried twice to show that it changes nothing, so a retry meets the same state.
    for (int i = 0; i < 2; ++i) {
        // Both series are asked for at once. Because series 1 is used up, neither one draws, and
        // series 2 stays at "1".
        r = drawTickets(cx(), {1, 2}, "", true);
        EXPECT_EQ(r.status, DrawStatus::UsedUp);
        EXPECT_TRUE(r.numbers.empty());
    }
    EXPECT_EQ(counter(1), "9999999999") << "not cut to 1000000000";
    EXPECT_EQ(counter(2), "1") << "the other series of the same draw is not taken";
}

// "0" and a blank counter both hand the number to the truck's type. The fixture gives T01 QIN 500
// and QOUT 700.
TEST_F(TicketNumbersTest, ZeroOrBlankCounterHandsTheSeriesToTheType) {
    setCounter(1, "0");
    setCounter(2, "");
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    EXPECT_EQ(var("CSAY19"), kNoTicket) << "no type yet: nothing to preview";
    ASSERT_TRUE(type(Field::Type, "T01"));
    EXPECT_EQ(var("CSAY19"), "0000000500") << "the type field previews the type's number";
    weigh(1, 30000);
    ASSERT_TRUE(session().PROGETU());
    // The weigh-in drew 500 and stored 501. QOUT and consec's "0" are left as they were.
    EXPECT_EQ(typeCounter("T01", "QIN"), 501);
    EXPECT_EQ(typeCounter("T01", "QOUT"), 700);
    EXPECT_EQ(counter(1), "0");

    // One-step advances both series once (another truck: 70-1234 is in process).
    s_.reset();
    add("TruckDT", {{"CODE", Value::text("70-5678")}, {"WEIGHT", Value::integer(10000, 10)}});
    cx().setText("CMETHOD", "3");
    cx().setText("LMETHOD", "3");
    session().PROADD(Step::OneStep);
    ASSERT_TRUE(type(Field::Truck, "70-5678"));
    for (auto [f, code] :
         {std::pair{Field::Type, "T01"}, {Field::Company, "C01"}, {Field::Product, "P01"}, {Field::Subcon, "S01"}})
        ASSERT_TRUE(type(f, code));
    weigh(1, 30000);
    weigh(2, 10000);
    ASSERT_TRUE(session().PROGETU());
    // The one-step save drew the type's current QIN (501) and QOUT (700), then advanced each by
    // one.
    EXPECT_EQ(var("CSAY19"), "0000000501");
    EXPECT_EQ(var("CSAY23"), "0000000700");
    EXPECT_EQ(typeCounter("T01", "QIN"), 502);
    EXPECT_EQ(typeCounter("T01", "QOUT"), 701);
}

// With record 1 at "0" and no type entered, there is no counter to draw from. The save is refused
// before anything is written to WData.
TEST_F(TicketNumbersTest, PerTypeSeriesWithoutAValidTypeRefusesTheSave) {
    setCounter(1, "0");
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    weigh(1, 30000);
    EXPECT_FALSE(session().PROGETU());
    EXPECT_EQ(site.ui.lastText(), kNoTypeCounter);
    EXPECT_EQ(session().step(), Step::WeighIn) << "the entry stays open to enter the type";
    EXPECT_EQ(openTable("WData")->recCount(), 0u);
    ASSERT_TRUE(type(Field::Type, "T02"));
    EXPECT_TRUE(session().PROGETU());
    // T02 starts QIN at 1, so one save leaves 2.
    EXPECT_EQ(typeCounter("T02", "QIN"), 2);
}

// No counter is set here, so record 1 keeps the fixture's "1".
TEST_F(TicketNumbersTest, BusyCounterTableRefusesTheSaveAndKeepsTheEntry) {
    session().PROADD(Step::WeighOut);
    ASSERT_TRUE(type(Field::Truck, "70-1234"));
    weigh(1, 30000);
    // Another workstation holds consec alone for longer than the 10 seconds of a draw.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child opens consec unshared and only then writes a byte to the pipe. That byte is what
    // lets the parent know the table is held.
    pid_t pid = ::fork();
    if (pid == 0) {
        store::OpenMode m;
        m.shared = false;
        auto t = store::Table::open(site.folder() + "consec", m);
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        ::sleep(30);
        ::_exit(0);
    }
    char c;
    // Waiting for the byte makes sure the save below meets the table already held.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    bool saved = session().PROGETU();  // the manual clock runs through the 10 seconds
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The checks run only after the child is killed and reaped, so the final save finds consec
    // free.
    EXPECT_FALSE(saved);
    EXPECT_EQ(site.ui.lastText(), kCounterBusy);
    EXPECT_EQ(session().step(), Step::WeighIn);
    EXPECT_EQ(openTable("WData")->recCount(), 0u) << "nothing written";
    // "1" shows the refused save drew no number.
    EXPECT_EQ(counter(1), "1");
    EXPECT_TRUE(session().PROGETU()) << "saved once the counter is free";
    EXPECT_EQ(counter(1), "2");
}

}  // namespace
}  // namespace weighing::testing
