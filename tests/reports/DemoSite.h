/*
 * Builds a complete demo site in a temporary folder and fills its WData table with about three
 * months of generated weighings, for tests to run reports against. The constructor creates the
 * site, loads its configuration and adds the weighings. It then sets the clock to the afternoon of
 * the last weighing day and logs in as ADMIN with all rights. The table helper opens a schema's
 * file with every index the schema lists. A seeded generator picks every random value, so each run
 * produces the same records.
 */
#pragma once
// The demo site as the program makes it (core::createSite with the shipped site/ files,
// the report codes of site/replist*.tsv among them), with three months of weighings
// (January to March 2024, a few in process on the last day) over its sample codes: what
// the demo report formats are checked and looked at on.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "TestContext.h"
#include "core/NewSite.h"
#include "core/Rights.h"
#include "core/Startup.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace reportstest {

// Each test gets its own copy in its own temporary directory, so tests never see each other's
// weighings.
class DemoSite : public testsupport::TestContext {
public:
    testsupport::TempDir dir{"ts-demo"};
    std::string folder;  // with a trailing slash

    // The steps must run in this order: addWeighings opens tables through folder, which is only
    // known once createSite returns. The clock reads 17:30 (17 * 3600 + 30 * 60 = 63000 seconds)
    // on 29 March, the day whose last two weighings are still in process.
    DemoSite() {
        core::NewSiteOptions o;
        o.dir = dir.path() + "/site";
        o.demo = true;
        o.siteSource = std::string(TS_SOURCE_DIR) + "/site";
        core::NewSiteResult r = core::createSite(o, nullptr);
        folder = r.dir + "/";
        core::readConfiguration(cx, r.iniPath, nullptr);
        addWeighings();
        clock.t.jdn = xbase::dateFromYmd(2024, 3, 29);
        clock.t.secondsOfDay = 17 * 3600 + 30 * 60;
        cx.setText("CUSER", "ADMIN");
        cx.setText("CTRUSTEE", core::allRights());
    }

private:
    // The name must be one that store::findSchema knows. Attaching the schema's index files means
    // the opened table works with the site's indexes, not only its data file.
    std::unique_ptr<store::Table> open(const char* name) {
        const store::TableSchema* s = store::findSchema(name);
        auto t = store::Table::open(folder + s->name, store::OpenMode{false, false});
        for (const auto& ix : s->indexes) t->addIndex(folder + ix.file);
        return t;
    }

    // The generator is a 32-bit linear congruential one seeded with a fixed value. Adding,
    // removing or reordering rnd calls in addWeighings changes every weighing made after that
    // point.
    std::uint32_t s_ = 20240101;
    // Returns a value from 0 to n - 1. For example, rnd(9) gives 0 to 8, so each day has 5 to 13
    // weighings.
    int rnd(int n) {
        s_ = s_ * 1103515245u + 12345u;
        return static_cast<int>((s_ >> 8) % static_cast<std::uint32_t>(n));
    }

    // Hours wrap at 24. For example, 21725 seconds gives "06:02:05".
    static std::string hms(int seconds) {
        char b[16];
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
        return b;
    }

