#pragma once
// The receive ring of an open port: 2,048 bytes filled by the port's reader thread and
// drained by the user-interface thread. The two sides share only the write and read
// indexes, published with release/acquire ordering; no lock is taken.
//
// The indexes count every byte ever written or consumed (the slot is index % kSize), so
// a full ring is told apart from an empty one and a writer that laps the reader is seen.
// When more than kSize bytes arrive between two reads the writer overwrites the oldest
// unread bytes: a read then returns the last kSize bytes (at most), oldest first.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ports {

class RxRing {
public:
    static constexpr std::size_t kSize = 2048;

    // Writer side (the reader thread): appends n bytes, overwriting the oldest unread
    // ones when the ring is full.
    void push(const unsigned char* data, std::size_t n);

    // Reader side (the user-interface thread): moves up to `max` of the waiting bytes,
    // oldest first, to `out` and returns their count; 0 when nothing waits. Never waits.
    std::size_t pop(unsigned char* out, std::size_t max);

    // Reader side: how many bytes wait (at most kSize).
    std::size_t waiting() const;

private:
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
    // Byte-wide atomics: a slot may be overwritten while the reader copies it; the reader
    // then detects the lap from the write index and drops what was overwritten.
    std::array<std::atomic<unsigned char>, kSize> buf_{};
};

}  // namespace ports
