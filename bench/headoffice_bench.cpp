// The head office shipper over the generated weighing table of the benchmark notes,
// against a private PostgreSQL server this program starts:
//
//   headoffice_bench [--records N] [--dir D] [--saves S]
//
// The table (N records, 1,000,000 by default) is made once by `tsdb bench --steps
// append,index` in D (default /tmp/hq-bench-N, kept between runs). Timed:
//   first-shipment  the first --once of the whole table to an empty head office
//   save            a weighing save (append, fields, unlock with both indexes kept), S
//                   times without a shipper, then S times with one running in a process
//                   of its own (the median and the slowest of each)
//   save-to-row     from each of the second S saves until its row is committed at the
//                   head office (the median and the slowest)
// Each prints "step<TAB>seconds<TAB>detail".
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchHeadOffice.h"
#include "BenchWeighings.h"
#include "ChildProcess.h"
#include "PgServer.h"
#include "headoffice/HeadOfficeSchema.h"
#include "headoffice/Pq.h"
#include "headoffice/Shipper.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string arg(int argc, char** argv, const char* name, std::string fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return argv[i + 1];
    return fallback;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// This process's processor time (user and system), seconds.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Another process's processor time so far, seconds (0 when it cannot be read).
double processCpuSeconds(const std::string& pid) {
    std::FILE* f = std::fopen(("/proc/" + pid + "/stat").c_str(), "r");
    if (!f) return 0;
    char buf[1024] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::string s(buf, n);
    s = s.substr(s.rfind(')') + 2);  // after the command's name
    std::vector<std::string> fields;
    for (std::size_t at = 0, sp; at < s.size(); at = sp + 1) {
        sp = s.find(' ', at);
        if (sp == std::string::npos) sp = s.size();
        fields.push_back(s.substr(at, sp - at));
    }
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One weighing save as a station makes it: the table shared with both indexes, an
// append, its fields, the unlock that writes record and keys. Returns its ticket.
std::string save(const std::string& folder, int n) {
    const store::TableSchema& s = store::schemaOf("WData");
    auto t = store::Table::open(folder + s.name, store::OpenMode{true, false});
    for (const auto& ix : s.indexes) t->addIndex(folder + ix.file);
    char ticket[16];
    std::snprintf(ticket, sizeof ticket, "B%09d", n);
    t->append();
    t->put("STAT", xbase::Value::text("1"));
    t->put("TRUCK", xbase::Value::text("BENCH-" + std::to_string(n)));
    t->put("TICKET1", xbase::Value::text(ticket));
    t->put("DAYIN", xbase::Value::date(xbase::dateFromYmd(2030, 1, 1)));
    t->put("TMIN", xbase::Value::text("08:00:00"));
    t->put("W1", xbase::Value::integer(10000 + n));
    t->unlock();
    t->close();
    return ticket;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string records = arg(argc, argv, "--records", "1000000");
    const std::string dir = arg(argc, argv, "--dir", "/tmp/hq-bench-" + records);
    const int saves = std::max(1, std::atoi(arg(argc, argv, "--saves", "15").c_str()));
    if (!testsupport::benchWeighings(TS_TSDB, records, dir)) return 1;
    const std::string site = dir + "/site/";
    fs::remove_all(site);
    fs::create_directories(site);
    for (const char* f : {"wdata.dbf", "wdata.ntx", "wdata2.ntx"}) fs::copy_file(dir + "/" + f, site + f);
    fs::rename(site + "wdata.dbf", site + "WData.dbf");

    testsupport::PgServer server;
    const std::string role = bench::benchHeadOffice(server, "headoffice_bench");
    if (role.empty()) return 1;
    const std::string conninfo = server.conninfo(role);

    {
        store::WorkAreas areas;
        headoffice::Shipper shipper(
            "Bench", conninfo, [&site](const store::TableSchema& t) { return site + t.name; }, areas);
        std::string why;
        const Clock::time_point t0 = Clock::now();
        const double cpu0 = cpuSeconds();
        const int rc = shipper.once(why, 600);
        const double client = cpuSeconds() - cpu0;
        // The server's share: the processor time of the shipper's server process.
        headoffice::PqConnection admin(server.conninfo());
        headoffice::PqResult pid = admin.query("SELECT pid FROM pg_stat_activity WHERE usename = $1", {role});
        const double onServer = pid.rows() ? processCpuSeconds(std::string(pid.text(0, 0))) : 0;
        std::printf("first-shipment\t%.3f\t%zu rows, rc %d %s; processor time: shipper %.1f s, server %.1f s\n",
                    secondsSince(t0), shipper.shippedTotal, rc, why.c_str(), client, onServer);
        std::fflush(stdout);
    }

    std::vector<double> alone, shipping, toRow;
    double shipperCpu = 0;
    // Both series spaced alike, as a busy weighbridge makes them: a save after a pause
    // finds colder caches than one right after another, with or without a shipper.
    const auto pause = std::chrono::milliseconds(2500);
    for (int i = 0; i < saves; ++i) {
        std::this_thread::sleep_for(pause);
        const Clock::time_point t0 = Clock::now();
        save(site, i);
        alone.push_back(secondsSince(t0));
    }
    {
        testsupport::ChildProcess shipper({TS_SHIP_DRIVER, site, "Bench", conninfo});
        if (shipper.readLine(30).value_or("") != "running") return 1;
        headoffice::PqConnection admin(server.conninfo());
        // Its start: the head office read and the table read once.
        while (std::stol(std::string(
                   admin.query("SELECT count(*) FROM ho.wdata WHERE truck LIKE 'BENCH-%'").text(0, 0))) < saves)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string driverPid = std::to_string(shipper.pid());
        const double driverCpu0 = processCpuSeconds(driverPid);
        for (int i = saves; i < 2 * saves; ++i) {
            std::this_thread::sleep_for(pause);
            const Clock::time_point t0 = Clock::now();
            const std::string ticket = save(site, i);
            shipping.push_back(secondsSince(t0));
            while (admin.query("SELECT 1 FROM ho.wdata WHERE ticket1 = $1", {ticket}).rows() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            toRow.push_back(secondsSince(t0));
        }
        shipperCpu = (processCpuSeconds(driverPid) - driverCpu0) / saves;
    }
    std::printf("save\t%.4f\tmedian of %d without a shipper (slowest %.4f)\n", median(alone), saves,
                *std::max_element(alone.begin(), alone.end()));
    std::printf("save\t%.4f\tmedian of %d with the shipper running (slowest %.4f)\n", median(shipping), saves,
                *std::max_element(shipping.begin(), shipping.end()));
    std::printf("save-to-row\t%.3f\tmedian of %d (slowest %.3f); the shipper's processor time a save %.2f s\n",
                median(toRow), saves, *std::max_element(toRow.begin(), toRow.end()), shipperCpu);
    return 0;
}
