// The audit trail screen over a large Audit table: opening it as AUDITLIST does (every
// table closed, Audit opened shared with its index, the list at the first record and its
// first page of rows), going to the bottom, and the backup text of one day. Each is run
// over 10,000 and 1,000,000 records: the list reads only the rows it shows, and the
// backup only the records of its range through the index.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "TempDir.h"
#include "TestContext.h"
#include "audit/AuditTrail.h"
#include "ports/RecordingCanvas.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Dates.h"

namespace {

constexpr int kRows = 25;  // lines of the screen's list
const std::int32_t kFirstDay = xbase::dateFromYmd(2024, 1, 1);
constexpr int kPerDay = 1000;

// A folder with an Audit of `n` records, a thousand a day, and its index, built once.
struct Site {
    testsupport::TempDir folder{"audit-bench"};
    std::string dir = folder.path() + "/";
    explicit Site(int n) {
        store::createTable(*store::findSchema("Audit"), dir);
        auto t = store::Table::open(dir + "Audit", store::OpenMode{false, false});
        t->setHardCommit(false);
        const int date = t->fieldIndex("DATE"), time = t->fieldIndex("TIME"), ticket = t->fieldIndex("TICKET"),
                  staff = t->fieldIndex("STAFF"), descrip = t->fieldIndex("DESCRIP"),
                  oldData = t->fieldIndex("OLDDATA"), newData = t->fieldIndex("NEWDATA");
        for (int i = 0; i < n; ++i) {
            t->append();
            char buf[32];
            t->putDate(date, kFirstDay + i / kPerDay);
            const int s = (i % kPerDay) * 86;
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
            t->putText(time, buf);
            std::snprintf(buf, sizeof buf, "%010d", i / 3 + 1);
            t->putText(ticket, buf);
            t->putText(staff, "CLERK");
            t->putText(descrip, "PRICE");
            t->putText(oldData, "       250.0000");
            t->putText(newData, "       262.5000");
        }
        t->createIndex(dir + "Audit", "dtos(date)+time");
        t->close();
    }
};

Site& site(int n) {
    static std::map<int, std::unique_ptr<Site>> sites;
    auto& s = sites[n];
    if (!s) s = std::make_unique<Site>(n);
    return *s;
}

struct NoQuestions final : audit::AuditQuestions {
    std::optional<audit::DateRange> dateRange(std::string_view) override { return std::nullopt; }
    std::string backupFile(std::string_view, const std::string&, std::string_view, const std::string&) override {
        return {};
    }
};

// The recording station on the site.
struct Process : testsupport::TestContext {
    NoQuestions ask;
    ports::RecordingPrinting printing;
    explicit Process(const Site& s) {
        cx.setText("CDRV2", s.dir);
        cx.setText("CTRUSTEE", std::string(14, '\x02'));
    }
    std::unique_ptr<audit::AuditTrailSession> open() {
        auto a = std::make_unique<audit::AuditTrailSession>(cx, ask, printing);
        if (!a->open()) std::abort();
        a->list().setRows(kRows);
        a->list().refresh();
        return a;
    }
};

void BM_OpenAuditTrail(benchmark::State& st) {
    Process p(site(static_cast<int>(st.range(0))));
    for (auto _ : st) {
        auto a = p.open();
        benchmark::DoNotOptimize(a->list().visible().size());
    }
}

// TOP and BOTTOM in turn.
void BM_TopBottom(benchmark::State& st) {
    Process p(site(static_cast<int>(st.range(0))));
    auto a = p.open();
    int i = 0;
    for (auto _ : st) (i++ & 1) ? a->list().top() : a->list().bottom();
    st.SetLabel("per move");
}

// The backup text of the last day (1,000 records) from its first key.
void BM_BackupOneDay(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    Process p(site(n));
    auto a = p.open();
    const std::int32_t last = kFirstDay + (n - 1) / kPerDay;
    const std::string out = site(n).dir + "backup.txt";
    for (auto _ : st) {
        audit::BackupResult r = audit::writeBackup(a->list().table(), audit::DateRange{last, last}, out);
        if (!r.written || r.records != kPerDay) std::abort();
    }
    st.SetLabel("1,000 records");
}

#define SIZES Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OpenAuditTrail)->SIZES;
BENCHMARK(BM_TopBottom)->SIZES;
BENCHMARK(BM_BackupOneDay)->SIZES;

}  // namespace

BENCHMARK_MAIN();
