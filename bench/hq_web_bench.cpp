// The head office web server over the generated weighing table of the benchmark notes
// (1,000,000 records, made by `tsdb bench` as headoffice_bench makes it, shipped by the
// shipper to a private PostgreSQL server), asked over loopback:
//
//   hq_web_bench [--records N] [--dir D] [--clients C] [--seconds S]
//
// Timed, each printed as "step<TAB>milliseconds<TAB>detail":
//   totals        /api/v1/totals over every weighing, by site, day, product and company
//                 (the median of 15 each)
//   page          /api/v1/weighings pages of 500, walking the cursor (the median of 40)
//   first-paint   the dashboard in headless Chromium: first contentful paint, and until
//                 the board is filled after the log-in (when Chromium and Selenium are here)
//   alone         each of the four below, one request after another (the median of 10)
//   load          C clients (50) for S seconds (30), each asking in turn for the sites,
//                 the trucks on site, today's totals and a page of 100: requests, errors,
//                 the median and p99 latency
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchHeadOffice.h"
#include "BenchWeighings.h"
#include "HttpGet.h"
#include "PgServer.h"
#include "headoffice/ApiTokens.h"
#include "headoffice/HeadOfficeSchema.h"
#include "headoffice/Pq.h"
#include "headoffice/Shipper.h"
#include "store/WorkAreas.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Returns the word after the first argument equal to `name`, or `fallback` if there is none.
// Because `i + 1 < argc`, a name given as the last argument has no value and is ignored.
std::string arg(int argc, char** argv, const char* name, std::string fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return argv[i + 1];
    return fallback;
}

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Takes a copy so the caller's samples stay unsorted. It picks index floor(p·n), clamped to n−1.
// With 15 samples, p 0.5 gives index 7 (the middle), and p 1.0 gives 15, clamped to 14 (the
// slowest). With no samples it returns 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The "next" of a weighings page ("" on the last).
std::string nextCursor(const std::string& body) {
    // Finds the last `"next":"` in the body and returns the text from just after it (8 characters
    // on) up to the next quote. With no such key it returns "", and the page loop then asks for
    // the first page again.
    const std::size_t at = body.rfind("\"next\":\"");
    if (at == std::string::npos) return {};
    const std::size_t from = at + 8;
    return body.substr(from, body.find('"', from) - from);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string records = arg(argc, argv, "--records", "1000000");
    const std::string dir = arg(argc, argv, "--dir", "/tmp/hq-bench-" + records);
    // `atoi` gives 0 for text that is not a number, so `max` makes a bad or zero value 1.
    const int clients = std::max(1, std::atoi(arg(argc, argv, "--clients", "50").c_str()));
    const int seconds = std::max(1, std::atoi(arg(argc, argv, "--seconds", "30").c_str()));
    if (!testsupport::benchWeighings(TS_TSDB, records, dir)) return 1;
    // A fresh folder holding only the weighing table under the name the shipper's path lambda
    // builds from the schema (`site + t.name`).
    const std::string site = dir + "/web-site/";
    fs::remove_all(site);
    fs::create_directories(site);
    fs::copy_file(dir + "/wdata.dbf", site + "WData.dbf");

    testsupport::PgServer server;
    const std::string role = bench::benchHeadOffice(server, "hq_web_bench");
    if (role.empty()) return 1;
    std::string token;
    {
        headoffice::PqConnection admin(server.conninfo());
        const std::string reader = headoffice::addReader(admin, "bench", "reader-pw");
        server.rememberPassword(reader, "reader-pw");
        // The token goes with every request below. The reader's password is kept in `server`.
        token = headoffice::newApiToken(admin, "bench", std::nullopt);
        store::WorkAreas areas;
        headoffice::Shipper shipper(
            "Bench", server.conninfo(role), [&site](const store::TableSchema& t) { return site + t.name; }, areas);
        std::string why;
        const Clock::time_point t0 = Clock::now();
        // A non-zero return stops the run before anything is timed. `why` holds the reason.
        if (shipper.once(why, 600) != 0) {
            std::fprintf(stderr, "hq_web_bench: shipping failed: %s\n", why.c_str());
            return 1;
        }
        // Refreshes PostgreSQL's planner statistics after the bulk load, so the timed queries run
        // against an analysed table.
        admin.exec("VACUUM ANALYZE ho.wdata");
        headoffice::PqResult n =
            admin.query("SELECT count(*), min(dayout), max(dayout) FROM ho.wdata WHERE stat = '2' AND NOT deleted");
        std::printf("shipped\t%.0f\t%zu rows, %s completed weighings out %s .. %s\n", msSince(t0), shipper.shippedTotal,
                    std::string(n.text(0, 0)).c_str(), std::string(n.text(0, 1)).c_str(),
                    std::string(n.text(0, 2)).c_str());
        std::fflush(stdout);
    }
    const std::string log = dir + "/web-server.log";
    hqtest::Served web = hqtest::serve(TS_HQ, server.conninfo("ts_reader_bench"), log);
    if (web.port == 0) {
        std::fprintf(stderr, "hq_web_bench: the server did not start\n");
        return 1;
    }
    // A date range wide enough to take in every weighing, added to the totals and page requests.
    const std::string all = "&from=1900-01-01&to=2099-12-31";

    for (const char* by : {"site", "day", "product", "company"}) {
        std::vector<double> ms;
        std::size_t bytes = 0;
        // Each request is timed whether or not it succeeds. A non-200 reply is only reported on
        // stderr. `bytes` keeps the size of the last reply.
        for (int i = 0; i < 15; ++i) {
            const Clock::time_point t0 = Clock::now();
            const hqtest::HttpReply r = hqtest::httpGet(web.port, "/api/v1/totals?by=" + std::string(by) + all, token);
            ms.push_back(msSince(t0));
            bytes = r.body.size();
            if (r.status != 200) std::fprintf(stderr, "totals: %d %s\n", r.status, r.body.c_str());
        }
        std::printf("totals\t%.1f\tby %s over every weighing: median of 15 (slowest %.1f), %zu bytes\n",
                    percentile(ms, 0.5), by, percentile(ms, 1.0), bytes);
        std::fflush(stdout);
    }
    {
        std::vector<double> ms;
        std::string after;
        // Each reply's cursor becomes the next request's `after`, so the 40 requests walk forward
        // through the table. The first request has none.
        for (int i = 0; i < 40; ++i) {
            const Clock::time_point t0 = Clock::now();
            const hqtest::HttpReply r = hqtest::httpGet(
                web.port, "/api/v1/weighings?limit=500" + all + (after.empty() ? "" : "&after=" + after), token);
            ms.push_back(msSince(t0));
            after = nextCursor(r.body);
            if (r.status != 200) std::fprintf(stderr, "page: %d %s\n", r.status, r.body.c_str());
        }
        std::printf("page\t%.1f\t500 weighings, 40 pages walked by cursor: median (slowest %.1f)\n",
                    percentile(ms, 0.5), percentile(ms, 1.0));
        std::fflush(stdout);
    }
    // The first-paint line appears only when both Chromium and its driver are installed.
    if (fs::exists("/usr/bin/chromium") && fs::exists("/usr/bin/chromedriver")) {
        const std::string cmd = "/usr/bin/python3 '" TS_SOURCE_DIR "/bench/hq_dashboard_paint.py' http://127.0.0.1:" +
                                std::to_string(web.port) + "/ " + token;
        const testsupport::CommandResult r = testsupport::runCommand(cmd + " 2>&1");
        // The script's output, with stderr merged in, is printed as is after the step name. The
        // line therefore ends however that output ends.
        std::printf("first-paint\t%s", r.output.c_str());
        std::fflush(stdout);
    }
    // The same four targets serve both the one-at-a-time timings and the load phase, which indexes
    // them by `i % 4`.
    const char* const targets[] = {"/api/v1/sites", "/api/v1/on-site", "/api/v1/totals?by=site",
                                   "/api/v1/weighings?limit=100&from=2000-01-01&to=2099-12-31"};
    for (const char* target : targets) {
        std::vector<double> ms;
        for (int i = 0; i < 10; ++i) {
            const Clock::time_point t0 = Clock::now();
            hqtest::httpGet(web.port, target, token);
            ms.push_back(msSince(t0));
        }
        std::printf("alone\t%.1f\t%s: median of 10 one after another\n", percentile(ms, 0.5), target);
        std::fflush(stdout);
    }
    {
        std::atomic<bool> stop{false};
        // `lat` has one vector per client and `byTarget` one per client and target, at slot `c * 4
        // + t`. Each thread writes only its own vectors, so no lock is needed while the threads
        // run, and they are merged only after the join.
        std::vector<std::vector<double>> lat(static_cast<std::size_t>(clients));
        std::vector<std::vector<double>> byTarget(static_cast<std::size_t>(clients) * 4);
        std::atomic<long> errors{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                // Starting `i` at the client number spreads the first requests over the targets.
                // For example, client 5 begins with `targets[1]`.
                for (std::size_t i = static_cast<std::size_t>(c); !stop; ++i) {
                    const Clock::time_point t0 = Clock::now();
                    const hqtest::HttpReply r = hqtest::httpGet(web.port, targets[i % 4], token);
                    lat[static_cast<std::size_t>(c)].push_back(msSince(t0));
                    byTarget[static_cast<std::size_t>(c) * 4 + i % 4].push_back(msSince(t0));
                    // Counts non-200 replies across all threads through the shared atomic.
                    if (r.status != 200) ++errors;
                }
            });
        // `stop` is checked only between requests, so a request in flight finishes before its
        // thread ends. The run therefore lasts slightly longer than `seconds`.
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        stop = true;
        for (std::thread& t : threads) t.join();
        std::vector<double> every;
        for (const auto& v : lat) every.insert(every.end(), v.begin(), v.end());
        // Pools each target's samples from every client to give its own median and p99.
        for (std::size_t t = 0; t < 4; ++t) {
            std::vector<double> one;
            for (std::size_t c = 0; c < static_cast<std::size_t>(clients); ++c)
                one.insert(one.end(), byTarget[c * 4 + t].begin(), byTarget[c * 4 + t].end());
            std::printf("load\t%.1f\t%s under load: median (p99 %.1f)\n", percentile(one, 0.5), targets[t],
                        percentile(one, 0.99));
        }
        // The step's figure is the p99 over all requests. The rate is the request count divided by
        // the nominal `seconds`.
        std::printf(
            "load\t%.1f\t%d clients for %d s: %zu requests (%.0f a second), %ld errors; median %.1f ms, "
            "p99 %.1f ms, slowest %.1f ms\n",
            percentile(every, 0.99), clients, seconds, every.size(), static_cast<double>(every.size()) / seconds,
            errors.load(), percentile(every, 0.5), percentile(every, 0.99), percentile(every, 1.0));
    }
    // The exit status is 0 only when the web server, asked to stop with SIGTERM, itself exits with
    // 0.
    web.process->kill(SIGTERM);
    return web.process->wait() == 0 ? 0 : 1;
}
