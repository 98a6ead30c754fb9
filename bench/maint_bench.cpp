// FILE INDEX and the weighing backup over the generated weighing table of the benchmark
// notes, as an administrator runs them:
//
//   maint_bench [--records N] [--dir D] [--runs R] [--from dd/mm/yyyy] [--to dd/mm/yyyy]
//
// The table (N records, 1,000,000 by default) is made once by `tsdb bench --steps
// append,index` in D (default /tmp/maint-bench-N, kept between runs). Each run copies it
// to D/run (not timed) and times there:
//   index       FILE INDEX of WEIGHING DATA (both indexes) on the table as generated
//   index-pack  the same after every 100th record was marked deleted (the pack writes
//               the table anew)
//   backup      the weighing backup of the dates (by default about 100,000 completed
//               transactions) to a new table
// Each prints "step<TAB>seconds<TAB>detail"; then the median of each step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/ContextBuilder.h"
#include "maint/FileIndex.h"
#include "maint/WeighingBackup.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Profile.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

namespace fs = std::filesystem;

std::string arg(int argc, char** argv, const char* name, std::string fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return argv[i + 1];
    return fallback;
}

double timed(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void freshCopy(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::create_directories(to + "/WORK");
    for (const char* f : {"wdata.dbf", "wdata.ntx", "wdata2.ntx"}) fs::copy_file(from + "/" + f, to + "/" + f);
    ports::Profile ini(to + "/TRUCK.INI");
    ini.writeString("Path", "Table", to + "/");
    ini.writeString("Path", "Exe", to + "/");
    ini.writeString("Path", "Work", to + "/WORK/");
    ini.writeString("Path", "BackUp", to + "/");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string records = arg(argc, argv, "--records", "1000000");
    const std::string dir = arg(argc, argv, "--dir", "/tmp/maint-bench-" + records);
    const int runs = std::max(1, std::atoi(arg(argc, argv, "--runs", "3").c_str()));
    const std::string from = arg(argc, argv, "--from", "01/01/2022");
    const std::string to = arg(argc, argv, "--to", "25/04/2022");
    if (!fs::exists(dir + "/wdata2.ntx")) {
        fs::create_directories(dir);
        const std::string cmd = std::string(TS_TSDB) + " bench --records " + records + " --dir '" + dir +
                                "' --steps append,index >/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "maint_bench: tsdb bench failed\n");
            return 1;
        }
    }
    const std::string run = dir + "/run";
    std::map<std::string, std::vector<double>> seconds;
    for (int r = 0; r < runs; ++r) {
        ports::RecordingUi ui;
        ports::SystemClock clock;
        ports::RecordingSound sound;
        ports::MemoryPortFactory serial;
        ports::RecordingLauncher launcher;

        for (const char* step : {"index", "index-pack"}) {
            freshCopy(dir, run);
            if (std::string(step) == "index-pack") {
                auto t = store::Table::open(run + "/wdata.dbf", store::OpenMode{false, false});
                for (std::uint32_t i = 1; i <= t->recCount(); i += 100) {
                    t->goTo(i);
                    t->deleteRecord();
                }
                t->close();
            }
            auto context = core::makeContext(
                core::Ports{ui, clock, sound, serial, launcher},
                {.config = run + "/TRUCK.INI", .resetOutputs = {}, .errorSystem = false, .attach = {}});
            core::Context& cx = *context;
            maint::FileIndexSession session(cx);
            session.lTrus.fill(false);
            session.lTrus[8] = true;  // WEIGHING DATA
            const double s = timed([&] { session.FGINDEX2(); });
            const auto left = store::Table::open(run + "/wdata.dbf", store::OpenMode{true, true})->recCount();
            seconds[step].push_back(s);
            std::printf("%s\t%.3f\t%u records left\n", step, s, left);
            std::fflush(stdout);
        }

        freshCopy(dir, run);
        auto context =
            core::makeContext(core::Ports{ui, clock, sound, serial, launcher},
                              {.config = run + "/TRUCK.INI", .resetOutputs = {}, .errorSystem = false, .attach = {}});
        core::Context& cx = *context;
        const maint::DateRange dates{xbase::ctod(from, "dd/mm/yyyy", 1980), xbase::ctod(to, "dd/mm/yyyy", 1980)};
        const std::string out = run + "/backup.dbf";
        const double s = timed([&] { maint::backupWeighing(cx, dates, out); });
        const auto copied = store::Table::open(out, store::OpenMode{true, true})->recCount();
        seconds["backup"].push_back(s);
        std::printf("backup\t%.3f\t%u transactions\n", s, copied);
        std::fflush(stdout);
    }
    fs::remove_all(run);
    for (auto& [step, v] : seconds) {
        std::sort(v.begin(), v.end());
        std::printf("median %s\t%.3f\n", step.c_str(), v[v.size() / 2]);
    }
    return 0;
}
