// Ticket printing speed on the demo site: PROPRN with the demo's final ticket onto the
// recording canvas (work table made, script loaded and played, text measured with the
// page's fonts), the same ticket to a PDF file as `truckscale --ticket` makes it, the
// whole command with opening the tables, and a large metafile played.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "TestContext.h"
#include "core/Context.h"
#include "core/Login.h"
#include "core/NewSite.h"
#include "core/Startup.h"
#include "ports/MemoryPort.h"
#include "ports/RecordingCanvas.h"
#include "store/Table.h"
#include "store/TableHelpers.h"
#include "ticket/Metafile.h"
#include "ticket/Proprn.h"
#include "ticket/TicketCommand.h"
#include "ui/PrintFont.h"
#include "ui/QtPrinting.h"
#include "xbase/Dates.h"

namespace {

using xbase::Value;

struct Site {
    std::string dir;
    std::unique_ptr<testsupport::TestContext> station;
    core::Context* cx = nullptr;

    Site() {
        char tmpl[] = "/tmp/ts-ticket-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        core::NewSiteOptions o;
        o.dir = dir + "/site";
        o.demo = true;
        o.siteSource = std::string(TS_SOURCE_DIR) + "/site";
        core::createSite(o, nullptr);
        store::OpenMode m;
        auto w = store::Table::open(o.dir + "/WData", m);
        w->addIndex(o.dir + "/wdata.ntx");
        w->append();
        for (auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"STAT", Value::text("2")},
                 {"TRUCK", Value::text("81-5678")},
                 {"CARTYPE", Value::text("10W")},
                 {"COMPANY", Value::text("C002")},
                 {"PRODUCT", Value::text("SAND")},
                 {"FACTOR", Value::text("2")},
                 {"VATCASE", Value::text("Y")},
                 {"PRICE", Value::number(350, 7, 4)},
                 {"RATE", Value::number(1000, 6, 3)},
                 {"VAT_R", Value::number(7, 7, 2)},
                 {"TICKET1", Value::text("0000000001")},
                 {"DAYIN", Value::date(xbase::dateFromYmd(2024, 3, 5))},
                 {"TMIN", Value::text("08:15:20")},
                 {"W1", Value::integer(31040, 6)},
                 {"TICKET2", Value::text("0000000001")},
                 {"DAYOUT", Value::date(xbase::dateFromYmd(2024, 3, 5))},
                 {"TMOUT", Value::text("09:02:47")},
                 {"W2", Value::integer(12380, 6)},
                 {"STAFF", Value::text("ADMIN")},
                 // At 99 paper copies the counter rises no more: every round prints the
                 // same and writes nothing.
                 {"PRINT2", Value::integer(99, 2)}})
            w->put(name, v);
        w->commit();
        w->close();
        station = std::make_unique<testsupport::TestContext>(o.dir + "/TRUCK.INI");
        cx = &station->cx;
    }
    ~Site() {
        station.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string file(const char* name) const { return dir + "/" + name; }
};

Site& site() {
    static Site s;
    return s;
}

void ensureApp() {
    static QGuiApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "ticket_bench";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// PROPRN of the final ticket, tables open and the record shown, as from the weighing
// screen; its counter is at 99, so every round prints the same and counts nothing.
void BM_ProprnRecording(benchmark::State& state) {
    ensureApp();
    Site& s = site();
    core::Context& cx = *s.cx;
    // Opened and shown through the command's own steps, stopped before it closes them.
    ports::RecordingPrinting warm;
    ui::QtFontMeasure measure;
    warm.measure = state.range(0) ? &measure : nullptr;
    store::HelperContext hc = cx.helpers();
    for (const char* name : {"Company", "Product", "Cartype", "TruckDT", "Subcon", "Userlist"})
        store::OPEN(hc, cx.text("CDRV1"), name, "code", false, name, name);
    store::OPEN(hc, cx.text("CDRV2"), "WData", "stat+truck", false, "WData", "WData");
    cx.areas().current().goTop();
    cx.setText("CUSER", "ADMIN");
    cx.setText("CTRUSTEE", std::string(14, '\x02'));
    ticket::showTransaction(cx);
    for (auto _ : state) {
        warm.jobs.clear();
        if (ticket::PROPRN(cx, warm, weighing::TicketFormat::First) != ticket::TicketOutcome::Printed)
            state.SkipWithError("not printed");
        benchmark::DoNotOptimize(warm.jobs);
    }
    state.counters["ops"] = static_cast<double>(warm.last()->pages[0].ops.size());
    cx.areas().closeAll();
}
BENCHMARK(BM_ProprnRecording)->Arg(0)->Arg(1)->ArgName("qt_fonts")->Unit(benchmark::kMicrosecond);

// `truckscale --ticket 1 --pdf --user ADMIN`: the whole command after start-up and the
// log-in (tables opened, the record found and shown, PROPRN, the PDF written, the copy
// audited).
void BM_TicketCommandToPdf(benchmark::State& state) {
    ensureApp();
    Site& s = site();
    const QString pdf = QString::fromStdString(s.file("bench.pdf"));
    if (!core::USERCHK(*s.cx, "ADMIN ", "ADMIN ")) state.SkipWithError("no log-in");
    for (auto _ : state) {
        ui::PdfPrinting printing(pdf);
        if (ticket::printTicketCommand(*s.cx, printing, {"1", false}) != 0) state.SkipWithError("failed");
    }
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(s.file("bench.pdf")));
}
BENCHMARK(BM_TicketCommandToPdf)->Unit(benchmark::kMillisecond);

// A metafile of n lines and n texts (a drawn form), played onto the recording canvas.
std::string makeWmf(int n) {
    std::string b;
    auto p16 = [&](unsigned v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8 & 0xFF);
    };
    auto rec = [&](unsigned fn, std::initializer_list<int> words, const std::string& tail = {}) {
        unsigned size = 3 + static_cast<unsigned>(words.size()) + static_cast<unsigned>((tail.size() + 1) / 2);
        p16(size & 0xFFFF);
        p16(size >> 16);
        p16(fn);
        for (int w : words) p16(static_cast<unsigned>(w) & 0xFFFF);
        b += tail;
        if (tail.size() % 2) b += '\0';
    };
    for (unsigned v : {1u, 9u, 0x300u, 0u, 0u, 8u, 0u, 0u, 0u}) p16(v);
    for (int i = 0; i < n; ++i) {
        rec(0x0214, {i % 500, 10});
        rec(0x0213, {i % 500, 800});
        rec(0x0521, {8}, std::string("ROW 1234") + std::string("\0\0\0\0", 4));
    }
    rec(0, {});
    return b;
}

void BM_Metafile(benchmark::State& state) {
    std::string wmf = makeWmf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ports::RecordingCanvas c;
        ticket::playMetafile(wmf, false, c);
        benchmark::DoNotOptimize(c.pages);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wmf.size()));
}
BENCHMARK(BM_Metafile)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
