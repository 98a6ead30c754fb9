// tsdb bench [--records N] [--dir D] [--steps a,b,...]
//
// Runs the weighing-table workload step by step and prints one line per step,
// "step<TAB>seconds". Each step checks its own result (keys found, the sum of W1) and
// stops the run with an error when it is wrong. Without --dir the files go to a fresh
// folder that is removed afterwards; with --dir they stay there, so later runs can take
// single steps (--steps) on them.
#include "BenchCommand.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchData.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "store/WorkAreas.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/Runtime.h"

namespace tsdb {

namespace {

using Clock = std::chrono::steady_clock;
using xbase::Value;

// The full run takes the steps in this order because each depends on earlier files: append makes
// the table, index builds the two indexes that the later steps open, eval's record limit covers
// the records shared-append adds, and pack, which deletes records, comes last.
const char* const kAllSteps[] = {"generate",    "append",        "index",
                                 "seek",        "seek-shared",   "walk",
                                 "walk-shared", "shared-append", "shared-append-nosync",
                                 "eval",        "pack"};

// Raised when a step's own check fails; runBench reports it and stops the run.
struct BenchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Field numbers of WDATA, looked up once.
struct WFields {
    int stat, truck, cartype, company, product, subcon, remark1, remark2, remark3, factor, vatcase;
    int price, rate, vatR, ticket1, dayin, tmin, w1, ticket2, dayout, tmout, w2, adjW1, adjW2, adjM;
    int staff, process, print1, print2, scalein, scaleout, link;
    // Looking up every field here makes a schema without one of them fail at once, with the
    // missing name in the message.
    explicit WFields(const store::Table& t) {
        auto f = [&](const char* n) {
            int i = t.fieldIndex(n);
            if (i < 0) throw BenchError(std::string("WDATA has no field ") + n);
            return i;
        };
        stat = f("STAT"), truck = f("TRUCK"), cartype = f("CARTYPE"), company = f("COMPANY");
        product = f("PRODUCT"), subcon = f("SUBCON"), remark1 = f("REMARK1"), remark2 = f("REMARK2");
        remark3 = f("REMARK3"), factor = f("FACTOR"), vatcase = f("VATCASE"), price = f("PRICE");
        rate = f("RATE"), vatR = f("VAT_R"), ticket1 = f("TICKET1"), dayin = f("DAYIN");
        tmin = f("TMIN"), w1 = f("W1"), ticket2 = f("TICKET2"), dayout = f("DAYOUT");
        tmout = f("TMOUT"), w2 = f("W2"), adjW1 = f("ADJ_W1"), adjW2 = f("ADJ_W2");
        adjM = f("ADJ_M"), staff = f("STAFF"), process = f("PROCESS"), print1 = f("PRINT1");
        print2 = f("PRINT2"), scalein = f("SCALEIN"), scaleout = f("SCALEOUT"), link = f("LINK");
    }
};

// All 32 fields of a record, as an application writes them.
void putRecord(store::Table& t, const WFields& f, const BenchRecord& b) {
    t.put(f.stat, Value::text(b.stat));
    t.put(f.truck, Value::text(b.truck));
    t.put(f.cartype, Value::text(b.cartype));
    t.put(f.company, Value::text(b.company));
    t.put(f.product, Value::text(b.product));
    t.put(f.subcon, Value::text(b.subcon));
    t.put(f.remark1, Value::text(b.remark1));
    t.put(f.remark2, Value::text(b.remark2));
    t.put(f.remark3, Value::text(b.remark3));
    t.put(f.factor, Value::text(b.factor));
    t.put(f.vatcase, Value::text(b.vatcase));
    // Prices are kept as scaled integers: priceX10000 = 123456 is written as 12.3456, 7 wide with
    // 4 decimals.
    t.put(f.price, Value::number(static_cast<double>(b.priceX10000) / 10000.0, 7, 4));
    // rateX1000 = 1500 is written as 1.500.
    t.put(f.rate, Value::number(static_cast<double>(b.rateX1000) / 1000.0, 6, 3));
    t.put(f.vatR, Value::integer(b.vatR));
    t.put(f.ticket1, Value::text(b.ticket1));
    t.put(f.dayin, Value::date(b.dayin));
    t.put(f.tmin, Value::text(b.tmin));
    t.put(f.w1, Value::integer(b.w1));
    t.put(f.ticket2, Value::text(b.ticket2));
    t.put(f.dayout, Value::date(b.dayout));
    t.put(f.tmout, Value::text(b.tmout));
    t.put(f.w2, Value::integer(b.w2));
    // The adjusted weights start equal to W1 and W2.
    t.put(f.adjW1, Value::integer(b.w1));
    t.put(f.adjW2, Value::integer(b.w2));
    t.put(f.adjM, Value::number(static_cast<double>(b.adjMX10000) / 10000.0, 7, 4));
    t.put(f.staff, Value::text(b.staff));
    t.put(f.process, Value::text(b.process));
    t.put(f.print1, Value::integer(b.print1));
    t.put(f.print2, Value::integer(b.print2));
    t.put(f.scalein, Value::integer(b.scalein));
    t.put(f.scaleout, Value::integer(b.scaleout));
    t.put(f.link, Value::text(b.link));
}

class Bench {
public:
    // n_ is the number of generated records, and the files live under dir_.
    Bench(std::uint64_t n, std::string dir) : n_(n), dir_(std::move(dir)) {}

