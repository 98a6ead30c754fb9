// weigh-driver: a workstation that weighs trucks without a screen, for the multi-process
// tests of the weighing process. It opens the weighing session of the site named by
// TRUCK.INI and weighs N trucks in and out, each with scripted weights, answering every
// question with No; then prints one line "done IN OUT REFUSED" and exits 0.
//
//   weigh-driver TRUCK.INI TAG N
//
// For the crash tests and the random-kill run:
//
//   weigh-driver TRUCK.INI TAG --save in|out|one [--fault kill@N|full@N|count]
//       one save of truck TAG: its weigh-in, its weigh-out (it is in process), or a
//       one-step weighing; the file layer's fault hook is armed just before the save.
//       Prints "saved", "refused", or "failed MESSAGE" (the save raised an error); with
//       count, then "writes N" (the writes of the save).
//   weigh-driver TRUCK.INI TAG --loop
//       weighs trucks TAG-1, TAG-2, ... until killed: every third one in one step, the
//       others in and then out; prints "saved in|out|one TRUCK" after each save. A save
//       that raises an error (a full disk) ends it: "failed in|out|one TRUCK MESSAGE",
//       exit code 3.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <memory>
#include "core/ContextBuilder.h"
#include "core/Rights.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "store/FaultHook.h"
#include "weighing/WeighingSession.h"

namespace {

struct FixedReader : weighing::WeightReader {
    std::int64_t next = 0;
    weighing::ReadResult READW(int) override { return {next, 1}; }
};

using weighing::Step;

// Starts an entry for `truck` at `step` (WeighOut: "2 STEP WEIGHING") and takes its
// weights; false when the truck check chose another step than `expect`.
bool enter(weighing::WeighingSession& s, FixedReader& reader, Step step, Step expect, const std::string& truck,
           std::int64_t w1, std::int64_t w2) {
    s.PROADD(step);
    s.setFieldText(weighing::Field::Truck, truck);
    s.fieldExit(weighing::Field::Truck);
    if (s.step() != expect) return false;
    if (expect != Step::WeighIn)
        for (weighing::Field f :
             {weighing::Field::Type, weighing::Field::Company, weighing::Field::Product, weighing::Field::Subcon})
            s.setField(f, xbase::Value::text("X"));
    if (expect != Step::WeighOut) {
        reader.next = w1;
        s.READW(1);
    }
    if (expect != Step::WeighIn) {
        reader.next = w2;
        s.READW(2);
    }
    return true;
}

// A save that cannot take a number keeps the entry: tried again.
bool save(weighing::WeighingSession& s) {
    bool saved = s.PROGETU();
    while (!saved && s.step() != Step::Browsing) saved = s.PROGETU();
    return saved;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int saveOnce(weighing::WeighingSession& s, FixedReader& reader, const std::string& truck, const std::string& kind,
             const std::string& fault) {
    Step step = kind == "one" ? Step::OneStep : Step::WeighOut;
    Step expect = kind == "in" ? Step::WeighIn : kind == "out" ? Step::WeighOut : Step::OneStep;
    if (!enter(s, reader, step, expect, truck, 30000, 10000)) {
        std::fprintf(stderr, "weigh-driver: %s is not ready for a %s save\n", truck.c_str(), kind.c_str());
        return 1;
    }
    if (fault == "count") {
        store::fault::arm(store::fault::Kind::Count);
    } else if (!fault.empty()) {
        auto at = fault.find('@');
        long n = at == std::string::npos ? 0 : std::atol(fault.c_str() + at + 1);
        if (n <= 0) return 2;
        store::fault::arm(fault.rfind("kill", 0) == 0 ? store::fault::Kind::Kill : store::fault::Kind::DiskFull, n);
    }
    try {
        bool saved = save(s);
        long writes = store::fault::writesSeen();
        store::fault::disarm();
        say(saved ? "saved" : "refused");
        if (fault == "count") say("writes " + std::to_string(writes));
    } catch (const std::exception& e) {
        store::fault::disarm();
        say(std::string("failed ") + e.what());
    }
    return 0;
}

int loop(weighing::WeighingSession& s, FixedReader& reader, const std::string& tag) {
    struct Save {
        const char* kind;
        Step step, expect;
    };
    for (int i = 1;; ++i) {
        const std::string truck = tag + "-" + std::to_string(i);
        std::vector<Save> saves;
        if (i % 3 == 0)
            saves = {{"one", Step::OneStep, Step::OneStep}};
        else
            saves = {{"in", Step::WeighOut, Step::WeighIn}, {"out", Step::WeighOut, Step::WeighOut}};
        for (const Save& v : saves) {
            try {
                if (enter(s, reader, v.step, v.expect, truck, 30000 + i, 10000 + i) && save(s))
                    say(std::string("saved ") + v.kind + " " + truck);
            } catch (const std::exception& e) {
                say(std::string("failed ") + v.kind + " " + truck + " " + e.what());
                return 3;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool options = argc >= 4 && argv[3][0] == '-';
    if (argc != 4 && !options) {
        std::fprintf(stderr, "usage: weigh-driver TRUCK.INI TAG N\n");
        return 2;
    }
    const std::string ini = argv[1], tag = argv[2];
    const int n = options ? 0 : std::atoi(argv[3]);
    std::string saveKind, fault;
    bool looping = false;
    for (int i = 3; options && i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--save" && i + 1 < argc) {
            saveKind = argv[++i];
        } else if (a == "--fault" && i + 1 < argc) {
            fault = argv[++i];
        } else if (a == "--loop") {
            looping = true;
        } else {
            std::fprintf(stderr, "usage: weigh-driver TRUCK.INI TAG --save in|out|one [--fault F] | --loop\n");
            return 2;
        }
    }
    ports::RecordingUi ui;
    ports::SystemClock clock;
    ports::RecordingSound sound;
    ports::MemoryPortFactory serial;
    ports::RecordingLauncher launcher;
    try {
        core::ContextSetup setup;
        setup.config = ini;
        std::unique_ptr<core::Context> context =
            core::makeContext(core::Ports{ui, clock, sound, serial, launcher}, setup);
        core::Context& cx = *context;
        cx.setText("CUSER", "D" + tag);
        cx.setText("CTRUSTEE", core::allRights());
        FixedReader reader;
        weighing::WeighingPorts ports;
        ports.weights = &reader;
        weighing::WeighingSession s(cx, ports);
        // A one-step weighing of a truck without a recorded tare.
        if (options) cx.setText("CTRKTARE3", "1");
        if (!s.open()) {
            std::fprintf(stderr, "weigh-driver: the weighing tables could not be opened\n");
            return 1;
        }
        if (!saveKind.empty()) return saveOnce(s, reader, tag, saveKind, fault);
        if (looping) return loop(s, reader, tag);
        int in = 0, out = 0, refused = 0;
        for (int i = 0; i < n; ++i) {
            const std::string truck = tag + "-" + std::to_string(i);
            for (int pass = 1; pass <= 2; ++pass) {
                Step expect = pass == 1 ? Step::WeighIn : Step::WeighOut;
                if (!enter(s, reader, Step::WeighOut, expect, truck, 30000 + i, 10000 + i)) {
                    std::fprintf(stderr, "weigh-driver: %s step %d, expected %d\n", truck.c_str(),
                                 static_cast<int>(s.step()), pass);
                    return 1;
                }
                if (save(s))
                    ++(pass == 1 ? in : out);
                else
                    ++refused;
            }
        }
        s.close();
        std::printf("done %d %d %d\n", in, out, refused);
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "weigh-driver: %s\n", e.what());
        return 1;
    }
}
