#include "ports/WholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <vector>

namespace ports {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// Names longer than this are shortened in the side name, which must stay a legal name.
constexpr std::size_t kMaxStem = 200;
constexpr int kNameTries = 16;
constexpr std::size_t kRandomLength = 12;

std::function<int(WholeFile::Step)>& faultHook() {
    static std::function<int(WholeFile::Step)> hook;
    return hook;
}

int faultAt(WholeFile::Step step) { return faultHook() ? faultHook()(step) : 0; }

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// kRandomLength characters of [0-9A-Za-z] from the system's random source.
std::string randomPart() {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[kRandomLength];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bytes) {
        std::random_device rd;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd());
    }
    std::string s;
    for (unsigned char b : bytes) s += kDigits[b % (sizeof kDigits - 1)];
    return s;
}

// The folder part of a side name (with its slash, empty for the current folder) and the
// name's stem.
std::pair<std::string, std::string> sideStem(const std::string& target) {
    const auto slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string stem = slash == std::string::npos ? target : target.substr(slash + 1);
    if (stem.size() > kMaxStem) stem.resize(kMaxStem);
    return {dir, stem};
}

std::string sideName(const std::string& target, const char* suffix) {
    const auto [dir, stem] = sideStem(target);
    return dir + stem + "." + randomPart() + suffix;
}

// A writer holds a lock on the first byte of its side file while it writes (an open file
// description's lock, which no table lock of the store overlaps), so a side file nobody
// holds is one a killed writer left.
struct flock firstByte(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return fl;
}

// A side file this young may be one whose writer has made it and not yet locked it.
constexpr time_t kLeftAfterSeconds = 10;

// Removes the side files of `target` that killed writers left: regular files under the
// side name's pattern that nobody holds. Anything else standing there is left alone.
void removeLeftSideFiles(const std::string& target) {
    const auto [dir, stem] = sideStem(target);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    const time_t now = ::time(nullptr);
    while (dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        constexpr std::string_view kSuffix = ".part";
        if (name.size() != stem.size() + 1 + kRandomLength + kSuffix.size() || name.substr(0, stem.size()) != stem ||
            name[stem.size()] != '.' || name.substr(name.size() - kSuffix.size()) != kSuffix)
            continue;
        const std::string path = dir + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        struct flock fl = firstByte(F_WRLCK);
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kLeftAfterSeconds &&
            ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

bool writeRaw(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool writeAll(int fd, const char* p, std::size_t n) {
    if (const int e = faultAt(WholeFile::Step::Write)) {
        // Half the bytes reach the file, as when a disk fills in the middle of a write.
        writeRaw(fd, p, n / 2);
        errno = e;
        return false;
    }
    return writeRaw(fd, p, n);
}

}  // namespace

class WholeFile::StreamBuf final : public std::streambuf {
public:
    explicit StreamBuf(WholeFile& file) : file_(file) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return file_.write(std::string_view(&c, 1)) ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return file_.write(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
    }

private:
    WholeFile& file_;
};

int createSideFile(const std::string& target, const char* suffix, int access, std::string& side) {
    // A name that happens to be taken is tried again under another random name; anything
    // standing there, a symlink or a FIFO included, is left alone.
    int fd = -1;
    for (int i = 0; i < kNameTries && fd < 0; ++i) {
        side = sideName(target, suffix);
        fd = ::open(side.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) side.clear();
    return fd;
}

void WholeFile::setFaultHook(std::function<int(Step)> hook) { faultHook() = std::move(hook); }

WholeFile::WholeFile(std::string target) : target_(std::move(target)) {
    if (target_.empty()) {
        fail(ENOENT);
        return;
    }
    if (const int e = faultAt(Step::Create)) {
        fail(e);
        return;
    }
    removeLeftSideFiles(target_);
    fd_ = createSideFile(target_, ".part", O_WRONLY, side_);
    if (fd_ < 0) {
        const int e = errno;
        side_.clear();
        fail(e);
        return;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        fail(errno);
        return;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    struct flock held = firstByte(F_WRLCK);
    ::fcntl(fd_, F_OFD_SETLK, &held);  // where the folder's system has no such locks, only age tells
    // Made with 0666 less the umask, the mode a new file keeps; nobody else reads it
    // while it is written.
    mode_ = st.st_mode & 07777;
    if (::fchmod(fd_, S_IRUSR | S_IWUSR) != 0) fail(errno);
}

WholeFile::~WholeFile() {
    if (!committed_) removeSide();
}

bool WholeFile::fail(int err) {
    if (error_ == 0) error_ = err ? err : EIO;
    removeSide();
    errno = error_;
    return false;
}

void WholeFile::removeSide() {
    const int saved = errno;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!side_.empty()) {
        ::unlink(side_.c_str());
        side_.clear();
    }
    errno = saved;
}

bool WholeFile::flushBuffer() {
    if (buffer_.empty()) return true;
    if (!writeAll(fd_, buffer_.data(), buffer_.size())) return fail(errno);
    buffer_.clear();
    return true;
}

bool WholeFile::write(std::string_view bytes) {
    if (committed_) {
        errno = EBADF;
        return false;
    }
    if (failed()) return fail(error_);
    size_ += bytes.size();
    if (buffer_.size() + bytes.size() < kBufferSize) {
        buffer_.append(bytes);
        return true;
    }
    if (!flushBuffer()) return false;
    if (bytes.size() >= kBufferSize) return writeAll(fd_, bytes.data(), bytes.size()) || fail(errno);
    buffer_.append(bytes);
    return true;
}

std::ostream& WholeFile::stream() {
    if (!stream_) {
        buf_ = std::make_unique<StreamBuf>(*this);
        stream_ = std::make_unique<std::ostream>(buf_.get());
    }
    return *stream_;
}

bool WholeFile::commit() {
    if (committed_) return true;
    if (failed()) return fail(error_);
    if (!flushBuffer()) return false;
    // The file it replaces keeps its mode, and its owner where the system lets us.
    mode_t mode = mode_;
    struct stat old;
    if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Only root gives a file away; a member of the file's group keeps at least that.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The new file stays ours and of our group.
        }
        mode = old.st_mode & 07777;
    }
    if (::fchmod(fd_, mode) != 0) return fail(errno);
    if (const int e = faultAt(Step::Sync)) return fail(e);
    if (::fsync(fd_) != 0) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno);
    // The side name must still hold the file made here: whatever another process put in
    // its place is not renamed over the target.
    struct stat now;
    if (::lstat(side_.c_str(), &now) != 0) return fail(errno);
    if (!S_ISREG(now.st_mode) || now.st_dev != dev_ || now.st_ino != ino_) {
        side_.clear();  // not ours to remove
        return fail(EEXIST);
    }
    if (const int e = faultAt(Step::Rename)) return fail(e);
    if (::rename(side_.c_str(), target_.c_str()) != 0) return fail(errno);
    side_.clear();
    committed_ = true;
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void WholeFile::abandon() {
    if (committed_) return;
    removeSide();
    buffer_.clear();
    if (error_ == 0) error_ = ECANCELED;
}

bool writeWhole(const std::string& path, std::string_view bytes) {
    WholeFile out(path);
    return out.write(bytes) && out.commit();
}

bool copyWhole(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    WholeFile out(to);
    std::vector<char> buf(1 << 20);
    bool ok = !out.failed();
    while (ok) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            out.abandon();
            errno = e;
            ok = false;
        }
        if (n <= 0) break;
        ok = out.write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    }
    const int saved = errno;
    ::close(in);
    errno = saved;
    return ok && out.commit();
}

}  // namespace ports
