#include "ports/Profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ports/Paths.h"
#include "ports/WholeFile.h"

namespace ports {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct Line {
    std::string text;  // without its line ending
    std::string eol;   // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> parseLines(const std::string& all) {
    std::vector<Line> lines;
    size_t i = 0;
    while (i < all.size()) {
        size_t j = all.find('\n', i);
        Line l;
        if (j == std::string::npos) {
            l.text = all.substr(i);
            i = all.size();
        } else {
            l.text = all.substr(i, j - i);
            l.eol = "\n";
            i = j + 1;
        }
        if (!l.text.empty() && l.text.back() == '\r') {
            l.text.pop_back();
            l.eol = "\r" + l.eol;
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

std::vector<Line> loadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return parseLines(ss.str());
}

// Section name of a header line, or nullopt when the line is not a header.
std::optional<std::string_view> sectionOf(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

// Key name of a Key=Value line, or nullopt.
std::optional<std::string_view> keyOf(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trim(t.substr(0, eq));
}

// Index of the header of `section`, or -1.
long findSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto s = sectionOf(lines[i].text);
        if (s && sameName(*s, section)) return static_cast<long>(i);
    }
    return -1;
}

// Index of the key line inside the section starting after `header`, or -1; `end`
// receives the index one past the section's last line.
long findKey(const std::vector<Line>& lines, long header, std::string_view key, size_t& end) {
    long found = -1;
    size_t i = static_cast<size_t>(header) + 1;
    for (; i < lines.size(); ++i) {
        if (sectionOf(lines[i].text)) break;
        auto k = keyOf(lines[i].text);
        if (found < 0 && k && sameName(*k, key)) found = static_cast<long>(i);
    }
    end = i;
    return found;
}

std::string defaultEol(const std::vector<Line>& lines) {
    for (const auto& l : lines)
        if (!l.eol.empty()) return l.eol;
    return "\r\n";
}

std::string joined(const std::vector<Line>& lines) {
    std::string all;
    for (const auto& l : lines) all += l.text + l.eol;
    return all;
}

// Sets section/key in `lines` (a default only where the key is absent).
void apply(std::vector<Line>& lines, const Profile::Setting& s) {
    const long h = findSection(lines, s.section);
    size_t end = 0;
    const long k = h < 0 ? -1 : findKey(lines, h, s.key, end);
    if (k >= 0 && s.onlyIfAbsent) return;
    const std::string eol = defaultEol(lines);
    // A last line without its ending gets one before anything is added after it.
    if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = eol;
    if (h < 0) {
        if (!lines.empty() && !trim(lines.back().text).empty()) lines.push_back({"", eol});
        lines.push_back({"[" + s.section + "]", eol});
        lines.push_back({s.key + "=" + s.value, eol});
    } else if (k >= 0) {
        // Keep the key's spelling from the file; the line becomes Key=Value.
        std::string& t = lines[k].text;
        t = std::string(*keyOf(t)) + "=" + s.value;
    } else {
        // A new key goes after the section's last non-blank line.
        size_t at = end;
        while (at > static_cast<size_t>(h) + 1 && trim(lines[at - 1].text).empty()) --at;
        lines.insert(lines.begin() + at, Line{s.key + "=" + s.value, eol});
    }
}

constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockRetry = std::chrono::milliseconds(5);

// The settings file opened and locked for a write, made (empty, `made` set) when there is
// none yet; -1 with errno set when it cannot be had. A file that has been replaced while
// this writer waited for it is opened again.
int lockFile(const std::string& path, bool& made) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        made = false;
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            made = fd >= 0;
        }
        if (fd < 0) return -1;
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            const int e = S_ISREG(held.st_mode) ? errno : EINVAL;
            ::close(fd);
            errno = e;
            return -1;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            // A share that keeps no locks at all: the write goes on without one.
            if (e == ENOLCK || e == EOPNOTSUPP || e == ENOSYS) break;
            if ((e != EWOULDBLOCK && e != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                errno = e == EINTR ? EWOULDBLOCK : e;
                return -1;
            }
            std::this_thread::sleep_for(kLockRetry);
        }
        struct stat now;
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
            // A file nobody may write is not replaced, whoever runs this.
            if ((now.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
                ::close(fd);
                errno = EACCES;
                return -1;
            }
            return fd;
        }
        ::close(fd);  // replaced (or removed) meanwhile
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return -1;
        }
    }
}

bool readAll(int fd, std::string& out) {
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

std::optional<std::string> Profile::read(std::string_view section, std::string_view key) const {
    auto lines = loadLines(resolvePath(path_));
    long h = findSection(lines, section);
    if (h < 0) return std::nullopt;
    size_t end = 0;
    long k = findKey(lines, h, key, end);
    if (k < 0) return std::nullopt;
    std::string_view t = trim(lines[k].text);
    std::string_view v = trim(t.substr(t.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > kMaxValue) v = v.substr(0, kMaxValue);
    return std::string(v);
}

std::string Profile::readString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = read(section, key);
    return v ? *v : std::string(def);
}

bool Profile::write(const std::vector<Setting>& settings) {
    const std::string path = resolvePath(path_);
    bool made = false;
    const int fd = lockFile(path, made);
    if (fd < 0) return false;
    std::string before;
    bool ok = readAll(fd, before);
    if (ok) {
        std::vector<Line> lines = parseLines(before);
        for (const Setting& s : settings) apply(lines, s);
        const std::string after = joined(lines);
        ok = after == before || writeWhole(path, after);
    }
    const int e = errno;
    if (!ok && made) ::unlink(path.c_str());  // as it was: no file
    ::close(fd);                              // lets the next writer go on
    errno = e;
    return ok;
}

bool Profile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    return write({{std::string(section), std::string(key), std::string(value)}});
}

std::string Profile::pathFromArgument(std::string_view arg) {
    std::string p(arg);
    size_t slash = p.find_last_of("/\\");
    std::string_view name = slash == std::string::npos ? std::string_view(p) : std::string_view(p).substr(slash + 1);
    if (name.find('.') == std::string_view::npos) p += ".ini";
    return p;
}

}  // namespace ports