    // Maps a step name to its timed method and returns seconds; an unknown name throws BenchError,
    // which ends the run with exit code 1.
    double run(const std::string& step) {
        if (step == "generate") return generate();
        if (step == "append") return append();
        if (step == "index") return index();
        if (step == "seek") return seek(false);
        if (step == "seek-shared") return seek(true);
        if (step == "walk") return walk(false);
        if (step == "walk-shared") return walk(true);
        // The two shared-append steps write 10000 records each, from distinct starting numbers, so
        // they never repeat: with n_ = 1000000, records 1000001–1010000 and 1010001–1020000.
        if (step == "shared-append") return sharedAppend(n_ + 1, true);
        if (step == "shared-append-nosync") return sharedAppend(n_ + 10001, false);
        if (step == "eval") return eval();
        if (step == "pack") return pack();
        throw BenchError("unknown step " + step);
    }

private:
    std::string table() const { return dir_ + "/wdata.dbf"; }
    std::string idx1() const { return dir_ + "/wdata.ntx"; }
    std::string idx2() const { return dir_ + "/wdata2.ntx"; }

    static double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

    // The first index added is STAT+TRUCK and the second is the date, time and ticket key that
    // index() builds; setOrder(2) in the steps below selects the second.
    std::unique_ptr<store::Table> openWithIndexes(bool shared) {
        auto t = store::Table::open(table(), store::OpenMode{shared, false});
        t->addIndex(idx1());
        t->addIndex(idx2());
        return t;
    }

    // Times the record generator alone. Summing W1 makes every record's result used, and a zero
    // sum is reported as an error.
    double generate() {
        auto t0 = Clock::now();
        std::uint64_t check = 0;
        for (std::uint64_t i = 1; i <= n_; ++i) check += static_cast<std::uint64_t>(benchRecord(i, n_).w1);
        double s = since(t0);
        if (check == 0) throw BenchError("generator produced nothing");
        return s;
    }

    // Only table creation, appends and close are timed. Each 2000-record batch is generated
    // outside the clock: with n_ = 5000, the batches are 1–2000, 2001–4000 and 4001–5000.
    double append() {
        const std::size_t chunk = 2000;
        std::vector<BenchRecord> batch;
        batch.reserve(chunk);
        double timed = 0;
        auto t0 = Clock::now();
        std::vector<store::FieldDecl> fields = store::findSchema("WData")->fields;
        store::DbfFile::create(table(), fields);
        auto t = store::Table::open(table(), store::OpenMode{false, false});
        WFields f(*t);
        timed += since(t0);
        for (std::uint64_t first = 1; first <= n_; first += chunk) {
            batch.clear();
            for (std::uint64_t i = first; i < first + chunk && i <= n_; ++i) batch.push_back(benchRecord(i, n_));
            auto t1 = Clock::now();
            for (const BenchRecord& b : batch) {
                if (!t->append()) throw BenchError("append failed");
                putRecord(*t, f, b);
            }
            timed += since(t1);
        }
        auto t2 = Clock::now();
        t->close();
        return timed + since(t2);
    }

