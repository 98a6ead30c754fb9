#pragma once
// The two line readers of the site link. Both poll the port's receive ring (a read never
// waits) and give up after their time-out.
//
// The host's reader (GETCLIENT) keeps what it has received between calls: a line may
// arrive across two reads. Bytes that sit there without a line end for more than 10
// seconds (counted from the last moment nothing was waiting) are dropped, so a burst of
// noise cannot stick to the front of the next line for ever.
//
// The caller's reader (GETDATA) returns one line at a time: what follows its terminator
// stays for the next read. With the check on, a record line is not taken as ended by a
// line end that comes before its full length (a scrambled password may hold carriage
// return and line feed bytes), and a line whose checksum does not hold is returned as
// "<< CHECK ERROR >>".
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "ports/Clock.h"
#include "ports/SerialPort.h"

namespace datalink {

inline constexpr std::string_view kCheckError = "<< CHECK ERROR >>\r\n";

class HostLineReader {
public:
    static constexpr double kStaleSeconds = 10;
    explicit HostLineReader(ports::Clock& clock);

    // GETCLIENT: at most `timeout` seconds for the kept bytes to end with `terminator`;
    // then everything kept is the result (several lines at once when they came so) and
    // nothing is kept. "" on time-out, keeping the partial line.
    std::string GETCLIENT(ports::SerialPort* port, double timeout = 5, std::string_view terminator = "\r\n");
    // Drops everything received and not yet read.
    void discard(ports::SerialPort* port);

    // Asked every 50 ms while nothing arrives; when it answers true the line is gone and
    // the read ends at once with nothing.
    std::function<bool()> gone;

private:
    ports::Clock& clock_;
    std::string buf_;
    std::chrono::steady_clock::time_point emptySince_;
};

class CallerLineReader {
public:
    explicit CallerLineReader(ports::Clock& clock) : clock_(clock) {}

    // GETDATA: the text received up to and including `terminator`, or what came before
    // the time-out (possibly ""). With `check`, a text that does not begin with "<<" must
    // hold its checksum, else the result is "<< CHECK ERROR >>" CR LF.
    std::string GETDATA(ports::SerialPort* port, double timeout = 5, bool check = false,
                        std::string_view terminator = "\r\n");
    // True as soon as bytes wait to be read (kept for the next GETDATA); false when none
    // come within `timeout` seconds.
    bool moreWithin(ports::SerialPort* port, double timeout);
    // Forgets what was kept (a new call on a new port).
    void reset() { pending_.clear(); }

private:
    ports::Clock& clock_;
    std::string pending_;  // received after the last line returned
};

// The length of `text` up to and including the first `terminator` that ends at or after
// `minLength` bytes; 0 when there is none.
std::size_t lineEnd(std::string_view text, std::string_view terminator, std::size_t minLength = 0);

}  // namespace datalink
