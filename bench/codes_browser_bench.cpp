// The code table browser over a large truck table: opening the list as POPCODE does from
// the menu (open the table shared with its index, make the list, run the first CFILTER,
// read the first page of rows and the record count), going to the bottom, a page down,
// a step down, and a jump from the scroll bar. Each is run over 10,000 and 1,000,000
// trucks: the list reads only the rows it shows, so the two should cost about the same.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "TempDir.h"
#include "TestContext.h"
#include "codes/BrowserSession.h"
#include "codes/ScriptedCodeScreens.h"
#include "core/Context.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "store/Schemas.h"
#include "store/TableHelpers.h"

namespace {

using xbase::Value;

constexpr int kRows = 25;  // lines of a maximised list

// A folder with a TruckDT of `n` trucks and its index, built once per size.
struct Site {
    testsupport::TempDir folder{"codes-bench"};
    std::string dir = folder.path() + "/";
    explicit Site(int n) {
        store::createTable(*store::findSchema("TruckDT"), dir);
        auto t = store::Table::open(dir + "TruckDT", store::OpenMode{false, false});
        t->setHardCommit(false);
        std::mt19937 rng(7);
        const int code = t->fieldIndex("CODE"), name = t->fieldIndex("NAME"), weight = t->fieldIndex("WEIGHT");
        for (int i = 0; i < n; ++i) {
            t->append();
            char c[24];
            // Province digits, a dash and a number, in no particular order.
            std::snprintf(c, sizeof c, "%02u-%07u", static_cast<unsigned>(10 + rng() % 90),
                          static_cast<unsigned>(rng() % 10000000));
            t->putText(code, c);
            t->putText(name, "SIX-WHEEL TRUCK OF THE NORTH QUARRY");
            t->putInteger(weight, 5000 + static_cast<int>(rng() % 20000));
        }
        t->createIndex(dir + "TruckDT", "code");
        t->close();
    }
};

Site& site(int n) {
    static std::map<int, std::unique_ptr<Site>> sites;
    auto& s = sites[n];
    if (!s) s = std::make_unique<Site>(n);
    return *s;
}

// The recording station, as the browser's tests use it.
struct Process : testsupport::TestContext {
    codes::ScriptedCodeScreens picker;
    explicit Process(const Site& s) {
        cx.setText("CDRV1", s.dir);
        cx.setText("CTRUSTEE", std::string(14, '\x02'));
    }
    // What POPCODE does before its window shows, in mode 1.
    std::unique_ptr<codes::BrowserSession> open() {
        store::HelperContext hc = cx.helpers();
        if (!store::OPEN(hc, cx.text("CDRV1"), "TruckDT", "code", false, "TruckDT", "TruckDT")) std::abort();
        auto b = std::make_unique<codes::BrowserSession>(cx, picker, codes::PopMode::Maintenance, codes::kTruckTable,
                                                         cx.areas().selected());
        b->list().setRows(kRows);
        b->opened();
        benchmark::DoNotOptimize(b->recordCount());
        return b;
    }
};

void BM_OpenList(benchmark::State& st) {
    Process p(site(static_cast<int>(st.range(0))));
    for (auto _ : st) {
        auto b = p.open();
        benchmark::DoNotOptimize(b->list().visible().size());
        b.reset();
        p.cx.areas().closeAll();
    }
}

// TOP and BOTTOM in turn: each reads a whole window at one end of the table.
void BM_TopBottom(benchmark::State& st) {
    Process p(site(static_cast<int>(st.range(0))));
    auto b = p.open();
    int i = 0;
    for (auto _ : st) b->CGOTOP(i++ & 1);
    st.SetLabel("per move");
}

// Page down through the table (back to the top at its end): a new page of rows each time.
void BM_PageDown(benchmark::State& st) {
    Process p(site(static_cast<int>(st.range(0))));
    auto b = p.open();
    for (auto _ : st) {
        std::uint32_t before = b->list().visible().back().recno;
        b->list().pageDown();
        if (b->list().visible().back().recno == before) b->CGOTOP(0);
    }
}

void BM_StepDown(benchmark::State& st) {
    Process p(site(static_cast<int>(st.range(0))));
    auto b = p.open();
    for (auto _ : st) {
        std::uint32_t before = b->table().recno();
        b->list().down();
        if (b->table().recno() == before) b->CGOTOP(0);
    }
}

// The scroll bar dragged: a jump to a place and the page of rows there.
void BM_ScrollJump(benchmark::State& st) {
    Process p(site(static_cast<int>(st.range(0))));
    auto b = p.open();
    std::mt19937 rng(3);
    for (auto _ : st) {
        b->list().toPosition((rng() % 1000) / 1000.0);
        benchmark::DoNotOptimize(b->list().position());
    }
}

#define SIZES Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OpenList)->SIZES;
BENCHMARK(BM_TopBottom)->SIZES;
BENCHMARK(BM_PageDown)->SIZES;
BENCHMARK(BM_StepDown)->SIZES;
BENCHMARK(BM_ScrollJump)->SIZES;

}  // namespace

BENCHMARK_MAIN();