    // Builds both index files from the table in one call.
    double index() {
        auto t0 = Clock::now();
        auto t = store::Table::open(table(), store::OpenMode{false, false});
        t->createIndexes({{idx1(), "STAT+TRUCK"}, {idx2(), "DTOS(DAYIN)+TMIN+TICKET1"}});
        t->close();
        return since(t0);
    }

    // The 100000 keys are built before the clock starts, from a fixed seed, so every run looks up
    // the same records. Each key takes 26 bytes of one string, and key i is the slice at i × 26.
    double seek(bool shared) {
        const int count = 100000;
        std::string keys;
        keys.reserve(std::size_t(count) * 26);
        BenchRandom r(1234567);
        for (int i = 0; i < count; ++i)
            keys +=
                benchDateKey(benchRecord(static_cast<std::uint64_t>(r.next(static_cast<std::int64_t>(n_))) + 1, n_));
        auto t0 = Clock::now();
        auto t = openWithIndexes(shared);
        t->setOrder(2);
        int missed = 0;
        for (int i = 0; i < count; ++i)
            if (!t->seekKey(std::string_view(keys.data() + std::size_t(i) * 26, 26))) ++missed;
        t->close();
        double s = since(t0);
        if (missed) throw BenchError(std::to_string(missed) + " seeks missed their key");
        return s;
    }

    // Walks the whole table in the date index's order. Only records numbered up to n_ are summed,
    // so the check still holds after shared-append has added records. The expected sum is
    // recomputed from the generator after the clock stops.
    double walk(bool shared) {
        auto t0 = Clock::now();
        auto t = openWithIndexes(shared);
        t->setOrder(2);
        int w1 = t->fieldIndex("W1");
        std::int64_t sum = 0;
        std::uint64_t seen = 0;
        for (t->goTop(); !t->eof(); t->skip()) {
            if (t->recno() <= n_) sum += t->get(w1).intValue();
            ++seen;
        }
        t->close();
        double s = since(t0);
        std::int64_t want = 0;
        for (std::uint64_t i = 1; i <= n_; ++i) want += benchRecord(i, n_).w1;
        if (sum != want)
            throw BenchError("walk summed W1 to " + std::to_string(sum) + ", expected " + std::to_string(want));
        return s;
    }

    // Each record is appended, locked, written, committed and unlocked, as concurrent users would
    // do it. The time spent generating records is subtracted from the total.
    double sharedAppend(std::uint64_t first, bool sync) {
        const int count = 10000;
        auto t0 = Clock::now();
        auto t = openWithIndexes(true);
        t->setHardCommit(sync);
        WFields f(*t);
        double gen = 0;
        for (int j = 0; j < count; ++j) {
            auto g0 = Clock::now();
            BenchRecord b = benchRecord(first + static_cast<std::uint64_t>(j), n_);
            gen += since(g0);
            if (!t->append()) throw BenchError("append lock failed");
            if (!t->lockCurrent()) throw BenchError("record lock failed");
            putRecord(*t, f, b);
            t->commit();
            t->unlock();
        }
        t->close();
        return since(t0) - gen;
    }

