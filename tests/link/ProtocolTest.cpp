// The line protocol: record line layouts, column formats, checksums, the request line,
// the two line readers, and the ports of the link.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "LinkData.h"
#include "TestContext.h"
#include "link/LineReader.h"
#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "link/RequestLine.h"
#include "platform/ListenPort.h"
#include "platform/SystemPortFactory.h"
#include "platform/TcpPort.h"
#include "ports/MemoryPort.h"
#include "store/Table.h"
#include "xbase/Text.h"

using namespace datalink;
using linktest::addRow;
using linktest::day;
using linktest::withTable;
using xbase::Value;

TEST(RecordLine, ReportTableExampleIs78BytesWithChecksum3309) {
    testsupport::SiteContext site(true);
    std::string line;
    withTable(site.cx, 9, [&](store::Table& t) {
        addRow(t, {{"CODE", Value::text("DAILY")}, {"NAME", Value::text("DAILY WEIGHING REPORT")}});
        t.goTop();
        line = buildRecordLine(layoutOf(9), t);
    });
    EXPECT_EQ(line, " 9DAILY   DAILY WEIGHING REPORT" + std::string(39, ' ') + "  3309\r\n");
    EXPECT_EQ(line.size(), 78u);
    EXPECT_TRUE(checksumHolds(line));
}

TEST(RecordLine, ColumnsOfEveryType) {
    struct Case {
        int type;
        int checksumAt;
        const char* field;
        int fieldAt;
    };
    for (const Case& c : {Case{1, 267, "TICKET1", 156}, Case{1, 267, "W1", 184}, Case{1, 267, "ADJ_M", 244},
                          Case{1, 267, "SCALEOUT", 266}, Case{2, 97, "NEWDATA", 77}, Case{3, 373, "REMARKS", 313},
                          Case{4, 183, "PRICE_C", 113}, Case{5, 164, "LDATE", 94}, Case{6, 223, "WEIGHT", 143},
                          Case{7, 193, "REMARKS", 133}, Case{8, 215, "PASS_W", 149}, Case{9, 71, "NAME", 11}}) {
        SCOPED_TRACE(c.type);
        const RecordLayout& l = layoutOf(c.type);
        EXPECT_EQ(l.checksumColumn(), c.checksumAt);
        EXPECT_EQ(l.lineLength(), static_cast<std::size_t>(c.checksumAt - 1 + 6 + 2));
        ASSERT_NE(l.column(c.field), nullptr);
        EXPECT_EQ(l.column(c.field)->start, c.fieldAt);
    }
    EXPECT_EQ(findLayout(0), nullptr);
    EXPECT_EQ(findLayout(10), nullptr);
}

