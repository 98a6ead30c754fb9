// The site link on a 9,600-baud modem line (960 bytes per second each way, the modem
// simulator between the two sites): how much of the line the data phase uses. The data
// phase runs from the first byte of the first record line to the first byte of the host's
// closing line; the line is busy for (bytes sent) / 960 seconds of it, and the rest is the
// acknowledgement round trips (the caller reading a line to its end, merging it, "OK"
// across the line, the host reading it and sending the next line).
//
// Reported per pull: utilisation (per cent of the data phase the line is busy),
// turnaround_ms (idle time per record) and the records sent. The host sends a day of
// weighings, that day's audit records and every code table of a new site.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ModemSim.h"
#include "core/Context.h"
#include "core/ContextBuilder.h"
#include "core/NewSite.h"
#include "link/HostSession.h"
#include "link/PullSession.h"
#include "link/RecordLayout.h"
#include "platform/SystemPortFactory.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

using xbase::Value;
constexpr double kRate = 960;

struct Site {
    Site() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ts-link-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        auto made = core::createSite({dir + "/site", false, ""}, nullptr);
        user = made.user;
        password = made.password;
        owned = core::makeContext(core::Ports{ui, clock, sound, noPorts, launcher},
                                  {.config = made.iniPath, .resetOutputs = {}, .errorSystem = false, .attach = {}});
    }
    ~Site() { std::filesystem::remove_all(dir); }
    std::string dir, user, password;
    ports::RecordingUi ui;
    ports::SystemClock clock;
    ports::RecordingSound sound;
    ports::MemoryPortFactory noPorts;
    ports::RecordingLauncher launcher;
    std::unique_ptr<core::Context> owned;
    core::Context& cx() { return *owned; }
};

// Appends `n` records to a table in one open, and rebuilds its indexes.
void fill(Site& s, int type, int n, const std::function<std::vector<std::pair<const char*, Value>>(int)>& row) {
    const datalink::RecordLayout& l = datalink::layoutOf(type);
    const std::string folder = s.cx().text(l.table->folder);
    auto t = store::Table::open(folder + l.table->name, {false, false});
    for (int i = 0; i < n; ++i) {
        t->append();
        for (const auto& [name, v] : row(i)) t->put(name, v);
    }
    t->commit();
    t->close();
    // The table's indexes are rebuilt from the records.
    t = store::Table::open(folder + l.table->name, {false, false});
    std::vector<store::Table::IndexRequest> indexes;
    for (const store::IndexDecl& ix : l.table->indexes) indexes.push_back({folder + ix.file, ix.key});
    t->createIndexes(indexes);
    t->close();
}

void fillHost(Site& s, std::int32_t day, int weighings) {
    auto text = [](const std::string& v) { return Value::text(v); };
    fill(s, 1, weighings, [&](int i) -> std::vector<std::pair<const char*, Value>> {
        char ticket[24], tmin[24];
        std::snprintf(ticket, sizeof ticket, "%010d", i + 1);
        std::snprintf(tmin, sizeof tmin, "%02d:%02d:%02d", 6 + i / 60 % 16, i % 60, (i * 7) % 60);
        return {{"STAT", text("2")},
                {"TRUCK", text("70-" + std::to_string(1000 + i))},
                {"COMPANY", text("C001")},
                {"PRICE", Value::number(2.5, 12, 4)},
                {"TICKET1", text(ticket)},
                {"DAYIN", Value::date(day)},
                {"TMIN", text(tmin)},
                {"W1", Value::number(30000 + i, 6, 0)},
                {"TICKET2", text(ticket)},
                {"DAYOUT", Value::date(day)},
                {"W2", Value::number(12000, 6, 0)}};
    });
    fill(s, 2, weighings / 5, [&](int i) -> std::vector<std::pair<const char*, Value>> {
        char t[24];
        std::snprintf(t, sizeof t, "%02d:%02d:00", 6 + i / 60, i % 60);
        return {{"DATE", Value::date(day)}, {"TIME", text(t)}, {"DESCRIP", text("PRICE")}};
    });
    const int counts[10] = {0, 0, 0, 20, 10, 6, 30, 5, 0, 3};
    for (int type = 3; type <= 9; ++type)
        if (counts[type])
            fill(s, type, counts[type], [&](int i) -> std::vector<std::pair<const char*, Value>> {
                return {{"CODE", text("K" + std::to_string(100 + i))}, {"NAME", text("NAME " + std::to_string(i))}};
            });
}

struct Figures {
    double utilisation = 0, turnaroundMs = 0, dataSeconds = 0;
    int records = 0;
};

Figures onePull(int weighings) {
    Site host, caller;
    const std::int32_t day = xbase::dateFromYmd(2022, 3, 1);
    fillHost(host, day, weighings);

    modemsim::Settings set;
    set.bytesPerSecond = kRate;
    modemsim::ModemSim sim(set);
    if (!sim.open()) throw std::runtime_error(sim.error());
    std::mutex m;
    std::string sent;  // from the host, as it arrived
    std::vector<double> at;
    sim.onDeliver = [&](int from, char byte, double t) {
        if (from != 0) return;
        std::lock_guard<std::mutex> g(m);
        sent += byte;
        at.push_back(t);
    };
    std::atomic<bool> stopSim{false}, stopHost{false};
    std::thread simThread([&] { sim.run(stopSim); });
    platform::SystemPortFactory hostPorts({"", sim.path(0), "", ""}), callerPorts({"", sim.path(1), "", ""});
    datalink::HostSession hosting(host.cx(), hostPorts);
    std::thread hostThread([&] { hosting.FSERVER(stopHost); });

    datalink::PullSession pull(caller.cx(), callerPorts);
    const bool ok = pull.FILEPULL({host.user, host.password, day, day, "111111111", "5551234"});
    stopHost = true;
    hostThread.join();
    stopSim = true;
    simThread.join();
    if (!ok) throw std::runtime_error("pull did not complete: " + pull.message());

    std::lock_guard<std::mutex> g(m);
    const std::size_t end = sent.find("<< COMPLETED >>");
    if (end == std::string::npos || end == 0) throw std::runtime_error("no data phase seen");
    // Each byte's time is when it has arrived; it started 1/960 s earlier.
    const double span = at[end] - at[0];
    Figures f;
    f.records = pull.recordsMerged();
    f.dataSeconds = span;
    f.utilisation = 100.0 * (static_cast<double>(end) / kRate) / span;
    f.turnaroundMs = 1000.0 * (span - static_cast<double>(end) / kRate) / f.records;
    return f;
}

void BM_PullAt960BytesPerSecond(benchmark::State& state) {
    Figures f;
    for (auto _ : state) {
        try {
            f = onePull(static_cast<int>(state.range(0)));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.SetIterationTime(f.dataSeconds);
    }
    state.counters["utilisation"] = f.utilisation;
    state.counters["turnaround_ms"] = f.turnaroundMs;
    state.counters["records"] = f.records;
}
BENCHMARK(BM_PullAt960BytesPerSecond)
    ->Arg(100)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
