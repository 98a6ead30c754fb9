// A hostile host's record lines merged: what is kept is always a weighing. (Its own
// file: the namespace weighing and the test rows' weighing() do not meet.)
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "LinkData.h"
#include "TestContext.h"
#include "link/RecordLine.h"
#include "link/RecordMerger.h"
#include "store/Table.h"
#include "weighing/IncomingWeighing.h"

using datalink::RecordMerger;

// A hostile host's lines at random: one byte of a weighing's columns changed (to any
// byte), the checksum made good. Whatever was kept, every weighing stored is one the
// system knows, and no truck has two records in process.
TEST(HostileLines, RandomlyDamagedWeighingsStoreOnlyWeighings) {
    testsupport::SiteContext host(true), caller(true);
    const std::int32_t d = linktest::day(2024, 2, 1);
    linktest::withTable(host.cx, datalink::kWeighingData, [&](store::Table& t) {
        for (int n = 0; n < 40; ++n) linktest::addRow(t, linktest::weighing(d, n));
    });
    std::vector<std::string> good;
    for (const auto& [key, line] : linktest::linesOf(host.cx, datalink::kWeighingData)) good.push_back(line);
    ASSERT_EQ(good.size(), 40u);
    std::mt19937 random(38);
    RecordMerger merger(caller.cx);
    int kept = 0;
    constexpr int kLines = 600;
    for (int i = 0; i < kLines; ++i) {
        std::string line = good[static_cast<std::size_t>(i) % good.size()];
        line.resize(line.size() - 8);
        const std::size_t at = 2 + random() % (line.size() - 2);
        line[at] = static_cast<char>(random() % 256);
        datalink::finishLine(line);
        const RecordMerger::Result r = merger.KEEPDATA(line);
        ASSERT_TRUE(r == RecordMerger::Result::Kept || r == RecordMerger::Result::Refused) << i;
        kept += r == RecordMerger::Result::Kept;
    }
    merger.finish();
    EXPECT_EQ(kept + static_cast<int>(merger.refusals().size()), kLines);
    EXPECT_GT(merger.refusals().size(), 0u);
    std::map<std::string, int> inProcess;
    linktest::withTable(caller.cx, datalink::kWeighingData, [&](store::Table& t) {
        for (t.setOrder(0), t.goTop(); !t.eof(); t.skip()) {
            std::vector<weighing::IncomingField> fields;
            for (const store::FieldDef& f : t.fields()) fields.push_back({f.name, f.type, t.raw(t.fieldIndex(f.name))});
            const auto fault = weighing::weighingFault(fields, weighing::DateForm::Stored);
            EXPECT_FALSE(fault) << *fault;
            if (t.get("STAT").textOrEmpty() == "1") ++inProcess[t.get("TRUCK").textOrEmpty()];
        }
    });
    for (const auto& [truck, n] : inProcess) EXPECT_EQ(n, 1) << truck;
    std::printf("%d damaged lines: %d kept, %zu refused\n", kLines, kept, merger.refusals().size());
}
