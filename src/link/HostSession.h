#pragma once
// The host of the site link (FSERVER), without its dialog: it opens the modem port,
// switches the modem's automatic answer off, and at each timer tick (TRANCHK) answers a
// ringing line, checks the caller's user code, password and right 7, and sends the
// requested data sets one checksummed record line at a time (SERVCLIENT), each waiting
// for the caller's "OK". The host only reads its tables: it never writes to them (the
// audit record of a refused caller aside). A data set whose table cannot be opened is
// left out, and the call then ends "<< INCOMPLETED >>"; so is the user table, with its
// scrambled passwords, for a caller without the right to administer users (14).
//
// The line cannot be held or guessed at: a caller has 10 seconds from the connection to
// send its request; a call that failed is hung up by the host; and each refused caller
// is answered later than the last one from its address (2 seconds, doubling to at most
// 64; a right password starts it again), shown in the status ("REFUSED USER ADMIN FROM
// 192.0.2.7") and written to the audit.
//
// The dialog shows status() (and listens to onStatus), calls start() when it opens,
// CREATETM() once shown, TRANCHK() whenever timerDue(), and stop() when it closes. A
// command line calls FSERVER(interrupted), which does all of that until interrupted.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/Context.h"
#include "link/LineReader.h"
#include "link/RecordLine.h"
#include "link/RequestLine.h"
#include "ports/CommApi.h"

namespace store {
class Table;
}

namespace datalink {

struct RecordLayout;

class HostSession {
public:
    static constexpr int kTimerMs = 2000;       // the tick interval (CREATETM)
    static constexpr double kRequestWait = 10;  // from the connection to the request line
    static constexpr double kRefusalFirst = 2;  // the answer to a first refused caller
    static constexpr double kRefusalCap = 64;   // and the longest wait for one

    HostSession(core::Context& cx, ports::PortFactory& ports);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The start of hosting (FSERVER): closes all tables, opens and configures the modem port and sends
    // "ATS0=0"; status "WAITING FOR CLIENT...". False, after "COM:COMn OPEN ERROR !"
    // titled "  MODEM HOSTING", when the port cannot be opened or configured.
    bool start();
    // CREATETM: starts the 2-second timer.
    void CREATETM();
    // The timer runs and its interval has passed since it was (re)started.
    bool timerDue();
    // TRANCHK: one tick. The timer stops for its duration, which is a whole connection
    // when a call comes in, and restarts at its end.
    void TRANCHK();
    // The end of hosting: closes the port and all tables.
    void stop();

    // The whole of hosting for a command line: start(), then a tick every 2 seconds until
    // `interrupted` is set (checked between ticks), then stop(). False when the port
    // could not be opened.
    bool FSERVER(const std::atomic<bool>& interrupted);

    const std::string& status() const { return status_; }
    // Called with each new status text.
    std::function<void(const std::string&)> onStatus;
    // Called when a table operation failed during a connection (a damaged file, a full
    // disk); the connection has then ended "<< INCOMPLETED >>" and hosting goes on.
    std::function<void(const std::exception&)> onError;

    // Records sent in the current (or last) connection.
    int recordsSent() const { return sent_; }
    // The numbers of those records that could not go on the line whole (rounded, or sent
    // as asterisks that the caller stores as 0). When there are any, the connection's
    // last status says how many, before the host waits again.
    const ValueCounts& valueCounts() const { return counts_; }
    // Connections answered so far, and how many of them ended "<< COMPLETED >>".
    int callsAnswered() const { return calls_; }
    int callsCompleted() const { return completed_; }

    // How long the answer to the next refusal of a caller from `address` waits.
    double refusalDelay(const std::string& address) const;

    // SERVCLIENT: sends the current record of `table` as a line of `layout` and waits for
    // the acknowledgement, up to 5 attempts of 5 seconds each; true when acknowledged.
    bool SERVCLIENT(const std::string& user, const RecordLayout& layout, store::Table& table);
    // GETCLIENT on the open port.
    std::string GETCLIENT(double timeout = 5, std::string_view terminator = "\r\n");

private:
    void setStatus(std::string_view text);
    void send(std::string_view text);
    void sendStatusLine(std::string_view text);
    // A tick once the line rang: answer, wait for the connection, serve it.
    void answer();
    void serve();
    // The caller's rights at this site when its user code, password and right 7 hold.
    std::optional<std::string> callerMayPull(const Request& r);
    // A refused caller: shown, recorded, and answered after its delay.
    void refuseCaller(const Request& r);
    // The caller's address as the port knows it; the port's name when it knows none.
    std::string callerAddress();
    // Ends a call that failed: the modem's escape and "ATH", and the port's own hang-up.
    void hangUp();
    enum class DataSetSent { Sent, NotAcknowledged, NotOpened };
    // Sends one data set: every record acknowledged, or one was not, or its table could
    // not be opened.
    DataSetSent sendDataSet(const RecordLayout& layout, const Request& r);

    core::Context& cx_;
    ports::PortFactory& ports_;
    ports::PortHandle port_;
    HostLineReader reader_;
    std::string status_;
    int sent_ = 0;
    ValueCounts counts_;
    bool lost_ = false;  // the port reported the line gone during this tick
    int calls_ = 0;
    int completed_ = 0;
    std::map<std::string, int> refusals_;  // refused callers in a row, by address
    bool timerOn_ = false;
    std::chrono::steady_clock::time_point timerFrom_{};
};

}  // namespace datalink