    // The expression is compiled once and evaluated on every record, its fields read
    // through the work areas as the system's formulas read them.
    double eval() {
        // The date format and epoch decide how DTOC(DAYIN) prints, and the check below expects
        // dd/mm/yyyy.
        xbase::Runtime rt;
        rt.settings.setDateFormat("dd/mm/yyyy");
        rt.settings.epoch = 1980;
        store::WorkAreas areas;
        rt.setFieldProvider(&areas);
        // Covers the original records plus those written by shared-append, but not the nosync
        // ones.
        const std::uint64_t limit = n_ + 10000;
        std::uint64_t total = 0, seen = 0;
        std::string first;
        auto t0 = Clock::now();
        store::Table& t = areas.use(table(), store::OpenMode{false, false});
        xbase::Expression e =
            xbase::Expression::compile(rt, "TRANSFORM(W1,'999,999')+' Kg.'+DTOC(DAYIN)+STR(ABS(W1-W2)/1000,10,3)");
        for (t.goTop(); !t.eof() && t.recno() <= limit; t.skip()) {
            xbase::Value v = e.eval();
            total += v.str().size();
            if (t.recno() == 1) first = v.str();
            ++seen;
        }
        areas.closeAll();
        double s = since(t0);
        // Every result is 31 characters long: TRANSFORM(W1,'999,999') gives 7, " Kg." gives 4,
        // DTOC gives 10 and STR(...,10,3) gives 10, so the total must be seen × 31.
        if (first != " 29,339 Kg.01/01/2022     2.650") throw BenchError("record 1 evaluated to '" + first + "'");
        if (total != seen * 31)
            throw BenchError("evaluated " + std::to_string(total) + " characters for " + std::to_string(seen) +
                             " records");
        return s;
    }

    // Marks every 100th record deleted, in record order with no controlling index, then times only
    // the pack and close. With 1000000 records, 10000 are removed.
    double pack() {
        auto t = openWithIndexes(false);
        std::uint32_t count = t->recCount();
        t->setOrder(0);
        for (std::uint32_t r = 100; r <= count; r += 100) {
            t->goTo(r);
            t->deleteRecord();
        }
        t->flush();
        auto t0 = Clock::now();
        t->pack();
        t->close();
        return since(t0);
    }

    std::uint64_t n_;
    std::string dir_;
};

}  // namespace

// Runs the chosen steps in order (all of them by default) and returns 0 on success, 1 when a step
// fails and 2 on wrong usage.
int runBench(const Args& args) {
    std::uint64_t n = 1000000;
    std::string dir;
    std::vector<std::string> steps;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--records" && i + 1 < args.size()) {
            // A value that is not a number reads as 0 and is rejected by the range check below.
            n = std::strtoull(args[++i].c_str(), nullptr, 10);
        } else if (a == "--dir" && i + 1 < args.size()) {
            dir = args[++i];
        } else if (a == "--steps" && i + 1 < args.size()) {
            std::stringstream ss(args[++i]);
            std::string s;
            while (std::getline(ss, s, ','))
                if (!s.empty()) steps.push_back(s);
        } else {
            std::fprintf(stderr, "usage: tsdb bench [--records N] [--dir D] [--steps a,b,...]\n");
            return 2;
        }
    }
    if (n == 0 || n > 100000000) {
        std::fprintf(stderr, "tsdb: --records must be between 1 and 100000000\n");
        return 2;
    }
    bool ownDir = dir.empty();
    if (ownDir) {
        // mkdtemp replaces the XXXXXX with a unique name in place, so tmpl then holds the folder's
        // path.
        char tmpl[] = "/tmp/tsdb-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            std::perror("tsdb: mkdtemp");
            return 1;
        }
        dir = tmpl;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    bool all = steps.empty();
    if (all) steps.assign(std::begin(kAllSteps), std::end(kAllSteps));
    // Buffers of 64 KB and more come from and go back to the system, so memory one step
    // gave up does not stay with the process into the next (the allocator would otherwise
    // raise that limit as large blocks are freed and keep them in its heap).
    ::mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    int rc = 0;
    Bench bench(n, dir);
    // The first failing step stops the run; later steps would read files it left incomplete.
    for (const std::string& s : steps) {
        try {
            double sec = bench.run(s);
            std::printf("%s\t%.3f\n", s.c_str(), sec);
            std::fflush(stdout);
            ::malloc_trim(0);
        } catch (const BenchError& e) {
            std::fprintf(stderr, "tsdb bench: %s: %s\n", s.c_str(), e.what());
            rc = 1;
            break;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tsdb bench: %s: %s\n", s.c_str(), e.what());
            rc = 1;
            break;
        }
    }
    // A folder made here is removed even after a failure; a folder given with --dir keeps its
    // files.
    if (ownDir) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}

}  // namespace tsdb
