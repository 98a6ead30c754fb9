#include "ports/RxRing.h"

#include <algorithm>
#include <cstring>

namespace ports {

namespace {
// Set in the write index while the writer overwrites the slot of that index: the reader
// then knows that the oldest byte it may have copied is being replaced.
constexpr std::uint64_t kBusy = std::uint64_t{1} << 63;
}  // namespace

void RxRing::push(const unsigned char* data, std::size_t n) {
    std::uint64_t w = write_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    if (w + n <= r + kSize) {
        // Only slots whose bytes were already consumed are written: publish once.
        for (std::size_t i = 0; i < n; ++i) buf_[(w + i) % kSize].store(data[i], std::memory_order_relaxed);
        write_.store(w + n, std::memory_order_release);
        return;
    }
    // Unread bytes are overwritten. They go one at a time, each announced in the write
    // index before a release fence, so a reader that sees a new byte in a slot also sees
    // a write index that marks the byte it replaced as lost.
    for (std::size_t i = 0; i < n; ++i) {
        write_.store((w + i) | kBusy, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        buf_[(w + i) % kSize].store(data[i], std::memory_order_relaxed);
        write_.store(w + i + 1, std::memory_order_release);
    }
}

std::size_t RxRing::pop(unsigned char* out, std::size_t max) {
    if (max == 0) return 0;
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t w1 = write_.load(std::memory_order_acquire) & ~kBusy;
        if (w1 == r) return 0;
        std::uint64_t from = w1 - r > kSize ? w1 - kSize : r;
        const std::uint64_t to = std::min<std::uint64_t>(w1, from + max);
        for (std::uint64_t i = from; i < to; ++i) out[i - from] = buf_[i % kSize].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const std::uint64_t w2 = write_.load(std::memory_order_relaxed);
        // Writes of every index below `started` have begun; each rewrites the slot of the
        // index kSize before it, so copied bytes below started - kSize may be lost.
        const std::uint64_t started = (w2 & kBusy) ? (w2 & ~kBusy) + 1 : w2;
        if (started > kSize && from < started - kSize) {
            const std::uint64_t firstValid = started - kSize;
            if (firstValid >= to) continue;  // all of it was overwritten: read again
            std::memmove(out, out + (firstValid - from), to - firstValid);
            from = firstValid;
        }
        read_.store(to, std::memory_order_release);
        return static_cast<std::size_t>(to - from);
    }
}

std::size_t RxRing::waiting() const {
    const std::uint64_t w = write_.load(std::memory_order_acquire) & ~kBusy;
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    return static_cast<std::size_t>(std::min<std::uint64_t>(w - r, kSize));
}

}  // namespace ports
