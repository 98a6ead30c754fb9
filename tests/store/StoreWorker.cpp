// A helper process for the multi-process tests: it opens the weighing table of a folder
// and does one kind of work, reporting on stdout (one line per event, flushed).
//
//   store_worker hammer DIR SECONDS ID   appends and changes records for a while; prints
//                                         "appended TICKET" and "updated" lines, then "done"
//   store_worker hold DIR RECNO SECONDS  locks a record, prints "locked", keeps it
//   store_worker open DIR shared|exclusive SECONDS
//                                         prints "opened" (and keeps it) or "refused"
//   store_worker append DIR shared|exclusive
//                                         appends and commits records until killed, printing
//                                         "committed RECNO" after each commit
//   store_worker freeze DIR index|append  takes the index write lock (or the append lock) as
//                                         a save does, prints "locked" and waits to be
//                                         stopped and killed
//   store_worker save DIR append|change FAULT
//                                         one save (a new weighing, or new key fields for
//                                         record 1) with the file layer's fault hook armed
//                                         just before it (FAULT: none, count, kill@N,
//                                         full@N); prints "saved" or "failed MESSAGE", then
//                                         saves one more weighing (TICKET1 "AFTER") with
//                                         nothing armed and prints "after saved"; with
//                                         count, "writes N" after the first save
//   store_worker cut DIR weighings|pack|again
//                                         the work of a station while the power fails
//                                         (TS_FAULT=cut@N or count, TS_FAULT_DUMP): a
//                                         weigh-in, its weigh-out and a one-step weighing,
//                                         each followed by "saved in|out|one" once done;
//                                         or the table packed ("saved pack"); or the
//                                         table opened and one weigh-in ("saved again"). With count, "events N"
//                                         (its writes and flushes);
//                                         then the power fails (unless it did before)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "store/FaultHook.h"
#include "store/FieldCodec.h"
#include "store/Table.h"
#include "store/TableReplace.h"
#include "xbase/Error.h"

using namespace store;
using xbase::Value;

