// Expression speed: the ticket-line formula of the eval step (benchmarks.md) compiled once
// and evaluated over changing records, and the compile rate of the same text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "xbase/Dates.h"
#include "xbase/Expression.h"
#include "xbase/FieldProvider.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

namespace {

using namespace xbase;

const char* kFormula = "TRANSFORM(W1,'999,999')+' Kg.'+DTOC(DAYIN)+STR(ABS(W1-W2)/1000,10,3)";

struct Rec {
    std::int64_t w1, w2;
    std::int32_t dayin;
};

// Records with weights and dates in the ranges of the benchmark data: W1 and W2 from
// 5,000 to 60,000 kg (W2 0 for about one in twenty, weighed in only), DAYIN over three
// years from 2022-01-01.
std::vector<Rec> makeRecords(int n) {
    std::vector<Rec> recs;
    recs.reserve(static_cast<std::size_t>(n));
    const std::int32_t day0 = dateFromYmd(2022, 1, 1);
    std::uint64_t s = 12345;
    auto rnd = [&](std::uint64_t m) {
        s = (s * 1103515245ULL + 12345ULL) % (1ULL << 31);
        return static_cast<std::int64_t>((s * m) >> 31);
    };
    for (int i = 0; i < n; ++i) {
        bool in = rnd(100) < 5;
        std::int64_t w1 = rnd(55001) + 5000;
        std::int64_t w2 = rnd(55001) + 5000;
        recs.push_back(Rec{w1, in ? 0 : w2, day0 + static_cast<std::int32_t>(static_cast<std::int64_t>(i) * 1096 / n)});
    }
    return recs;
}

// Reads W1, W2 (N6.0) and DAYIN (D) of the current record, the way the table store's
// work areas answer: a name lookup the first time, the cached field index afterwards.
class Records : public FieldProvider {
public:
    explicit Records(std::vector<Rec> r) : recs_(std::move(r)), cur_(&recs_[0]) {}
    // Shows a record of its own (not one of the list).
    void show(const Rec& r) {
        own_ = r;
        cur_ = &own_;
    }
    // The next record, from the first again after the last.
    void next() {
        if (++at_ >= recs_.size()) at_ = 0;
        cur_ = &recs_[at_];
    }

    bool readField(std::string_view alias, std::string_view name, FieldCache& c, Value& out) override {
        if (c.generation != 1) {
            if (!alias.empty()) return false;
            int f = equalsNoCase(name, "W1") ? 0 : equalsNoCase(name, "W2") ? 1 : equalsNoCase(name, "DAYIN") ? 2 : -1;
            if (f < 0) return false;
            c.generation = 1;
            c.field = f;
        }
        switch (c.field) {
            case 0: out = Value::integer(cur_->w1, 6); break;
            case 1: out = Value::integer(cur_->w2, 6); break;
            default: out = Value::date(cur_->dayin); break;
        }
        return true;
    }
    bool selectForEval(std::string_view, int&) override { return false; }
    void restoreArea(int) override {}

private:
    std::vector<Rec> recs_;
    std::size_t at_ = 0;
    Rec own_{};
    const Rec* cur_ = nullptr;
};

void BM_EvalTicketLine(benchmark::State& state) {
    Records recs(makeRecords(100000));
    Runtime rt;
    rt.setFieldProvider(&recs);
    Expression e = Expression::compile(rt, kFormula);
    // Record 1 of the benchmark data (W1 29,339, W2 26,689, 01/01/2022) gives the reference
    // runtime's line.
    recs.show(Rec{29339, 26689, dateFromYmd(2022, 1, 1)});
    if (e.eval().str() != " 29,339 Kg.01/01/2022     2.650") {
        state.SkipWithError("record 1 does not give the reference line");
        return;
    }
    std::size_t chars = 0;
    for (auto _ : state) {
        recs.next();
        Value v = e.eval();
        chars += v.str().size();
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["chars_per_eval"] = static_cast<double>(chars) / static_cast<double>(state.iterations());
    // Seconds the eval step's 1,010,000 evaluations take at this rate.
    state.counters["s_per_1010000"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1010000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EvalTicketLine);

// The formula's parts on their own, to see where its time goes.
const char* const kParts[] = {
    "W1",           "TRANSFORM(W1,'999,999')",  "TRANSFORM(W1,'999,999')+' Kg.'", "DTOC(DAYIN)", "ABS(W1-W2)/1000",
    "STR(W1,10,3)", "STR(ABS(W1-W2)/1000,10,3)"};

void BM_EvalFormulaPart(benchmark::State& state) {
    Records recs(makeRecords(100000));
    Runtime rt;
    rt.setFieldProvider(&recs);
    const char* text = kParts[state.range(0)];
    Expression e = Expression::compile(rt, text);
    for (auto _ : state) {
        recs.next();
        Value v = e.eval();
        benchmark::DoNotOptimize(v);
    }
    state.SetLabel(text);
}
BENCHMARK(BM_EvalFormulaPart)->DenseRange(0, static_cast<int>(std::size(kParts)) - 1);

void BM_CompileTicketLine(benchmark::State& state) {
    Runtime rt;
    for (auto _ : state) {
        Expression e = Expression::compile(rt, kFormula);
        benchmark::DoNotOptimize(e);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_CompileTicketLine);

}  // namespace

BENCHMARK_MAIN();
