#pragma once
// File sizes the index tests compare against: a file's length, and the pages a
// bottom-up build of n keys with m keys a page needs.
#include <sys/stat.h>

#include <cstdint>
#include <string>

inline std::uint64_t fileSize(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Full pages, one key up at each page boundary.
inline std::uint64_t pagesFor(std::uint64_t n, int m) {
    if (n <= static_cast<std::uint64_t>(m)) return 1;
    std::uint64_t p = (n + 1 + m) / (m + 1);
    return p + pagesFor(p - 1, m);
}