namespace {

void say(const std::string& s) {
    std::printf("%s\n", s.c_str());
    std::fflush(stdout);
}

std::unique_ptr<Table> openWData(const std::string& dir, bool shared) {
    auto t = Table::open(dir + "/WData", OpenMode{shared, false});
    t->addIndex(dir + "/wdata");
    t->addIndex(dir + "/wdata2");
    return t;
}

int hammer(const std::string& dir, double seconds, int id) {
    auto t = openWData(dir, true);
    std::mt19937 rng(static_cast<unsigned>(id * 7919 + ::getpid()));
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int n = 0;
    const std::int32_t day0 = jdnFromYmd(2024, 1, 1);
    while (std::chrono::steady_clock::now() < end) {
        bool add = rng() % 2 == 0 || t->recCount() < 10;
        char truck[16], time[9];
        std::snprintf(truck, sizeof truck, "T%02u", static_cast<unsigned>(rng() % 40));
        std::snprintf(time, sizeof time, "%02u:%02u:%02u", static_cast<unsigned>(rng() % 24),
                      static_cast<unsigned>(rng() % 60), static_cast<unsigned>(rng() % 60));
        Value day = Value::date(day0 + static_cast<std::int32_t>(rng() % 30));
        if (add) {
            while (!t->append()) {}
            char ticket[16];
            std::snprintf(ticket, sizeof ticket, "%02d%08d", id % 100, ++n % 100000000);
            t->put("TICKET1", Value::text(ticket));
            t->put("STAT", Value::text(rng() % 2 ? "1" : "2"));
            t->put("TRUCK", Value::text(truck));
            t->put("DAYIN", day);
            t->put("TMIN", Value::text(time));
            t->put("W1", Value::integer(0));
            t->commit();
            t->unlock();
            say(std::string("appended ") + ticket);
        } else {
            t->setOrder(static_cast<int>(rng() % 3));
            t->goTo(1 + static_cast<std::uint32_t>(rng() % t->recCount()));
            if (rng() % 2) t->skip(static_cast<int>(rng() % 5));  // move in index order too
            if (t->eof()) continue;
            while (!t->lockCurrent()) {}
            t->put("TRUCK", Value::text(truck));
            t->put("DAYIN", day);
            t->put("TMIN", Value::text(time));
            t->put("W1", Value::integer(t->get("W1").intValue() + 1));
            t->commit();
            t->unlock();
            say("updated");
        }
    }
    t->close();
    say("done");
    return 0;
}

int hold(const std::string& dir, std::uint32_t recno, double seconds) {
    auto t = openWData(dir, true);
    t->goTo(recno);
    if (!t->lockCurrent()) {
        say("busy");
        return 1;
    }
    say("locked");
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return 0;
}

int openFor(const std::string& dir, bool shared, double seconds) {
    try {
        auto t = Table::open(dir + "/WData", OpenMode{shared, false});
        say("opened");
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    } catch (const xbase::Error& e) {
        say("refused " + std::to_string(e.genCode) + " " + std::to_string(e.osCode));
    }
    return 0;
}

int freeze(const std::string& dir, const std::string& what) {
    auto t = openWData(dir, true);
    if (what == "index")
        t->index(1).osFile().lockIndexWrite();
    else if (!t->dbf().osFile().lock(kLockBase, 1, LockKind::Write, true))
        return 1;
    say("locked");
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

int appendUntilKilled(const std::string& dir, bool shared) {
    auto t = openWData(dir, shared);
    for (int n = 1;; ++n) {
        if (!t->append()) continue;
        char ticket[11];
        std::snprintf(ticket, sizeof ticket, "%010d", n);
        t->put("TICKET1", Value::text(ticket));
        t->put("TRUCK", Value::text("CRASH"));
        t->put("W1", Value::integer(n % 100000));
        t->put("DAYIN", Value::date(jdnFromYmd(2024, 1, 1) + n % 365));
        t->commit();
        if (shared) t->unlock();
        say("committed " + std::to_string(t->recno()));
    }
}

// The weighing the crash tests save: every field they check afterwards.
void putWeighing(Table& t, const char* ticket, const char* truck, int day, const char* time, int w1) {
    t.put("STAT", Value::text("1"));
    t.put("TRUCK", Value::text(truck));
    t.put("TICKET1", Value::text(ticket));
    t.put("DAYIN", Value::date(jdnFromYmd(2024, 1, 1) + day));
    t.put("TMIN", Value::text(time));
    t.put("W1", Value::integer(w1));
    t.put("STAFF", Value::text("CRASH"));
}

int saveOnce(const std::string& dir, const std::string& kind, const std::string& fault) {
    auto t = openWData(dir, true);
    if (fault == "count") {
        fault::arm(fault::Kind::Count);
    } else if (fault != "none") {
        auto at = fault.find('@');
        long n = std::atol(fault.c_str() + at + 1);
        fault::arm(fault.rfind("kill", 0) == 0 ? fault::Kind::Kill : fault::Kind::DiskFull, n);
    }
    try {
        if (kind == "append") {
            if (!t->append()) throw std::runtime_error("append lock refused");
            putWeighing(*t, "NEW0000001", "MM-5000", 15, "12:00:00", 31000);
        } else {
            t->goTo(1);
            if (!t->lockCurrent()) throw std::runtime_error("record lock refused");
            putWeighing(*t, "CHG0000001", "AA-0001", 29, "23:59:00", 32000);
        }
        t->commit();
        t->unlock();
        long writes = fault::writesSeen();
        fault::disarm();
        say("saved");
        if (fault == "count") say("writes " + std::to_string(writes));
    } catch (const std::exception& e) {
        fault::disarm();
        say(std::string("failed ") + e.what());
        t->unlock();
    }
    // The process goes on after a failed save: its next save must be whole too.
    while (!t->append()) {}
    putWeighing(*t, "AFTER00001", "ZZ-9999", 3, "01:02:03", 12345);
    t->commit();
    t->unlock();
    say("after saved");
    t->close();
    return 0;
}

// The work the power-cut tests cut short; what each save writes is what they check.
int cutShort(const std::string& dir, const std::string& work) {
    if (work == "pack") {
        auto t = Table::open(dir + "/WData", OpenMode{false, false});
        packReplacing(*t, {{dir + "/wdata", "STAT+TRUCK"}, {dir + "/wdata2", "DTOS(DAYIN)+TMIN+TICKET1"}});
        say("saved pack");
    } else if (work == "again") {
        // The next station: it opens the table (undoing what a cut left), then weighs in.
        auto t = openWData(dir, true);
        if (!t->append()) throw std::runtime_error("append lock refused");
        putWeighing(*t, "AGAIN00001", "BB-7000", 20, "13:00:00", 22000);
        t->commit();
        t->unlock();
        say("saved again");
    } else {
        auto t = openWData(dir, true);
        // The weigh-in: a new weighing with its first weight.
        if (!t->append()) throw std::runtime_error("append lock refused");
        const std::uint32_t in = t->recno();
        putWeighing(*t, "IN00000001", "MM-5000", 15, "12:00:00", 31000);
        t->commit();
        t->unlock();
        say("saved in");
        // Its weigh-out: the second weight, the key fields of both indexes change.
        t->goTo(in);
        if (!t->lockCurrent()) throw std::runtime_error("record lock refused");
        t->put("STAT", Value::text("2"));
        t->put("TICKET2", Value::text("OUT0000001"));
        t->put("DAYOUT", Value::date(jdnFromYmd(2024, 1, 1) + 16));
        t->put("TMOUT", Value::text("08:30:00"));
        t->put("W2", Value::integer(12000));
        t->commit();
        t->unlock();
        say("saved out");
        // A one-step weighing: both weights in one save.
        if (!t->append()) throw std::runtime_error("append lock refused");
        putWeighing(*t, "ONE0000001", "AA-0002", 2, "06:00:00", 28000);
        t->put("STAT", Value::text("2"));
        t->put("TICKET2", Value::text("ONE0000001"));
        t->put("W2", Value::integer(9000));
        t->commit();
        t->unlock();
        say("saved one");
    }
    if (fault::armed) say("events " + std::to_string(fault::writesSeen() + fault::flushesSeen()));
    fault::cutNow();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string cmd = argv[1], dir = argv[2];
    try {
        if (cmd == "hammer" && argc == 5) return hammer(dir, std::atof(argv[3]), std::atoi(argv[4]));
        if (cmd == "hold" && argc == 5)
            return hold(dir, static_cast<std::uint32_t>(std::atoi(argv[3])), std::atof(argv[4]));
        if (cmd == "open" && argc == 5) return openFor(dir, std::string(argv[3]) == "shared", std::atof(argv[4]));
        if (cmd == "append" && argc == 4) return appendUntilKilled(dir, std::string(argv[3]) == "shared");
        if (cmd == "save" && argc == 5) return saveOnce(dir, argv[3], argv[4]);
        if (cmd == "freeze" && argc == 4) return freeze(dir, argv[3]);
        if (cmd == "cut" && argc == 4) return cutShort(dir, argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "store_worker: %s\n", e.what());
        say(std::string("error ") + e.what());
        return 1;
    }
    return 2;
}
