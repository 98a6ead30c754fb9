#include "scale/RxRing.h"

#include <algorithm>
#include <cstring>

namespace scale {

void RxRing::push(const unsigned char* data, std::size_t n) {
    std::uint64_t w = write_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    if (w + n <= r + kSize) {
        // Only slots whose bytes were already consumed are written: publish once.
        for (std::size_t i = 0; i < n; ++i)
            buf_[(w + i) % kSize].store(data[i], std::memory_order_relaxed);
        write_.store(w + n, std::memory_order_release);
        return;
    }
    // Unread bytes are overwritten. They go one at a time, each after a release fence,
    // so a reader that sees a new byte in a slot also sees a write index that marks the
    // byte it replaced as lost.
    for (std::size_t i = 0; i < n; ++i) {
        std::atomic_thread_fence(std::memory_order_release);
        buf_[(w + i) % kSize].store(data[i], std::memory_order_relaxed);
        write_.store(w + i + 1, std::memory_order_release);
    }
}

std::size_t RxRing::pop(unsigned char* out, std::size_t max) {
    if (max == 0) return 0;
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t w1 = write_.load(std::memory_order_acquire);
        if (w1 == r) return 0;
        std::uint64_t from = w1 - r > kSize ? w1 - kSize : r;
        const std::uint64_t to = std::min<std::uint64_t>(w1, from + max);
        for (std::uint64_t i = from; i < to; ++i)
            out[i - from] = buf_[i % kSize].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const std::uint64_t w2 = write_.load(std::memory_order_relaxed);
        // The slot of every index <= w2 - kSize may have been rewritten while copying.
        if (w2 >= kSize && from <= w2 - kSize) {
            const std::uint64_t firstValid = w2 - kSize + 1;
            if (firstValid >= to) continue;  // all of it was overwritten: read again
            std::memmove(out, out + (firstValid - from), to - firstValid);
            from = firstValid;
        }
        read_.store(to, std::memory_order_release);
        return static_cast<std::size_t>(to - from);
    }
}

std::size_t RxRing::waiting() const {
    const std::uint64_t w = write_.load(std::memory_order_acquire);
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    return static_cast<std::size_t>(std::min<std::uint64_t>(w - r, kSize));
}

}  // namespace scale
