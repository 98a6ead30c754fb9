/*
 * Builds each bench record from its number alone. A seed-scrambled 31-bit generator is drawn in a
 * fixed order to fill the fields, so that order of draws decides the table's content. benchDateKey
 * then joins the day, the time and the ticket into the key that orders records by date.
 */
#include "BenchData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "store/FieldCodec.h"

namespace tsdb {

namespace {

// Pads with leading zeros to width w, for example strZero(7, 4) gives "0007".
std::string strZero(std::int64_t v, int w) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", w, static_cast<long long>(v));
    return b;
}

// Turns seconds since midnight into hh:mm:ss, for example 3725 gives "01:02:05"; hours are not
// wrapped, and the largest time used here (79199 + 7199 = 86398) gives "23:59:58".
std::string timeStr(std::int64_t t) {
    char b[16];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld", static_cast<long long>(t / 3600),
                  static_cast<long long>(t / 60 % 60), static_cast<long long>(t % 60));
    return b;
}

}  // namespace

namespace {
constexpr double kTwo31 = 2147483648.0;
}

// The scrambled seed is reduced below 2^31, and two steps are thrown away before the first draw.
BenchRandom::BenchRandom(std::uint64_t seed) : s_(static_cast<double>((seed * 2654435761ULL) % (1ULL << 31))) {
    step();
    step();
}

void BenchRandom::step() {
    volatile double prod = s_ * 1103515245.0;  // rounded to a double, as the reference did
    volatile double sum = prod + 12345.0;
    // fmod keeps the state in [0, 2^31), which next() relies on.
    s_ = std::fmod(sum, kTwo31);
}

std::int64_t BenchRandom::next(std::int64_t n) {
    step();
    auto s = static_cast<std::uint64_t>(s_);
    // Because s < 2^31, (s * n) >> 31 lies in [0, n); for example n = 100 and s = 2^30 give 50.
    return static_cast<std::int64_t>((s * static_cast<std::uint64_t>(n)) >> 31);
}

BenchRecord benchRecord(std::uint64_t i, std::uint64_t n) {
    static const char* kTypes[] = {"6W", "10W", "12W", "18W", "22W", "TRAILER"};
    BenchRandom r(i);
    BenchRecord b;
    // Draws 0 to 4 of 100 make about 5% of the records weigh-in-only records, with no weigh-out
    // side.
    bool in = r.next(100) < 5;
    b.stat = in ? "1" : "2";
    std::int64_t t = r.next(4000);
    b.truck = strZero(70 + t % 30, 2) + "-" + strZero((t * 7919) % 10000, 4);
    b.cartype = kTypes[t % 6];
    b.company = "C" + strZero(r.next(300) + 1, 4);
    b.product = "P" + strZero(r.next(50) + 1, 3);
    std::int64_t k = r.next(80);
    b.subcon = k < 20 ? "S" + strZero(k + 1, 3) : "";
    k = r.next(20);
    b.remark1 = k == 0 ? "WET LOAD" : k == 1 ? "OVERLOAD CHECKED" : "";
    b.factor = "1";
    b.vatcase = std::to_string(r.next(3) + 1);
    std::int64_t p = r.next(95000) + 5000;
    b.priceX10000 = p;
    b.rateX1000 = r.next(10000);
    b.ticket1 = strZero(static_cast<std::int64_t>(i), 10);
    // Spreads records over 1096 days from 2022-01-01: record 1 gets offset 0 and record n gets
    // (n-1)*1096/n, which is below 1096.
    b.dayin = store::jdnFromYmd(2022, 1, 1) + static_cast<std::int32_t>((i - 1) * 1096 / n);
    std::int64_t tin = r.next(79200);
    b.tmin = timeStr(tin);
    b.w1 = r.next(55001) + 5000;
    std::int64_t dur = r.next(7000) + 200;
    // w2 is drawn even for weigh-in records, so that every later draw stays at the same place in
    // the stream.
    std::int64_t w2 = r.next(55001) + 5000;
    b.ticket2 = in ? "" : b.ticket1;
    b.dayout = in ? 0 : b.dayin;
    b.tmout = in ? "" : timeStr(tin + dur);
    b.w2 = in ? 0 : w2;
    b.adjMX10000 = in ? 0 : std::llabs(b.w1 - w2) * p;
    b.staff = "ST" + strZero(r.next(10) + 1, 3);
    b.process = in ? "N" : "Y";
    b.print1 = r.next(3);
    // Drawn whatever the value of `in`, for the same reason; scaleout below follows the same
    // pattern.
    k = r.next(3);
    b.print2 = in ? 0 : k;
    b.scalein = r.next(2) + 1;
    k = r.next(2) + 1;
    b.scaleout = in ? 0 : k;
    return b;
}

std::string benchDateKey(const BenchRecord& r) {
    char d[9];
    store::writeDtos(r.dayin, d);
    return std::string(d, 8) + r.tmin + r.ticket1;
}

}  // namespace tsdb
