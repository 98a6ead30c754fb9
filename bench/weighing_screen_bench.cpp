// The weighing screen on a 1,000,000-record weighing table: opening the screen (tables,
// both indexes, the last record shown with its RECORD caption), next and previous record,
// and a jump that counts the record's place afresh (after a search or a save). The table
// is built once in a temporary folder (or in $WEIGHING_BENCH_DIR, kept between runs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "TestContext.h"
#include "core/Context.h"
#include "core/Startup.h"
#include "ports/MemoryPort.h"
#include "ports/Profile.h"
#include "store/FieldCodec.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "weighing/WeighingSession.h"

namespace {

using xbase::Value;

constexpr std::uint32_t kRecords = 1000000;

struct Site {
    std::string dir;
    bool keep = false;
    Site() {
        if (const char* d = std::getenv("WEIGHING_BENCH_DIR")) {
            dir = d;
            keep = true;
        } else {
            char tmpl[] = "/tmp/weighing-bench-XXXXXX";
            dir = ::mkdtemp(tmpl);
        }
        std::filesystem::create_directories(dir + "/WORK");
        const std::string f = dir + "/";
        ports::Profile p(f + "TRUCK.INI");
        p.writeString("Path", "Table", f);
        p.writeString("Path", "Exe", f);
        p.writeString("Path", "Work", f + "WORK/");
        if (std::filesystem::exists(f + "wdata2.ntx")) return;
        for (const auto& s : store::siteSchemas()) store::createTable(s, f);
        auto t = store::Table::open(f + "WData", store::OpenMode{false, false});
        std::mt19937 rng(1);
        const std::int32_t day0 = store::jdnFromYmd(2020, 1, 1);
        for (std::uint32_t i = 1; i <= kRecords; ++i) {
            t->append();
            char truck[12], time[9], ticket[11];
            std::snprintf(truck, sizeof truck, "%02u-%04u", static_cast<unsigned>(70 + rng() % 30),
                          static_cast<unsigned>(rng() % 10000));
            std::snprintf(time, sizeof time, "%02u:%02u:%02u", static_cast<unsigned>(i / 3600 % 24),
                          static_cast<unsigned>(i / 60 % 60), static_cast<unsigned>(i % 60));
            std::snprintf(ticket, sizeof ticket, "%010u", i);
            t->putText(0, i % 50 ? "2" : "1");
            t->putText(1, truck);
            t->putText(2, "T01");
            t->putText(9, "2");
            t->putText(10, "Y");
            t->putNumber(11, 250);
            t->putNumber(12, 1000);
            t->putNumber(13, 7);
            t->putText(14, ticket);
            t->putDate(15, day0 + static_cast<std::int32_t>(i / 600));
            t->putText(16, time);
            t->putInteger(17, 20000 + rng() % 20000);
            t->putText(18, ticket);
            t->putDate(19, day0 + static_cast<std::int32_t>(i / 600));
            t->putText(20, time);
            t->putInteger(21, 8000 + rng() % 4000);
        }
        t->createIndexes(
            {{f + "wdata", "stat+truck"}, {f + "wdata2", "dtos(wdata->dayin)+wdata->tmin+wdata->ticket1"}});
        t->close();
        store::Table::open(f + "consec", store::OpenMode{false, false})->close();
    }
    ~Site() {
        if (keep) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Site& site() {
    static Site s;
    return s;
}

// A workstation with recording ports on the bench site.
struct Station : testsupport::TestContext {
    Station() : TestContext(site().dir + "/TRUCK.INI") { cx.setText("CSOUND", "N"); }
};

void BM_OpenScreen(benchmark::State& state) {
    Station st;
    for (auto _ : state) {
        weighing::WeighingSession s(st.cx, {});
        if (!s.open()) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(st.cx.text("CSAY15"));
        state.PauseTiming();
        s.close();
        state.ResumeTiming();
    }
    state.SetLabel(st.cx.text("CSAY15"));
}
BENCHMARK(BM_OpenScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_NextRecord(benchmark::State& state) {
    Station st;
    weighing::WeighingSession s(st.cx, {});
    s.open();
    s.PROTOP();
    for (auto _ : state) s.PRONEXT();
    state.SetLabel(st.cx.text("CSAY15"));
}
BENCHMARK(BM_NextRecord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PreviousRecord(benchmark::State& state) {
    Station st;
    weighing::WeighingSession s(st.cx, {});
    s.open();
    for (auto _ : state) s.PROPREV();
    state.SetLabel(st.cx.text("CSAY15"));
}
BENCHMARK(BM_PreviousRecord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A record in the middle: the place is counted from the record to the nearer end.
void BM_JumpToMiddle(benchmark::State& state) {
    Station st;
    weighing::WeighingSession s(st.cx, {});
    s.open();
    for (auto _ : state) {
        s.wdata().goTo(kRecords / 2);
        s.PROCSEEK();  // no dialog: shows the record the list is on, its place counted
    }
    state.SetLabel(st.cx.text("CSAY15"));
}
BENCHMARK(BM_JumpToMiddle)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
