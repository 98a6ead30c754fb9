/*
 * Two readers that poll the port's receive ring through READCOMM, which never waits, sleeping 1 ms
 * whenever nothing came. The host's GETCLIENT gathers bytes in buf_ across calls. It returns them
 * only when the whole buffer ends with the terminator, and drops bytes that have waited without a
 * line end for too long. The caller's GETDATA returns one line at a time and keeps the rest in
 * pending_. With the check on, it uses the record layout to find the real line end and tests the
 * checksum. moreWithin only moves waiting bytes into pending_ for the next GETDATA.
 */
#include "link/LineReader.h"

#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "ports/CommApi.h"

namespace datalink {

namespace {

// Each read asks for up to this many bytes into a chunk buffer that is reused for the whole call.
constexpr std::size_t kChunk = 1024;
// Between two looks at an empty receive ring; small, so a reply is seen at once.
constexpr int kPollMs = 1;
// Between two looks whether the host's line is gone.
constexpr double kGoneCheckSeconds = 0.05;

bool within(ports::Clock& clock, std::chrono::steady_clock::time_point start, double seconds) {
    return std::chrono::duration<double>(clock.monotonic() - start).count() < seconds;
}

}  // namespace

// The search starts terminator.size() bytes before minLength, so a terminator that ends exactly at
// minLength still counts: with minLength 40 and CR LF, the search starts at 38, and a CR LF at 38
// gives 40. Without a terminator there is never a line end.
std::size_t lineEnd(std::string_view text, std::string_view terminator, std::size_t minLength) {
    if (terminator.empty()) return 0;
    std::size_t from = minLength >= terminator.size() ? minLength - terminator.size() : 0;
    std::size_t at = text.find(terminator, from);
    return at == std::string_view::npos ? 0 : at + terminator.size();
}

HostLineReader::HostLineReader(ports::Clock& clock) : clock_(clock), emptySince_(clock.monotonic()) {}

std::string HostLineReader::GETCLIENT(ports::SerialPort* port, double timeout, std::string_view terminator) {
    const auto start = clock_.monotonic();
    auto goneCheck = start;
    std::string chunk(kChunk, '\0');
    do {
        const auto now = clock_.monotonic();
        // While the line stays up, gone is asked at most once per 50 ms; a gone line returns ""
        // and leaves buf_ as it was.
        if (gone && std::chrono::duration<double>(now - goneCheck).count() >= kGoneCheckSeconds) {
            goneCheck = now;
            if (gone()) return {};
        }
        // emptySince_ moves forward while nothing is kept: bytes that arrive at 3 s with no line
        // end are cleared once the clock passes 13 s.
        if (buf_.empty()) {
            emptySince_ = now;
        } else if (std::chrono::duration<double>(now - emptySince_).count() > kStaleSeconds) {
            buf_.clear();
            emptySince_ = now;
        }
        std::size_t n = ports::READCOMM(port, chunk);
        if (n == 0) {
            clock_.sleepMs(kPollMs);
            continue;
        }
        buf_.append(chunk.data(), n);
        // Only the tail is compared, so "A\r\nB" is not returned; it waits until later bytes end
        // the buffer with the terminator, and then both lines go out together.
        if (buf_.size() >= terminator.size() &&
            std::string_view(buf_).substr(buf_.size() - terminator.size()) == terminator) {
            std::string line;
            line.swap(buf_);
            emptySince_ = clock_.monotonic();
            return line;
        }
    } while (within(clock_, start, timeout));
    return {};
}

// Reads until the ring answers empty, then forgets the kept bytes too.
void HostLineReader::discard(ports::SerialPort* port) {
    std::string chunk(kChunk, '\0');
    while (ports::READCOMM(port, chunk) > 0) {}
    buf_.clear();
    emptySince_ = clock_.monotonic();
}

std::string CallerLineReader::GETDATA(ports::SerialPort* port, double timeout, bool check,
                                      std::string_view terminator) {
    const auto start = clock_.monotonic();
    std::string text;
    text.swap(pending_);
    std::string chunk(kChunk, '\0');
    // This is worked out again on each pass, because the record type, and with it the layout
    // length, is known only once kTypeWidth bytes have arrived; an unknown type lets any
    // terminator end the line.
    auto minLength = [&]() -> std::size_t {
        if (!check || text.size() < static_cast<std::size_t>(kTypeWidth)) return 0;
        const RecordLayout* l = findLayout(recordType(text));
        return l ? l->lineLength() : 0;
    };
    for (;;) {
        // The kept text is tested before any wait, so a line already in pending_ comes back
        // without reading the port.
        if (std::size_t end = lineEnd(text, terminator, minLength())) {
            pending_.assign(text, end);
            text.resize(end);
            break;
        }
        // On time-out the text read so far, without its terminator, is the result.
        if (!within(clock_, start, timeout)) break;
        std::size_t n = ports::READCOMM(port, chunk);
        if (n == 0)
            clock_.sleepMs(kPollMs);
        else
            text.append(chunk.data(), n);
    }
    if (check && text.compare(0, 2, "<<") != 0 && !checksumHolds(text)) return std::string(kCheckError);
    return text;
}

// When bytes are already kept, this returns true at once without reading.
bool CallerLineReader::moreWithin(ports::SerialPort* port, double timeout) {
    const auto start = clock_.monotonic();
    std::string chunk(kChunk, '\0');
    while (pending_.empty()) {
        if (std::size_t n = ports::READCOMM(port, chunk)) {
            pending_.append(chunk.data(), n);
            break;
        }
        if (!within(clock_, start, timeout)) break;
        clock_.sleepMs(kPollMs);
    }
    return !pending_.empty();
}

}  // namespace datalink