TEST(RecordLine, NumberColumns) {
    struct Case {
        double value;
        int width, dec;
        int fieldWidth, fieldDec;  // the field the value comes from (0: none)
        const char* text;
        NumberFit fit;
    };
    const NumberFit whole = NumberFit::Whole, rounded = NumberFit::Rounded, asZero = NumberFit::AsZero;
    for (const Case& c : {
             Case{2.3345, 10, 4, 12, 4, "    2.3345", whole},
             Case{-3.25, 10, 3, 10, 3, "    -3.250", whole},
             Case{29339, 6, 0, 6, 0, " 29339", whole},
             Case{7, 10, 2, 10, 2, "      7.00", whole},
             Case{0, 2, 0, 0, 0, " 0", whole},
             Case{999999.999, 10, 3, 10, 3, "999999.999", whole},  // RATE at its limit fits whole
             // Too wide for its decimals: as many decimals as fit, the value kept.
             Case{549994.5, 10, 4, 12, 4, "549994.500", rounded},
             Case{1234567.891, 10, 4, 12, 4, "1234567.89", rounded},
             Case{123456.7891, 10, 4, 12, 4, "123456.789", rounded},
             Case{-99999.9999, 10, 4, 12, 4, "-100000.00", rounded},
             Case{9999999.996, 10, 4, 0, 0, "10000000.0", rounded},  // no field to fit
             // Rounded up past what the field holds, or too wide for the column at all.
             Case{9999999.9999, 10, 4, 12, 4, "**********", asZero},
             Case{9999999.996, 10, 4, 12, 4, "**********", asZero},
             Case{-999999.9999, 10, 4, 12, 4, "**********", asZero},
             Case{1e12, 10, 4, 0, 0, "**********", asZero},
         }) {
        std::string out;
        EXPECT_EQ(appendNumberColumn(out, c.value, c.width, c.dec, c.fieldWidth, c.fieldDec), c.fit) << c.value;
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(RecordLine, ChecksumAndType) {
    std::string line = " 9DAILY   DAILY WEIGHING REPORT" + std::string(39, ' ');
    finishLine(line);
    EXPECT_TRUE(checksumHolds(line));
    std::string damaged = line;
    damaged[5] = 'J';
    EXPECT_FALSE(checksumHolds(damaged));
    EXPECT_FALSE(checksumHolds(line.substr(0, 40)));
    EXPECT_TRUE(checksumHolds(""));  // a time-out with nothing received
    EXPECT_FALSE(checksumHolds("NO CARRIER\r\n"));

    EXPECT_EQ(recordType(" 1xyz"), 1);
    EXPECT_EQ(recordType(" 9"), 9);
    EXPECT_EQ(recordType("12"), 12);
    EXPECT_EQ(recordType("<< COMPLETED >>"), 0);
    EXPECT_EQ(recordType(" x"), 0);
    EXPECT_EQ(recordType(""), 0);
    EXPECT_EQ(typeText(1), " 1");
}

// Asterisks read as 0, as VAL reads them; a number with fewer decimals than its column
// has was rounded by its sender. Both are told apart from whole ones.
TEST(RecordLine, AsterisksReadAsZeroAndShortenedNumbersAreKnown) {
    const RecordLayout& l = layoutOf(4);
    std::string line = " 4" + xbase::padTo("P1", 10) + std::string(60, ' ') + "**********" + "   123.000" +
                       "  123456.7" + "    -0.125" + "     1.000" + std::string(60, ' ');
    finishLine(line);
    std::vector<NumberFit> fits;
    auto values = readRecordLine(l, line, &fits);
    ASSERT_TRUE(values);
    const std::vector<double> numbers = {0, 123, 123456.7, -0.125, 1};
    const std::vector<NumberFit> expected = {NumberFit::AsZero, NumberFit::Whole, NumberFit::Rounded, NumberFit::Whole,
                                             NumberFit::Whole};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(l.columns[i + 2].field);
        ASSERT_TRUE((*values)[i + 2].isNumber());
        EXPECT_DOUBLE_EQ((*values)[i + 2].num(), numbers[i]);
        EXPECT_EQ(fits[i + 2], expected[i]);
    }
    EXPECT_EQ(fits[0], NumberFit::Whole);             // CODE
    EXPECT_FALSE(readRecordLine(l, line.substr(1)));  // one byte short
}

TEST(RequestLine, BuildAndRead) {
    Request r{"admin", "pw1", day(2022, 3, 1), day(2022, 3, 31), "1 1      "};
    std::string line = buildRequestLine(r);
    EXPECT_EQ(line, "ADMIN PW1   01/03/202231/03/20221 1      \r\n");
    EXPECT_EQ(line.size(), 43u);
    Request back = parseRequestLine(line);
    EXPECT_EQ(back.user, "ADMIN ");
    EXPECT_EQ(back.password, "PW1   ");
    EXPECT_EQ(back.first, day(2022, 3, 1));
    EXPECT_EQ(back.last, day(2022, 3, 31));
    EXPECT_TRUE(back.wants(1));
    EXPECT_FALSE(back.wants(2));
    EXPECT_TRUE(back.wants(3));
    EXPECT_FALSE(back.wants(9));
    EXPECT_TRUE(requestLongEnough(line));
    EXPECT_FALSE(requestLongEnough(line.substr(0, 40)));
}

struct ReaderFixture : ::testing::Test {
    ports::MemoryPortFactory ports;
    ports::ManualClock clock;
    ports::MemoryLine& line = ports.line("COM2");
    std::unique_ptr<ports::SerialPort> port = ports.open("COM2", 1024, 1024);
};

TEST_F(ReaderFixture, HostDropsBytesWithoutLineEndAfterTenSeconds) {
    HostLineReader reader(clock);
    line.send("NOISE");
    EXPECT_EQ(reader.GETCLIENT(port.get(), 1), "");  // kept, no line end yet
    clock.advanceMs(8000);
    line.send("RING\r\n");
    EXPECT_EQ(reader.GETCLIENT(port.get(), 1), "NOISERING\r\n");  // 9 seconds: still kept

    line.send("NOISE");
    EXPECT_EQ(reader.GETCLIENT(port.get(), 1), "");
    clock.advanceMs(10000);
    line.send("RING\r\n");
    EXPECT_EQ(reader.GETCLIENT(port.get(), 1), "RING\r\n");  // 11 seconds: dropped

    // Two lines that arrive together come back together.
    line.send("A\r\nB\r\n");
    EXPECT_EQ(reader.GETCLIENT(port.get(), 1), "A\r\nB\r\n");
}

TEST_F(ReaderFixture, CallerReadsOneLineAtATimeAndChecksRecords) {
    CallerLineReader reader(clock);
    line.send("\r\nCONNECT 9600\r\nATA\r");
    EXPECT_EQ(reader.GETDATA(port.get(), 1), "\r\n");
    EXPECT_EQ(reader.GETDATA(port.get(), 1), "CONNECT 9600\r\n");
    EXPECT_EQ(reader.GETDATA(port.get(), 1, false, "\r"), "ATA\r");

    // A user record whose scrambled password holds carriage return and line feed.
    std::string user = " 8ADMIN " + std::string(60, 'N') + std::string(80, ' ') + "AB\r\nCD" + std::string(60, ' ');
    finishLine(user);
    line.send(user);
    EXPECT_EQ(reader.GETDATA(port.get(), 1, true), user);

    std::string bad = user;
    bad[10] = 'x';
    line.send(bad);
    EXPECT_EQ(reader.GETDATA(port.get(), 1, true), kCheckError);
    line.send("<< COMPLETED >>\r\n");
    EXPECT_EQ(reader.GETDATA(port.get(), 1, true), "<< COMPLETED >>\r\n");
    line.send(user.substr(0, 100));  // cut short: the time-out ends it
    EXPECT_EQ(reader.GETDATA(port.get(), 1, true), kCheckError);
    EXPECT_EQ(reader.GETDATA(port.get(), 1, true), "");  // nothing at all
}

// A link host's port is the workstation's own: its device written "tcp-listen://..." makes
// the port factory wait there for a caller.
TEST(LinkPorts, ListeningDeviceOpensAListenPort) {
    EXPECT_TRUE(platform::parseListenAddress("tcp-listen://0.0.0.0:5000"));
    EXPECT_TRUE(platform::parseListenAddress("tcp-listen://[::1]:0"));
    EXPECT_FALSE(platform::parseListenAddress("tcp://127.0.0.1:5000"));
    EXPECT_FALSE(platform::parseListenAddress("tcp-listen://127.0.0.1"));

    platform::SystemPortFactory ports({"/dev/ttyS0", "tcp-listen://127.0.0.1:0", "", ""});
    EXPECT_EQ(ports.deviceOf("COM1"), "/dev/ttyS0");
    EXPECT_EQ(ports.deviceOf("/dev/pts/3"), "/dev/pts/3");
    auto listening = ports.open("COM2", 1024, 1024);
    ASSERT_TRUE(listening);
    auto* lp = dynamic_cast<platform::ListenPort*>(listening.get());
    ASSERT_NE(lp, nullptr);
    EXPECT_GT(lp->localPort(), 0);
    EXPECT_FALSE(lp->connected());
    EXPECT_EQ(lp->write("nobody listens"), 0u);
}

namespace {

// `done` holds within 3 seconds.
bool within(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST(LinkPorts, ListeningPortDropsACallerThatFallsSilent) {
    auto lp = platform::ListenPort::open("tcp-listen://127.0.0.1:0", 300);
    ASSERT_TRUE(lp);
    auto caller = platform::TcpPort::open("tcp://127.0.0.1:" + std::to_string(lp->localPort()));
    ASSERT_TRUE(caller);
    ASSERT_TRUE(within([&] { return lp->connected(); }));
    caller->write("RING\r\n");
    std::string got;
    char buf[64];
    ASSERT_TRUE(within([&] {
        if (std::size_t n = lp->read(buf, sizeof buf)) got.append(buf, n);
        return got == "RING\r\n";
    }));
    EXPECT_EQ(lp->write("ATA\r"), 4u);
    // Then nothing more from the caller: the port gives it up and says the line is gone.
    EXPECT_TRUE(within([&] { return !lp->connected(); }));
    EXPECT_EQ(lp->takeErrors(nullptr) & ports::kCeIoe, ports::kCeIoe);
    EXPECT_TRUE(within([&] { return (caller->takeErrors(nullptr) & ports::kCeIoe) != 0; }));
    EXPECT_EQ(lp->accepted(), 1);
}

// The host hangs up a call itself: the caller's line is gone, the end is reported to the
// host like a caller's hang-up, and the next caller is taken; the port names each
// caller's address.
TEST(LinkPorts, ListeningPortHangsUpWhenTheHostSaysSo) {
    auto lp = platform::ListenPort::open("tcp-listen://127.0.0.1:0");
    ASSERT_TRUE(lp);
    const std::string address = "tcp://127.0.0.1:" + std::to_string(lp->localPort());
    auto first = platform::TcpPort::open(address);
    ASSERT_TRUE(first);
    ASSERT_TRUE(within([&] { return lp->connected(); }));
    EXPECT_EQ(lp->callerAddress(), "127.0.0.1");
    lp->hangUp();
    EXPECT_TRUE(within([&] { return (first->takeErrors(nullptr) & ports::kCeIoe) != 0; }));
    EXPECT_TRUE(within([&] { return !lp->connected(); }));
    first.reset();  // a port is held by one user at a time

    auto second = platform::TcpPort::open(address);
    ASSERT_TRUE(second);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(lp->connected()) << "taken before the host saw the end of the call";
    EXPECT_EQ(lp->takeErrors(nullptr) & ports::kCeIoe, ports::kCeIoe);
    EXPECT_TRUE(within([&] { return lp->connected(); }));
    EXPECT_EQ(lp->accepted(), 2);
}
