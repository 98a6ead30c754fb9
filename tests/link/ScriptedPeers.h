#pragma once
// The other end of a memory line, played by a script on the same hand-set clock: a
// caller for the host's tests, a host for the caller's. Each answers what the session
// writes (onWrite) and acts when time has passed (onRead, before each read).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "LinkData.h"
#include "TestContext.h"
#include "link/RecordLine.h"
#include "ports/Clock.h"
#include "ports/MemoryPort.h"

namespace linktest {

// A caller: after the host's "ATA" it reports the connection, sends the request line 5
// seconds later, and answers "OK" to each record line it is sent (unless told not to).
struct ScriptedCaller {
    ScriptedCaller(ports::MemoryLine& line, ports::ManualClock& clock) : line(line), clock(clock) {
        line.onWrite = [this](std::string_view bytes, ports::MemoryLine& l) {
            if (bytes == "ATA\r") {
                l.send(afterAta);
                requestAt = this->clock.mono + std::chrono::seconds(5);
                pending = true;
            } else if (datalink::recordType(bytes) > 0) {
                records.emplace_back(bytes);
                if (acknowledge) l.send("OK\r\n");
            }
        };
        line.onRead = [this](ports::MemoryLine& l) {
            if (pending && this->clock.mono >= requestAt) {
                l.send(request);
                pending = false;
            }
        };
    }
    // Rings the host.
    void ring() { line.send("RING\r\n"); }

    ports::MemoryLine& line;
    ports::ManualClock& clock;
    std::string afterAta = "CONNECT\r\n";
    std::string request;
    bool acknowledge = true;
    std::vector<std::string> records;  // record lines received, copies included

private:
    bool pending = false;
    std::chrono::steady_clock::time_point requestAt{};
};

// A host: it answers a ring ("ATA") or a dial ("CONNECT 9600"), and once the request has
// come sends `lines` one at a time, each again after 5 seconds without "OK" (up to 5
// times), then its closing line. `damage` may change what a send carries.
struct ScriptedHost {
    ScriptedHost(ports::MemoryLine& line, ports::ManualClock& clock) : line(line), clock(clock) {
        line.onWrite = [this](std::string_view bytes, ports::MemoryLine& l) {
            if (bytes == "RING\r\n") {
                l.send(afterRing);
            } else if (bytes.substr(0, 4) == "ATDT") {
                l.send(afterDial);
            } else if (bytes == "OK\r\n") {
                ++oks;
                if (lostOks > 0) {
                    --lostOks;  // lost on the way
                } else if (sending) {
                    ++next;
                    attempt = 0;
                    sendCurrent();
                }
            } else if (bytes.size() == 43 && bytes.substr(41) == "\r\n" && request.empty()) {
                request = bytes;
                if (!refusal.empty()) {
                    l.send(refusal);
                } else {
                    sending = true;
                    sendCurrent();
                }
            }
        };
        line.onRead = [this](ports::MemoryLine&) {
            if (sending && this->clock.mono - lastSend >= std::chrono::seconds(5)) sendCurrent();
        };
    }

    void sendCurrent() {
        if (next >= lines.size() || attempt == 5) {
            line.send(attempt == 5 ? "<< INCOMPLETED >>\r\n" : closing);
            sending = false;
            return;
        }
        if (silentAfter >= 0 && static_cast<int>(next) >= silentAfter) return;  // the line is cut
        std::string bytes = damage ? damage(next, attempt, lines[next]) : lines[next];
        ++attempt;
        ++sends;
        lastSend = clock.mono;
        line.send(bytes);
    }

    ports::MemoryLine& line;
    ports::ManualClock& clock;
    std::string afterRing = "ATA\r";
    std::string afterDial = "\r\nCONNECT 9600\r\n";
    std::vector<std::string> lines;
    std::string closing = "<< COMPLETED >>\r\n";
    std::string refusal;   // sent instead of the records when set
    int silentAfter = -1;  // from this line on nothing more is sent
    int lostOks = 0;       // this many "OK" are lost on the way
    std::function<std::string(std::size_t index, int attempt, const std::string& line)> damage;
    std::string request;
    int oks = 0;  // "OK" written by the caller, lost ones included
    int sends = 0;

private:
    std::size_t next = 0;
    int attempt = 0;
    bool sending = false;
    std::chrono::steady_clock::time_point lastSend{};
};

// A site whose modem port (COM2) is a memory line with a scripted peer at its other end,
// and a session of the site on that port; `texts` is for what the session shows.
template <class Peer, class Session>
struct ScriptedLink : ::testing::Test {
    testsupport::SiteContext site{true};
    ports::MemoryLine& line = site.serial.line("COM2");
    Peer peer{line, site.clock};
    Session session{site.cx, site.serial};
    std::vector<std::string> texts;
    const std::int32_t march1 = day(2022, 3, 1);
};

}  // namespace linktest
