// What a weighing save costs now that it waits for the disk: weigh-ins (a new record with
// both indexes) and weigh-outs (key fields of an existing record changed), each committed
// on a table opened shared, on the disk of the folder given (default: a new folder under
// /var/tmp, which is on the disk, not in memory). Beside them, in the same run, the flushes
// the reference runtime makes for the same commit with hard commit on: the record and one
// page of each index written in place, then the table and each index flushed with
// fdatasync one after the other. Prints the median, the 99th percentile and the mean of each, in
// milliseconds, rounds interleaved so that both see the same disk and load.
//
//   save_flush_bench [--saves N] [--rounds R] [DIR]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/FieldCodec.h"
#include "store/Schemas.h"
#include "store/Table.h"

namespace {

using Clock = std::chrono::steady_clock;
using store::Table;
using xbase::Value;

double ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double median = v[v.size() / 2];
    const double p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    double sum = 0;
    for (double x : v) sum += x;
    std::printf("%-30s n=%-5zu median %7.3f ms   p99 %7.3f ms   mean %7.3f ms\n", what, v.size(), median, p99,
                sum / static_cast<double>(v.size()));
}

void putWeighing(Table& t, int i) {
    char truck[16], ticket[16], time[16];
    std::snprintf(truck, sizeof truck, "%02d-%04d", 70 + i % 30, (i * 7919) % 10000);
    std::snprintf(ticket, sizeof ticket, "%010d", i);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
    t.put("STAT", Value::text("1"));
    t.put("TRUCK", Value::text(truck));
    t.put("TICKET1", Value::text(ticket));
    t.put("DAYIN", Value::date(store::jdnFromYmd(2026, 1, 1) + i / 500));
    t.put("TMIN", Value::text(time));
    t.put("W1", Value::integer(10000 + i % 50000));
}

std::unique_ptr<Table> openShared(const std::string& dir) {
    auto t = Table::open(dir + "/WData", store::OpenMode{true, false});
    t->addIndex(dir + "/wdata");
    t->addIndex(dir + "/wdata2");
    return t;
}

// The reference runtime's commit of one record: written in place with one page of each
// index and their headers, then three flushes in a row.
struct ReferenceFlushes {
    int dbf, ntx1, ntx2;
    off_t end;
    explicit ReferenceFlushes(const std::string& dir) {
        dbf = ::open((dir + "/ref.dbf").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ntx1 = ::open((dir + "/ref1.ntx").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ntx2 = ::open((dir + "/ref2.ntx").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(1 << 20, ' ');
        for (int fd : {dbf, ntx1, ntx2}) {
            if (::pwrite(fd, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size())) std::abort();
            ::fsync(fd);
        }
        end = static_cast<off_t>(block.size());
    }
    double once(std::mt19937& rng) {
        char rec[289], page[1024], head[32];
        std::memset(rec, 'R', sizeof rec);
        std::memset(page, 'P', sizeof page);
        std::memset(head, 'H', sizeof head);
        auto t0 = Clock::now();
        bool ok =
            ::pwrite(dbf, rec, sizeof rec, end) == sizeof rec && ::pwrite(dbf, head, sizeof head, 0) == sizeof head;
        end += static_cast<off_t>(sizeof rec);
        for (int fd : {ntx1, ntx2}) {
            off_t at = static_cast<off_t>(1024 * (1 + rng() % 1000));
            ok = ok && ::pwrite(fd, page, sizeof page, at) == sizeof page && ::pwrite(fd, head, 12, 0) == 12;
        }
        ok = ok && ::fdatasync(dbf) == 0 && ::fdatasync(ntx1) == 0 && ::fdatasync(ntx2) == 0;
        if (!ok) std::abort();
        return ms(t0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int saves = 200, rounds = 3;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--saves" && i + 1 < argc)
            saves = std::atoi(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else
            dir = a;
    }
    bool made = dir.empty();
    if (made) {
        char tmpl[] = "/var/tmp/save-flush-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) return 1;
        dir = tmpl;
    }
    try {
        store::createTable(*store::findSchema("WData"), dir);
        {
            auto t = Table::open(dir + "/WData", store::OpenMode{false, false});
            for (int i = 1; i <= 20000; ++i) {
                t->append();
                putWeighing(*t, i);
            }
            t->createIndexes({{dir + "/wdata", "STAT+TRUCK"}, {dir + "/wdata2", "DTOS(DAYIN)+TMIN+TICKET1"}});
        }
        auto t = openShared(dir);
        ReferenceFlushes ref(dir);
        std::mt19937 rng(1);
        std::vector<double> in, out, reference;
        int next = 20001;
        for (int r = 0; r < rounds; ++r) {
            std::vector<std::uint32_t> added;
            for (int i = 0; i < saves; ++i) {
                auto t0 = Clock::now();
                if (!t->append()) return 1;
                putWeighing(*t, next++);
                t->commit();
                t->unlock();
                in.push_back(ms(t0));
                added.push_back(t->recno());
            }
            for (std::uint32_t recno : added) {
                auto t0 = Clock::now();
                t->goTo(recno);
                if (!t->lockCurrent()) return 1;
                t->put("STAT", Value::text("2"));
                t->put("W2", Value::integer(9000));
                t->put("TMOUT", Value::text("12:00:00"));
                t->commit();
                t->unlock();
                out.push_back(ms(t0));
            }
            for (int i = 0; i < saves; ++i) reference.push_back(ref.once(rng));
        }
        report("weigh-in save (ours)", in);
        report("weigh-out save (ours)", out);
        report("reference runtime's flushes", reference);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save_flush_bench: %s\n", e.what());
        return 1;
    }
    if (made) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return 0;
}
