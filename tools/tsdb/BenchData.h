#pragma once
// The generated weighing data of the bench workload: every record is a pure function of
// its number and the table size, so any record can be rebuilt on its own (the seek step
// uses this for the keys of existing records) and every engine writes identical tables.
#include <cstdint>
#include <string>

namespace tsdb {

// The generator's random stream: a 31-bit linear congruential generator. Its step is
// computed in double precision (the product is rounded to 53 bits before the modulus),
// exactly as the reference runtime's generator computed it; the integer form of the same
// formula gives other numbers, and other tables.
class BenchRandom {
public:
    explicit BenchRandom(std::uint64_t seed);
    // 0 <= result < n
    std::int64_t next(std::int64_t n);

private:
    void step();
    double s_;
};

struct BenchRecord {
    std::string stat, truck, cartype, company, product, subcon, remark1, remark2, remark3;
    std::string factor, vatcase, ticket1, tmin, ticket2, tmout, staff, process, link;
    std::int64_t priceX10000 = 0;  // PRICE = priceX10000 / 10000
    std::int64_t rateX1000 = 0;    // RATE = rateX1000 / 1000
    std::int64_t vatR = 7;
    std::int32_t dayin = 0, dayout = 0;  // Julian day numbers, 0 = empty
    std::int64_t w1 = 0, w2 = 0;
    std::int64_t adjMX10000 = 0;  // ADJ_M = adjMX10000 / 10000
    std::int64_t print1 = 0, print2 = 0, scalein = 0, scaleout = 0;
};

// Record `i` (1-based) of a table of `n` records (i > n continues the dates past the end).
BenchRecord benchRecord(std::uint64_t i, std::uint64_t n);

// The key of record i in wdata2 order: DTOS(DAYIN)+TMIN+TICKET1.
std::string benchDateKey(const BenchRecord& r);

}  // namespace tsdb