    // The first weigh-in of each day falls between 06:00:00 and 06:29:59, and each later one comes
    // 1800 to 5399 seconds after the one before. The ticket counter runs on across all days, so
    // ticket numbers are unique over the whole table.
    void addWeighings() {
        struct Truck {
            const char* code;  // UTF-8
            const char* type;
            int tare;
        };
        const Truck trucks[] = {{"70-1234", "6W", 8450},     {"81-5678", "10W", 12380}, {"3ฒ-4455", "PICKUP", 1720},
                                {"72-0912", "10W", 12950},   {"75-3310", "6W", 8120},   {"83-7001", "TRIP", 13400},
                                {"กข-2750", "PICKUP", 1650}, {"79-4488", "10W", 12020}};
        struct Product {
            const char* code;
            double perKg, perTon, perUnit, perTrip, rate;
        };
        const Product products[] = {{"SAND", 0.35, 350, 520, 4500, 1.5},
                                    {"GRAVEL", 0.42, 420, 670, 5200, 1.6},
                                    {"CASSAVA", 2.65, 2650, 0, 0, 1}};
        const char* companies[] = {"C001", "C002", "CASH"};
        auto w = open("WData");
        int ticket = 0;
        for (std::int32_t d = xbase::dateFromYmd(2024, 1, 1); d <= xbase::dateFromYmd(2024, 3, 29); ++d) {
            if (xbase::dayOfWeek(d) == 1) continue;  // closed on Sundays
            const int n = 5 + rnd(9);
            int t = 6 * 3600 + rnd(1800);
            for (int i = 0; i < n; ++i) {
                const Truck& tr = trucks[rnd(8)];
                const std::string type = tr.type;
                // A PICKUP always carries CASSAVA. Other truck types take a random product.
                const Product& p = products[type == "PICKUP" ? 2 : rnd(3)];
                const char factor = type == "PICKUP" ? '1' : type == "TRIP" ? '4' : '2';
                // A PICKUP is priced per kg. A TRIP truck is priced per trip, using 3000 when the
                // product has no trip price (CASSAVA). Every other type is priced per ton. For
                // example, a 6W truck with GRAVEL gets factor '2' and price 420.
                const double price = factor == '1'   ? p.perKg
                                     : factor == '4' ? (p.perTrip > 0 ? p.perTrip : 3000)
                                                     : p.perTon;
                // W1 is the tare plus the load, and W2 is the bare tare. For example, 81-5678
                // (tare 12380) with the smallest load of 6000 weighs 18380 in and 12380 out.
                const int load = type == "PICKUP" ? 600 + rnd(900) : 6000 + rnd(14000);
                // Only the last two weighings of 29 March stay in process. They have STAT "1" and
                // PROCESS "N", and no weigh-out ticket, date, time or W2.
                const bool inProcess = d == xbase::dateFromYmd(2024, 3, 29) && i >= n - 2;
                const int out = t + 600 + rnd(2400);
                char num[16];
                std::snprintf(num, sizeof num, "%010d", ++ticket);
                w->append();
                auto text = [&](const char* f, const std::string& v) {
                    // Every text value goes from UTF-8 to CP874 before it is stored, which is how
                    // the Thai letters in two of the truck codes reach the table.
                    w->put(f, xbase::Value::text(xbase::utf8ToCp874(v)));
                };
                text("STAT", inProcess ? "1" : "2");
                text("TRUCK", tr.code);
                text("CARTYPE", type);
                text("COMPANY", type == "PICKUP" ? "CASH" : companies[rnd(3)]);
                text("PRODUCT", p.code);
                text("SUBCON", rnd(2) ? "G01" : "G02");
                text("FACTOR", std::string(1, factor));
                text("VATCASE", rnd(5) ? "Y" : "N");
                w->put("PRICE", xbase::Value::number(price, 7, 4));
                // RATE is 1000 for the per-ton factor '2' and 1 for every other factor.
                w->put("RATE", xbase::Value::number(factor == '2' ? 1000 : 1, 6, 3));
                w->put("VAT_R", xbase::Value::number(7, 7, 2));
                text("TICKET1", num);
                w->put("DAYIN", xbase::Value::date(d));
                text("TMIN", hms(t));
                w->put("W1", xbase::Value::integer(tr.tare + load, 6));
                if (!inProcess) {
                    text("TICKET2", num);
                    w->put("DAYOUT", xbase::Value::date(d));
                    text("TMOUT", hms(out));
                    w->put("W2", xbase::Value::integer(tr.tare, 6));
                    if (rnd(10) == 0) text("REMARK1", "WET LOAD");
                }
                text("STAFF", "ADMIN");
                text("PROCESS", inProcess ? "N" : "Y");
                w->put("SCALEIN", xbase::Value::integer(1, 1));
                t += 1800 + rnd(3600);
            }
        }
        w->close();
    }
};

}  // namespace reportstest
