// Per-operation costs of the table store on a 200,000-record weighing table built once in
// a temporary folder: seeks and skips in index order (exclusive and shared), field reads,
// record writes with key upkeep, key building. The whole workload with its step figures
// is `tsdb bench`; this shows where the time of one operation goes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "store/FieldCodec.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "store/WorkAreas.h"

namespace {

using store::OpenMode;
using store::Table;
using xbase::Value;

constexpr std::uint32_t kRecords = 200000;

// Builds the table and its two indexes once, then samples 4096 wdata2 keys that the seek benchmark
// cycles through.
struct Fixture {
    std::string dir;
    std::vector<std::string> keys;  // wdata2 keys of random records
    Fixture() {
        char tmpl[] = "/tmp/store-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        store::createTable(*store::findSchema("WData"), dir);
        auto t = Table::open(dir + "/WData", OpenMode{false, false});
        std::mt19937 rng(1);
        const std::int32_t day0 = store::jdnFromYmd(2022, 1, 1);
        // Each record's values come from the seeded generator, so every build gives the same table
        // and the same sampled keys.
        for (std::uint32_t i = 1; i <= kRecords; ++i) {
            t->append();
            char truck[12], time[9], ticket[11];
            std::snprintf(truck, sizeof truck, "%02u-%04u", static_cast<unsigned>(70 + rng() % 30),
                          static_cast<unsigned>(rng() % 10000));
            std::snprintf(time, sizeof time, "%02u:%02u:%02u", static_cast<unsigned>(rng() % 24),
                          static_cast<unsigned>(rng() % 60), static_cast<unsigned>(rng() % 60));
            std::snprintf(ticket, sizeof ticket, "%010u", i);
            // Field 0 gets "1" when rng() % 20 is 0, about one record in twenty, otherwise "2".
            t->put(0, Value::text(rng() % 20 ? "2" : "1"));
            t->put(1, Value::text(truck));
            t->put(14, Value::text(ticket));
            t->put(15, Value::date(day0 + static_cast<std::int32_t>(i / 300)));
            t->put(16, Value::text(time));
            t->put(17, Value::integer(rng() % 60000));
        }
        // The indexes are built after all appends, so the load itself pays no per-record key
        // upkeep.
        t->createIndexes({{dir + "/wdata", "stat+truck"}, {dir + "/wdata2", "dtos(dayin)+tmin+ticket1"}});
        // Order 2 is the second index created, wdata2, which keys and currentKey(2) below refer
        // to.
        t->setOrder(2);
        // 4096 is a power of two, so the seek loop wraps with i & 4095 instead of a modulo.
        for (int i = 0; i < 4096; ++i) {
            t->goTo(1 + rng() % kRecords);
            keys.push_back(t->currentKey(2));
        }
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Each benchmark gets its own handle with both indexes attached, in wdata2 order; shared
    // selects the shared open mode.
    std::unique_ptr<Table> open(bool shared) {
        auto t = Table::open(dir + "/WData", OpenMode{shared, false});
        t->addIndex(dir + "/wdata");
        t->addIndex(dir + "/wdata2");
        t->setOrder(2);
        return t;
    }
};

// A function-local static builds the fixture on first use only and removes its folder at program
// exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Seek(benchmark::State& st) {
    auto t = fixture().open(st.range(0) != 0);
    std::size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(t->seekKey(fixture().keys[i++ & 4095]));
    }
}
BENCHMARK(BM_Seek)->Arg(0)->Arg(1)->ArgName("shared");

void BM_SkipAndReadW1(benchmark::State& st) {
    auto t = fixture().open(st.range(0) != 0);
    t->goTop();
    for (auto _ : st) {
        t->skip();
        // Wraps to the top at end of file so the loop can run for any iteration count.
        if (t->eof()) t->goTop();
        benchmark::DoNotOptimize(t->get(17).intValue());
    }
}
BENCHMARK(BM_SkipAndReadW1)->Arg(0)->Arg(1)->ArgName("shared");

// Field 16 is part of the wdata2 key, so each flush also moves that record's key; seconds are
// fixed at 00.
void BM_ChangeKeyField(benchmark::State& st) {
    auto t = fixture().open(false);
    std::mt19937 rng(2);
    for (auto _ : st) {
        t->goTo(1 + rng() % kRecords);
        char time[9];
        std::snprintf(time, sizeof time, "%02u:%02u:00", static_cast<unsigned>(rng() % 24),
                      static_cast<unsigned>(rng() % 60));
        t->put(16, Value::text(time));
        t->flush();
    }
}
BENCHMARK(BM_ChangeKeyField);

// Times building record 1234's wdata2 key into a local buffer, with no index read or written.
void BM_BuildKey(benchmark::State& st) {
    auto t = fixture().open(false);
    t->goTo(1234);
    const store::KeyExpression& k = t->keyOf(2);
    std::uint8_t out[64];
    store::RecordView v{&t->dbf(), t->record(), 1234};
    for (auto _ : st) {
        k.build(v, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BuildKey);

// A formula reading W1, DAYIN and W2 through the work areas, as the expression language
// does, on every record in record order.
void BM_ReadThreeFieldsPerRecord(benchmark::State& st) {
    store::WorkAreas areas;
    store::Table& t = areas.use(fixture().dir + "/WData", OpenMode{false, false});
    // One cache per field, reused across iterations, as a compiled formula would keep them.
    xbase::FieldCache c1, c2, c3;
    xbase::Value v;
    t.goTop();
    for (auto _ : st) {
        areas.readField("", "W1", c1, v);
        areas.readField("", "DAYIN", c2, v);
        areas.readField("", "W2", c3, v);
        benchmark::DoNotOptimize(v);
        t.skip();
        if (t.eof()) t.goTop();
    }
}
BENCHMARK(BM_ReadThreeFieldsPerRecord);

}  // namespace

BENCHMARK_MAIN();
