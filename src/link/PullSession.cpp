/*
 * Runs the caller's side of a pull. FCLIENT_OK checks the dialog entry and calls FILEPULL.
 * FILEPULL opens the modem port and connects over a cable when there is no telephone number, else
 * by dialling. It then sends the request line and reads record lines, merging each through
 * RecordMerger and answering "OK". A damaged or missing line is not acknowledged, and three such
 * failures in a row end the pull. Every path after the port opened hangs up and closes the tables.
 * The outcome appears as one message, with the values not received whole and the refused weighings
 * under it.
 */
#include "link/PullSession.h"

#include <algorithm>

#include "link/LinkTexts.h"
#include "link/ModemPort.h"
#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "link/RecordMerger.h"
#include "weighing/IncomingWeighing.h"
#include "xbase/Text.h"

namespace datalink {

namespace {

constexpr double kAtaWait = 5;        // cable: the host's "ATA" after our "RING"
constexpr double kConnectWait = 60;   // modem: "CONNECT" after dialling
constexpr double kLineRead = 50;      // each modem read while dialling
constexpr double kBeforeRequest = 5;  // once connected
constexpr double kRecordRead = 10;    // each record line
constexpr int kMaxRetries = 3;
// A line received again right after we answered it: if the host's next line follows
// within this time our late "OK" has reached it, and answering the copy would put an
// "OK" ahead of the next line.
constexpr double kCopyQuiet = 1;

double secondsSince(ports::Clock& clock, std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(clock.monotonic() - t).count();
}

}  // namespace

PullSession::PullSession(core::Context& cx, ports::PortFactory& ports) : cx_(cx), ports_(ports), reader_(cx.clock) {}

PullSession::~PullSession() { ports::CLOSECOMM(port_); }

void PullSession::send(std::string_view text) { ports::WRITECOMM(port_.get(), text); }

void PullSession::wait(std::string text) {
    if (onWait) onWait(text);
}

// message_ keeps only the outcome, which FILEPULL compares with kPullCompleted; the counts are
// added to the text shown, not to message_.
void PullSession::show(std::string_view text) {
    message_ = text;
    std::string shown = message_;
    if (counts_.total() > 0) shown += "\n" + valuesNotInFull(counts_, "RECEIVED");
    if (!refusals_.empty()) shown += "\n" + weighing::weighingsRefused(static_cast<int>(refusals_.size()));
    cx_.ui.message(kRemoteTitle, shown, ports::MsgKind::Info);
}

std::string PullSession::GETDATA(double timeout, bool check, std::string_view terminator) {
    return reader_.GETDATA(port_.get(), timeout, check, terminator);
}

// True only when the host's last line was "<< COMPLETED >>", fewer than three failures came in a
// row, and the merger finished.
bool PullSession::FILEPULL(const PullRequest& r) {
    TS_PROCEDURE(cx_.procedures(), "FILEPULL");
    message_.clear();
    merged_ = 0;
    counts_ = {};
    refusals_.clear();
    cx_.areas().closeAll();
    const std::string name = modemPortName(cx_);
    port_ = openModemPort(ports_, name);
    if (!port_) {
        show(openErrorText(name));
        return false;
    }
    reader_.reset();
    const std::string number(xbase::trimBlanks(r.telephone));
    // The request is sent only on a connection; hangUp runs either way.
    if (number.empty() ? connectCable() : connectModem(number)) receive(r, number);
    hangUp();
    return message_ == kPullCompleted;
}

bool PullSession::connectCable() {
    // The host reads our "RING" as its modem's, answers "ATA" and takes our "CONNECT"
    // for the modem's.
    send("RING\r\n");
    // The reply is read up to a carriage return alone, as a modem command such as "ATA" ends.
    if (GETDATA(kAtaWait, false, "\r").find("ATA") == std::string::npos) {
        // A host that closed the line at once is with another caller.
        show(lineGone(port_.get()) ? kLineBusy : kNoAnswer);
        return false;
    }
    send("CONNECT\r\n");
    return true;
}

bool PullSession::connectModem(const std::string& number) {
    send("ATZ\r");
    ports::DELAY(cx_.clock, 1);
    send("ATH\r");
    ports::DELAY(cx_.clock, 1);
    wait("DIAL No." + number);
    send("ATDT" + number + "\r");
    const auto from = cx_.clock.monotonic();
    std::string last;
    // left is measured from the dial each time, so the whole wait stays 60 s: after one 50 s read
    // that timed out, the next read gets 10 s.
    for (double left = kConnectWait; left > 0; left = kConnectWait - secondsSince(cx_.clock, from)) {
        last = xbase::upperAscii(GETDATA(std::min(kLineRead, left)));
        if (containsAny(last, {"CONNECT", "DELAY", "BUSY", "NO CARR"})) break;
    }
    if (last.find("CONNECT") == std::string::npos) {
        // BUSY wins over DELAY; a time-out or any other reply counts as no answer.
        show(containsAny(last, {"BUSY"}) ? kLineBusy : containsAny(last, {"DELAY"}) ? kCallRefused : kNoAnswer);
        return false;
    }
    wait("CONNECTING : " + number);
    ports::DELAY(cx_.clock, 3);
    return true;
}

void PullSession::receive(const PullRequest& r, const std::string& number) {
    ports::DELAY(cx_.clock, kBeforeRequest);
    Request req{r.user, r.password, r.first, r.last, r.selection};
    send(buildRequestLine(req));

    RecordMerger merger(cx_);
    std::string lastRecord, outcome;
    int retries = 0;
    // retries counts failures in a row; each record line accepted, refused or repeated sets it
    // back to 0.
    while (retries < kMaxRetries) {
        const std::string text = GETDATA(kRecordRead, true);
        const int type = recordType(text);
        if (type > 0) {
            if (text == lastRecord) {
                // The host sent the line again: our "OK" was lost or late.
                if (!reader_.moreWithin(port_.get(), kCopyQuiet)) send(kAck);
                retries = 0;
                continue;
            }
            RecordMerger::Result kept;
            try {
                kept = merger.KEEPDATA(text);
            } catch (const std::exception& e) {
                if (onError) onError(e);
                kept = RecordMerger::Result::NoTable;
            }
            if (kept == RecordMerger::Result::NoTable) {
                // A table that cannot be opened or written ends the pull as incompleted, without
                // an "OK".
                retries = kMaxRetries;
                break;
            }
            if (kept == RecordMerger::Result::Refused) {
                // Refused here, not by the host: it goes on with the next line.
                wait("REFUSED " + merger.refusals().back());
                send(kAck);
                lastRecord = text;
                retries = 0;
                continue;
            }
            if (kept == RecordMerger::Result::Kept) {
                ++merged_;
                wait("READING " + number + " FILE " + typeText(type) + "-" + std::to_string(merged_));
                send(kAck);
                lastRecord = text;
                retries = 0;
                continue;
            }
            // A line of a type or length this site does not know: asked for again, like
            // a damaged one.
            ++retries;
            continue;
        }
        ++retries;
        // An empty read counts as a failure only once a line was merged or refused; before that it
        // ends the pull, and the outcome is just "RECEIVE:".
        if (text == kCheckError || (text.empty() && (merged_ > 0 || !merger.refusals().empty()))) {
            if (lineGone(port_.get())) retries = kMaxRetries;
            continue;
        }
        wait("DISCONNECT : " + number);
        std::string_view body(text);
        // Removes the CR LF: "<< COMPLETED >>\r\n" becomes "RECEIVE:<< COMPLETED >>", which is
        // kPullCompleted.
        body.remove_suffix(std::min<std::size_t>(2, body.size()));
        outcome = std::string(kReceive) + std::string(xbase::trimBlanks(body));
        break;
    }
    if (retries >= kMaxRetries) outcome = kPullingIncompleted;
    // What was merged is on disk before the operator is told how the pull ended.
    try {
        merger.finish();
    } catch (const std::exception& e) {
        if (onError) onError(e);
        outcome = kPullingIncompleted;
    }
    counts_ = merger.valueCounts();
    refusals_ = merger.refusals();
    show(outcome);
}

// The modem escape "+++" needs the quiet pauses on both sides; the same texts go out over a cable
// too.
void PullSession::hangUp() {
    ports::DELAY(cx_.clock, 2);
    send("+++");
    ports::DELAY(cx_.clock, 1);
    send("ATH\r");
    ports::DELAY(cx_.clock, 1);
    send("ATZ\r");
    ports::CLOSECOMM(port_);
    cx_.areas().closeAll();
}

// Both dates are today's day number, and every box but the user table is ticked, so replacing this
// site's users always takes a deliberate tick.
PullEntry PullEntry::fresh(core::Context& cx) {
    PullEntry e;
    e.start = e.stop = cx.clock.now().jdn;
    e.boxes.fill(true);
    e.boxes[kUserTable - kFirstType] = false;
    return e;
}

// The captions are in box order; the seventh is named after ctable.
std::vector<std::string> pullBoxCaptions(std::string_view ctable) {
    return {"  WEIGHING DATA",
            "  AUDIT TRAIL",
            "  COMPANY TABLE",
            "  PRODUCT TABLE",
            "  TYPE TABLE",
            "  TRUCK TABLE",
            "  " + xbase::upperAscii(ctable) + " TABLE",
            "  USER TABLE",
            "  REPORT TABLE"};
}

// One character per box, in order: '1' when ticked, a blank otherwise; the first box ticked alone
// gives "1" and eight blanks.
std::string selectionOf(const std::array<bool, 9>& boxes) {
    std::string s;
    for (bool b : boxes) s += b ? '1' : ' ';
    return s;
}

// The checks run in order: a blank user or password, then no box ticked, then the users question.
// Pulled means the pull ran, whatever FILEPULL answered.
PullStart FCLIENT_OK(core::Context& cx, PullSession& session, const PullEntry& entry, const WaitWindow& waitWindow,
                     UsersQuestion users) {
    if (xbase::trimBlanks(entry.user).empty() || xbase::trimBlanks(entry.password).empty()) {
        cx.ui.message(kRemoteTitle, kIncompletedEntry, ports::MsgKind::Info);
        return PullStart::IncompleteEntry;
    }
    const std::string selection = selectionOf(entry.boxes);
    if (selection.find('1') == std::string::npos) {
        cx.ui.message(kRemoteTitle, kPullingError, ports::MsgKind::Info);
        return PullStart::NothingSelected;
    }
    if (users == UsersQuestion::Ask && entry.boxes[kUserTable - kFirstType] &&
        !cx.ui.yesNo(kRemoteTitle, kReplaceUsers))
        return PullStart::UsersKept;
    const PullRequest request{entry.user, entry.password, entry.start, entry.stop, selection, entry.telephone};
    if (waitWindow)
        waitWindow([&] { session.FILEPULL(request); });
    else
        session.FILEPULL(request);
    return PullStart::Pulled;
}

}  // namespace datalink
