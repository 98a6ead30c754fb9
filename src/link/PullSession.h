#pragma once
// The calling side of the site link (FILEPULL), without its dialog and wait window: it
// dials the host's modem (or, with no telephone number, rings the host over a direct
// cable), sends the request line, merges every record line received (KEEPDATA) and
// answers "OK" to each, and hangs up. The wait window shows the texts given to onWait;
// the final message goes to the operator titled "  MODEM DATA REMOTE" and is kept in
// message(). A pull has completed only when that message is "RECEIVE:<< COMPLETED >>".
// A call that could not be made says why: "LINE BUSY !", "CALL REFUSED !" or
// "NO ANSWER !" (LinkTexts.h).
//
// A line whose checksum does not hold is not answered: the host sends it again after its
// time-out, and three bad or missing lines in a row end the pull "PULLING INCOMPLETED !".
// Once records have come, silence counts the same way (the line was cut), and a port
// that reports its line gone ends the pull at once. Records merged so far stay merged.
// A weighing the merge refuses is answered "OK" like any other (the pull goes on),
// shown in the wait window with its reason, and the final message says how many were
// refused ("WEIGHINGS REFUSED: 2").
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "link/LineReader.h"
#include "link/RecordLine.h"
#include "link/RequestLine.h"
#include "ports/CommApi.h"

namespace datalink {

class RecordMerger;

struct PullRequest {
    std::string user;        // the user code at the host, as typed
    std::string password;    // as typed
    std::int32_t first = 0;  // first and last date (day numbers)
    std::int32_t last = 0;
    std::string selection;  // nine characters, "1" for a wanted data set
    std::string telephone;  // empty (or blanks): a direct cable
};

class PullSession {
public:
    PullSession(core::Context& cx, ports::PortFactory& ports);
    ~PullSession();
    PullSession(const PullSession&) = delete;
    PullSession& operator=(const PullSession&) = delete;

    // FILEPULL: the whole call, hang-up included. True when it ended with
    // "RECEIVE:<< COMPLETED >>".
    bool FILEPULL(const PullRequest& r);

    // The wait window's text, at each change ("DIAL No.0812345678", "READING  FILE  1-25").
    std::function<void(const std::string&)> onWait;
    // A table operation failed while merging (a full disk, a damaged file): the pull has
    // ended "PULLING INCOMPLETED !".
    std::function<void(const std::exception&)> onError;

    // The message the last call ended with ("" when it showed none).
    const std::string& message() const { return message_; }
    // Records merged by the last call.
    int recordsMerged() const { return merged_; }
    // The numbers of those records that did not arrive whole (rounded, or stored as 0);
    // when there are any, the final message says how many on a line of its own.
    const ValueCounts& valueCounts() const { return counts_; }
    // The weighings the last call refused, each with its reason (RecordMerger::refusals).
    const std::vector<std::string>& refusals() const { return refusals_; }

    // GETDATA on the open port.
    std::string GETDATA(double timeout = 5, bool check = false, std::string_view terminator = "\r\n");

private:
    bool connectCable();
    bool connectModem(const std::string& number);
    void receive(const PullRequest& r, const std::string& number);
    void hangUp();
    void send(std::string_view text);
    void wait(std::string text);
    void show(std::string_view text);

    core::Context& cx_;
    ports::PortFactory& ports_;
    ports::PortHandle port_;
    CallerLineReader reader_;
    std::string message_;
    int merged_ = 0;
    ValueCounts counts_;
    std::vector<std::string> refusals_;
};

// The dialog (FCLIENT) without its widgets.
struct PullEntry {
    std::string user;             // "USER", 6 characters
    std::string password;         // "PASSWORD", 6 characters
    std::int32_t start = 0;       // "START"
    std::int32_t stop = 0;        // "STOP"
    std::string telephone;        // "TEL.No.", 15 characters
    std::array<bool, 9> boxes{};  // the nine data sets

    // As the dialog opens: both dates today, every box ticked but USER TABLE (a pull of
    // the host's users replaces this site's logins).
    static PullEntry fresh(core::Context& cx);
};

// The nine check-box captions; the seventh names the site's own table (CTABLE).
std::vector<std::string> pullBoxCaptions(std::string_view ctable);

// The selection of the ticked boxes: "1" for each ticked one, a blank for the others.
std::string selectionOf(const std::array<bool, 9>& boxes);

enum class PullStart { IncompleteEntry, NothingSelected, UsersKept, Pulled };
// Runs the call it is given inside the wait window "DATA PULLING...".
using WaitWindow = std::function<void(const std::function<void()>& call)>;
// Whether a pull of the user table is asked about first (the dialog's tick box is easily
// left as it is; a command line's selection is written out).
enum class UsersQuestion { Ask, DontAsk };
// OK in the dialog: "INCOMPLETED ENTRY !" when the user or the password is empty,
// "PULLING ERROR !" when no box is ticked (nothing is dialled); with USER TABLE ticked
// and `users` Ask, the question kReplaceUsers (LinkTexts.h; No: nothing is dialled); otherwise the
// call inside the wait window (the view's; none given: the call alone).
PullStart FCLIENT_OK(core::Context& cx, PullSession& session, const PullEntry& entry, const WaitWindow& waitWindow = {},
                     UsersQuestion users = UsersQuestion::DontAsk);

}  // namespace datalink
