#pragma once
// The weighing table the crash and power-cut tests start from: `records` weighings with
// both indexes built (every page full), optionally a third of them moved to the end of the
// date order afterwards (pages freed onto the free list).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "store/FieldCodec.h"
#include "store/Schemas.h"
#include "store/Table.h"

namespace storetest {

struct Layout {
    const char* name;
    int records;  // weighings in the table before the save
    bool moved;   // a third of them moved to the end of the date order (pages freed)
};

// A field's text without its trailing blanks.
inline std::string trimmed(const xbase::Value& v) {
    std::string s = v.str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline std::unique_ptr<store::Table> openWData(const std::string& dir) {
    auto t = store::Table::open(dir + "/WData", store::OpenMode{true, false});
    t->addIndex(dir + "/wdata");
    t->addIndex(dir + "/wdata2");
    return t;
}

inline void makeSampleWeighings(const std::string& dir, const Layout& l) {
    using xbase::Value;
    store::createTable(*store::findSchema("WData"), dir);
    {
        auto t = store::Table::open(dir + "/WData", store::OpenMode{false, false});
        for (int i = 1; i <= l.records; ++i) {
            ASSERT_TRUE(t->append());
            char ticket[11], truck[16], time[9];
            std::snprintf(ticket, sizeof ticket, "%010d", i);
            std::snprintf(truck, sizeof truck, "T%05d", (i * 7919) % 100000);
            std::snprintf(time, sizeof time, "%02d:%02d:00", i / 60 % 24, i % 60);
            t->put("STAT", Value::text(i % 3 ? "2" : "1"));
            t->put("TRUCK", Value::text(truck));
            t->put("TICKET1", Value::text(ticket));
            t->put("DAYIN", Value::date(store::jdnFromYmd(2024, 1, 1) + i * 30 / l.records));
            t->put("TMIN", Value::text(time));
            t->put("W1", Value::integer(i));
        }
        t->createIndexes({{dir + "/wdata", "STAT+TRUCK"}, {dir + "/wdata2", "DTOS(DAYIN)+TMIN+TICKET1"}});
    }
    if (l.moved) {
        auto t = openWData(dir);
        t->setOrder(0);
        for (int r = 2; r <= l.records; r += 3) {
            t->goTo(static_cast<std::uint32_t>(r));
            ASSERT_TRUE(t->lockCurrent());
            t->put("DAYIN", Value::date(store::jdnFromYmd(2024, 3, 1)));
            t->commit();
            t->unlock();
        }
    }
}

}  // namespace storetest
