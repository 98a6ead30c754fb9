#include "link/HostSession.h"

#include <algorithm>

#include "core/AuditRecord.h"
#include "core/DateRange.h"
#include "core/Rights.h"
#include "core/Scramble.h"
#include "link/LinkTexts.h"
#include "link/ModemPort.h"
#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "store/TableHelpers.h"
#include "xbase/Text.h"

namespace datalink {

namespace {

constexpr double kRingRead = 1;               // a tick's look for "RING"
constexpr double kConnectWait = 60;           // after "ATA", for "CONNECT"
constexpr double kLineRead = 50;              // each read while connecting
constexpr double kAckRead = 5;                // each wait for "OK"
constexpr int kAttempts = 5;                  // sends of one record line
constexpr std::size_t kAddressesKept = 4096;  // refused addresses remembered at most
constexpr const char* kHostAlias = "REMOTE";

double secondsSince(ports::Clock& clock, std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(clock.monotonic() - t).count();
}

}  // namespace

HostSession::HostSession(core::Context& cx, ports::PortFactory& ports) : cx_(cx), ports_(ports), reader_(cx.clock) {
    // A caller that hangs up or a connection that breaks ends the call at once instead of
    // after the time-outs.
    reader_.gone = [this] {
        if (!lost_ && lineGone(port_.get())) lost_ = true;
        return lost_;
    };
}

HostSession::~HostSession() { ports::CLOSECOMM(port_); }

void HostSession::setStatus(std::string_view text) {
    status_ = text;
    if (onStatus) onStatus(status_);
}

void HostSession::send(std::string_view text) { ports::WRITECOMM(port_.get(), text); }

void HostSession::sendStatusLine(std::string_view text) { send(std::string(text) + "\r\n"); }

std::string HostSession::GETCLIENT(double timeout, std::string_view terminator) {
    return reader_.GETCLIENT(port_.get(), timeout, terminator);
}

bool HostSession::start() {
    TS_PROCEDURE(cx_.procedures(), "FSERVER");
    cx_.areas().closeAll();
    const std::string name = modemPortName(cx_);
    port_ = openModemPort(ports_, name);
    if (!port_) {
        cx_.ui.message(kHostingTitle, openErrorText(name), ports::MsgKind::Info);
        return false;
    }
    send("ATS0=0\r");
    setStatus(kWaitingFirst);
    return true;
}

void HostSession::CREATETM() {
    timerOn_ = true;
    timerFrom_ = cx_.clock.monotonic();
}

bool HostSession::timerDue() { return timerOn_ && secondsSince(cx_.clock, timerFrom_) * 1000 >= kTimerMs; }

void HostSession::stop() {
    timerOn_ = false;
    ports::CLOSECOMM(port_);
    cx_.areas().closeAll();
}

bool HostSession::FSERVER(const std::atomic<bool>& interrupted) {
    if (!start()) return false;
    CREATETM();
    while (!interrupted.load()) {
        if (timerDue())
            TRANCHK();
        else
            cx_.clock.sleepMs(20);
    }
    stop();
    return true;
}

void HostSession::TRANCHK() {
    TS_PROCEDURE(cx_.procedures(), "TRANCHK");
    timerOn_ = false;
    sent_ = 0;
    counts_ = {};
    // What the last call left in the error flags is over (a listening port takes its
    // next caller once this has been read).
    lineGone(port_.get());
    lost_ = false;
    if (containsAny(GETCLIENT(kRingRead), {"RING"})) answer();
    setStatus(kWaitingAgain);
    cx_.areas().closeAll();
    CREATETM();
}

void HostSession::answer() {
    setStatus(kCommunication);
    send("ATA\r");
    const auto from = cx_.clock.monotonic();
    std::string last;
    for (double left = kConnectWait; left > 0; left = kConnectWait - secondsSince(cx_.clock, from)) {
        last = GETCLIENT(std::min(kLineRead, left));
        if (containsAny(last, {"CONNECT", "DELAY", "BUSY", "NO CARR"})) break;
        if (lost_) break;
    }
    if (containsAny(last, {"CONNECT"})) serve();
}

void HostSession::serve() {
    ++calls_;
    setStatus(kConnection);
    const std::string line = GETCLIENT(kRequestWait);
    bool failed = false;
    Request r;
    std::optional<std::string> rights;
    if (!requestLongEnough(line)) {
        sendStatusLine(kReadError);
        failed = true;
    } else {
        r = parseRequestLine(line);
        rights = callerMayPull(r);
        if (!rights) {
            refuseCaller(r);
            sendStatusLine(kIncorrectPassword);
            failed = true;
        } else {
            refusals_.erase(callerAddress());
        }
    }
    cx_.areas().closeAll();
    bool incomplete = false;  // every record sent was acknowledged, but a data set is missing
    try {
        for (int type = kFirstType; type <= kLastType && !failed; ++type) {
            if (!r.wants(type)) continue;
            // Scrambled passwords leave the site only for one who may administer them here.
            if (type == kUserTable && !core::hasRight(*rights, core::kRightUsers)) {
                setStatus(kUsersNotSent);
                incomplete = true;
                continue;
            }
            const DataSetSent result = sendDataSet(layoutOf(type), r);
            if (result == DataSetSent::NotAcknowledged) failed = true;
            // A data set that could not be read is skipped, and the pull cannot be called
            // complete: the caller would take what it has for all there is.
            if (result == DataSetSent::NotOpened) incomplete = true;
        }
    } catch (const std::exception& e) {
        // A damaged or unreadable table: the caller is told the pull did not complete.
        failed = true;
        cx_.areas().closeAll();
        if (onError) onError(e);
    }
    // Nobody is left to read a closing line on a line that is gone; the next caller on
    // it must not find one.
    if (!lost_) sendStatusLine(failed || incomplete ? kIncompleted : kCompleted);
    // A caller that was refused or stopped answering is not left holding the line.
    if (failed && !lost_) hangUp();
    if (!failed && !incomplete) ++completed_;
    if (counts_.total() > 0) setStatus(valuesNotInFull(counts_, "SENT"));
}

std::optional<std::string> HostSession::callerMayPull(const Request& r) {
    store::HelperContext hc = cx_.helpers();
    const RecordLayout& users = layoutOf(kUserTable);
    std::optional<std::string> rights;
    try {
        if (!store::OPEN(hc, cx_.text(users.table->folder), *users.table, false, std::string(users.title), kHostAlias,
                         users.indexFile))
            return std::nullopt;
        store::Table& t = cx_.areas().current();
        // A user marked deleted no longer exists for a caller.
        if (t.seekKey(r.user) && !t.deleted()) {
            const int pass = t.fieldIndex("PASS_W");
            const int trustee = t.fieldIndex("TRUSTEE");
            if (pass >= 0 && trustee >= 0 && core::ENCRYPT(r.password) == t.raw(pass) &&
                core::hasRight(t.raw(trustee), core::kRightModemHosting))
                rights = std::string(t.raw(trustee));
        }
    } catch (const std::exception& e) {
        // A user table that cannot be read is one that is not available.
        rights.reset();
        if (onError) onError(e);
    }
    cx_.areas().closeAll();
    return rights;
}

double HostSession::refusalDelay(const std::string& address) const {
    const auto it = refusals_.find(address);
    double wait = kRefusalFirst;
    for (int n = it == refusals_.end() ? 0 : it->second; n > 0 && wait < kRefusalCap; --n) wait *= 2;
    return std::min(wait, kRefusalCap);
}

void HostSession::refuseCaller(const Request& r) {
    const std::string address = callerAddress();
    const std::string user = xbase::shownControls(xbase::trimBlanks(r.user));
    setStatus(std::string(kRefusedUser) + user + std::string(kRefusedFrom) + address);
    try {
        core::recordAuditEvent(cx_, "", user, address, kRefusedCallerRecord);
    } catch (const std::exception& e) {
        // An audit table that cannot be written: the refusal stands, hosting goes on.
        if (onError) onError(e);
    }
    cx_.areas().closeAll();
    const double wait = refusalDelay(address);
    if (refusals_.size() >= kAddressesKept && !refusals_.count(address)) refusals_.clear();
    ++refusals_[address];
    ports::DELAY(cx_.clock, wait);
}

std::string HostSession::callerAddress() {
    std::string address = port_ ? port_->callerAddress() : std::string();
    return address.empty() ? modemPortName(cx_) : xbase::shownControls(address);
}

void HostSession::hangUp() {
    ports::DELAY(cx_.clock, 1);
    send("+++");
    ports::DELAY(cx_.clock, 1);
    send("ATH\r");
    if (port_) port_->hangUp();
}

HostSession::DataSetSent HostSession::sendDataSet(const RecordLayout& layout, const Request& r) {
    store::HelperContext hc = cx_.helpers();
    // The opening has told the operator why the table cannot be opened.
    if (!store::OPEN(hc, cx_.text(layout.table->folder), *layout.table, false, std::string(layout.title), kHostAlias,
                     layout.indexFile))
        return DataSetSent::NotOpened;
    store::Table& t = cx_.areas().current();
    const std::string user = xbase::trimTrailing(r.user);
    const auto send = [&] { return t.deleted() || SERVCLIENT(user, layout, t); };
    bool ok = true;
    if (layout.type == kWeighingData || layout.type == kAuditTrail) {
        // Weighings and audit records of the pull's days, by their day-first index.
        core::DayRangeWalk walk(t, t.fieldIndex(layout.type == kWeighingData ? "DAYIN" : "DATE"), {r.first, r.last});
        while (ok && walk.next()) ok = send();
    } else {
        for (t.goTop(); ok && !t.eof(); t.skip(1)) ok = send();
    }
    cx_.areas().closeAll();
    return ok ? DataSetSent::Sent : DataSetSent::NotAcknowledged;
}

bool HostSession::SERVCLIENT(const std::string& user, const RecordLayout& layout, store::Table& table) {
    TS_PROCEDURE(cx_.procedures(), "SERVCLIENT");
    const std::string line = buildRecordLine(layout, table, &counts_);
    ++sent_;
    setStatus("TRANSFER " + std::string(xbase::trimBlanks(user)) + ":" + typeText(layout.type) + "-" +
              std::to_string(sent_));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // What waits unread is old (an acknowledgement that came after its time-out):
        // it must not be taken for this line's.
        reader_.discard(port_.get());
        send(line);
        if (GETCLIENT(kAckRead).find("OK") != std::string::npos) return true;
        if (lost_) return false;
    }
    return false;
}

}  // namespace datalink
