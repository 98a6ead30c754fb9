#include "ports/RxRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using ports::RxRing;

std::vector<unsigned char> sequence(size_t from, size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((from + i) % 251);
    return v;
}

TEST(RxRing, NothingReceivedReadsZeroAndLeavesTheBufferAlone) {
    RxRing ring;
    unsigned char buf[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(ring.pop(buf, sizeof buf), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), "xxxxxxxx");
    // The same after everything was read once.
    auto data = sequence(0, 100);
    ring.push(data.data(), data.size());
    unsigned char all[200];
    EXPECT_EQ(ring.pop(all, sizeof all), 100u);
    EXPECT_EQ(ring.pop(buf, sizeof buf), 0u);
    EXPECT_EQ(buf[0], 'x');
}

TEST(RxRing, ReadsOldestFirstAcrossTheWrapAndInPieces) {
    RxRing ring;
    size_t produced = 0, consumed = 0;
    std::mt19937 rng(7);
    // Many rounds of uneven writes and reads carry the indexes around the ring.
    for (int round = 0; round < 300; ++round) {
        size_t n = rng() % 700;
        auto data = sequence(produced, n);
        ring.push(data.data(), n);
        produced += n;
        while (consumed < produced) {
            unsigned char out[300];
            size_t got = ring.pop(out, 1 + rng() % 299);
            ASSERT_GT(got, 0u);
            for (size_t i = 0; i < got; ++i) ASSERT_EQ(out[i], (consumed + i) % 251) << "at " << consumed + i;
            consumed += got;
        }
    }
}

TEST(RxRing, MoreThanTheRingBetweenTwoReadsKeepsTheLast2048InOrder) {
    struct Case {
        size_t total;
        size_t chunk;
    };
    for (Case c : {Case{2049, 1}, Case{5000, 1023}, Case{4096, 4096}, Case{10000, 300}}) {
        RxRing ring;
        for (size_t at = 0; at < c.total; at += c.chunk) {
            size_t n = std::min(c.chunk, c.total - at);
            auto data = sequence(at, n);
            ring.push(data.data(), n);
        }
        EXPECT_EQ(ring.waiting(), RxRing::kSize);
        std::vector<unsigned char> out(4096);
        size_t got = ring.pop(out.data(), out.size());
        ASSERT_EQ(got, RxRing::kSize) << c.total;
        for (size_t i = 0; i < got; ++i)
            ASSERT_EQ(out[i], (c.total - RxRing::kSize + i) % 251) << c.total << " at " << i;
        EXPECT_EQ(ring.pop(out.data(), out.size()), 0u);
    }
}

// A writer thread that laps a slow reader: every piece the reader gets must be a run of
// consecutive bytes (a byte overwritten under the reader would break the run, since the
// sequence does not repeat every 2,048 bytes), and pieces must move forward.
TEST(RxRing, AWriterLappingTheReaderNeverHandsOutOverwrittenBytes) {
    RxRing ring;
    constexpr size_t kTotal = 3'000'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::mt19937 rng(3);
        size_t at = 0;
        while (at < kTotal) {
            size_t n = std::min<size_t>(1 + rng() % 1023, kTotal - at);
            auto data = sequence(at, n);
            ring.push(data.data(), n);
            at += n;
        }
        done = true;
    });
    std::mt19937 rng(5);
    std::vector<unsigned char> out(RxRing::kSize);
    size_t bytesSeen = 0;
    int lastValue = -1;
    while (!done || ring.waiting() > 0) {
        size_t got = ring.pop(out.data(), 1 + rng() % out.size());
        for (size_t i = 1; i < got; ++i) ASSERT_EQ(out[i], (out[i - 1] + 1) % 251);
        if (got) lastValue = out[got - 1];
        bytesSeen += got;
    }
    writer.join();
    EXPECT_GT(bytesSeen, 0u);
    EXPECT_LE(bytesSeen, kTotal);
    EXPECT_EQ(lastValue, static_cast<int>((kTotal - 1) % 251));  // the newest byte always arrives
}

}  // namespace
