// weigh-driver: a workstation that weighs trucks without a screen, for the multi-process
// tests of the weighing process. It opens the weighing session of the site named by
// TRUCK.INI and weighs N trucks in and out, each with scripted weights, answering every
// question with No; then prints one line "done IN OUT REFUSED" and exits 0.
//
//   weigh-driver TRUCK.INI TAG N [options]
//
// Options, each changing only what it names:
//   --type CODE               every weighing gets this type code (for a site whose
//                             ticket numbers are counted per type)
//   --in-only                 the N trucks are only weighed in; a truck that another
//                             station has in process is left alone and counted as refused
//   --one-step                the N trucks are weighed in one step each
//   --weigh-out TRUCK KG      afterwards, weighs that truck out at KG
//   --edit TRUCK FIELD TEXT   afterwards, edits the newest weighing of that truck: FIELD
//                             (its WDATA name) is typed as TEXT and the edit saved
// Each of the last two prints one line before "done": "saved", or "refused " followed by
// the last message the station was shown.
//
// For the crash tests and the random-kill run (no N):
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ContextBuilder.h"
#include "core/Rights.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "store/FaultHook.h"
#include "weighing/WeighingSession.h"
#include "xbase/Text.h"

namespace {

using weighing::Field;
using weighing::Step;

struct FixedReader : weighing::WeightReader {
    std::int64_t next = 0;
    weighing::ReadResult READW(int) override { return {next, 1}; }
};

struct Options {
    std::string type;
    bool inOnly = false;
    bool oneStep = false;
    std::optional<std::pair<std::string, std::int64_t>> weighOut;
    struct Edit {
        std::string truck, field, text;
    };
    std::optional<Edit> edit;
    std::string saveKind, fault;
    bool looping = false;
};

// The options after the three positional arguments; false on anything it does not know.
bool parseOptions(int argc, char** argv, int first, Options& o) {
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        auto more = [&](int n) { return i + n < argc; };
        if (a == "--type" && more(1)) {
            o.type = argv[++i];
        } else if (a == "--in-only") {
            o.inOnly = true;
        } else if (a == "--one-step") {
            o.oneStep = true;
        } else if (a == "--weigh-out" && more(2)) {
            o.weighOut = std::pair{std::string(argv[i + 1]), std::atoll(argv[i + 2])};
            i += 2;
        } else if (a == "--edit" && more(3)) {
            o.edit = Options::Edit{argv[i + 1], argv[i + 2], argv[i + 3]};
            i += 3;
        } else if (a == "--save" && more(1)) {
            o.saveKind = argv[++i];
        } else if (a == "--fault" && more(1)) {
            o.fault = argv[++i];
        } else if (a == "--loop") {
            o.looping = true;
        } else {
            return false;
        }
    }
    return true;
}

// Type, company, product and the fifth table's code, without their checks (the driver's
// site need not hold the codes).
void fillCodes(weighing::WeighingSession& s, const Options& o) {
    for (Field f : {Field::Type, Field::Company, Field::Product, Field::Subcon})
        s.setField(f, xbase::Value::text(f == Field::Type && !o.type.empty() ? o.type : "X"));
}

// Saves; a save that cannot take a number keeps the entry: it is tried again.
bool saveEntry(weighing::WeighingSession& s) {
    bool saved = s.PROGETU();
    while (!saved && s.step() != Step::Browsing) saved = s.PROGETU();
    return saved;
}

void report(bool saved, const ports::RecordingUi& ui) {
    if (saved)
        std::printf("saved\n");
    else
        std::printf("refused %s\n", ui.lastText().c_str());
    std::fflush(stdout);
}

// The newest weighing of a truck (in the browse order) becomes the shown record.
bool showNewest(weighing::WeighingSession& s, const std::string& truck) {
    store::Table& w = s.wdata();
    const std::string padded = xbase::padTo(truck, 20);
    for (w.goBottom(); !w.eof();) {
        if (w.get("TRUCK").textOrEmpty() == padded) {
            s.PRODISP();
            return true;
        }
        w.skip(-1);
        if (w.bof()) break;
    }
    return false;
}

std::optional<Field> fieldNamed(const std::string& column) {
    for (Field f : weighing::kAllFields)
        if (column == weighing::fieldInfo(f).column) return f;
    return std::nullopt;
}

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
        bool saved = saveEntry(s);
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
                if (enter(s, reader, v.step, v.expect, truck, 30000 + i, 10000 + i) && saveEntry(s))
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
    Options opt;
    // Without N, the options start at once (the crash-test forms).
    const bool withoutCount = argc >= 4 && argv[3][0] == '-';
    if (argc < 4 || !parseOptions(argc, argv, withoutCount ? 3 : 4, opt)) {
        std::fprintf(stderr,
                     "usage: weigh-driver TRUCK.INI TAG N [--type CODE] [--in-only] [--one-step]\n"
                     "                    [--weigh-out TRUCK KG] [--edit TRUCK FIELD TEXT]\n"
                     "       weigh-driver TRUCK.INI TAG --save in|out|one [--fault F] | --loop\n");
        return 2;
    }
    const std::string ini = argv[1], tag = argv[2];
    const int n = withoutCount ? 0 : std::atoi(argv[3]);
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
        if (withoutCount) cx.setText("CTRKTARE3", "1");
        if (!s.open()) {
            std::fprintf(stderr, "weigh-driver: the weighing tables could not be opened\n");
            return 1;
        }
        if (!opt.saveKind.empty()) return saveOnce(s, reader, tag, opt.saveKind, opt.fault);
        if (opt.looping) return loop(s, reader, tag);
        int in = 0, out = 0, refused = 0;
        for (int i = 0; i < n; ++i) {
            const std::string truck = tag + "-" + std::to_string(i);
            if (opt.oneStep) {
                s.PROADD(Step::OneStep);
                s.setFieldText(Field::Truck, truck);
                s.fieldExit(Field::Truck);
                if (s.step() != Step::OneStep) {
                    std::fprintf(stderr, "weigh-driver: %s not taken for one-step weighing\n", truck.c_str());
                    return 1;
                }
                fillCodes(s, opt);
                reader.next = 30000 + i;
                s.READW(1);
                reader.next = 10000 + i;
                s.READW(2);
                ++(saveEntry(s) ? out : refused);
                continue;
            }
            for (int pass = 1; pass <= (opt.inOnly ? 1 : 2); ++pass) {
                s.PROADD(Step::WeighOut);
                s.setFieldText(Field::Truck, truck);
                s.fieldExit(Field::Truck);
                if (opt.inOnly && s.step() == Step::WeighOut) {
                    // Another station weighed this truck in first.
                    s.cancel();
                    ++refused;
                    break;
                }
                if (static_cast<int>(s.step()) != pass) {
                    std::fprintf(stderr, "weigh-driver: %s step %d, expected %d\n", truck.c_str(),
                                 static_cast<int>(s.step()), pass);
                    return 1;
                }
                if (pass == 2)
                    fillCodes(s, opt);
                else if (!opt.type.empty())
                    s.setField(Field::Type, xbase::Value::text(opt.type));
                reader.next = pass == 1 ? 30000 + i : 10000 + i;
                s.READW(pass);
                if (saveEntry(s))
                    ++(pass == 1 ? in : out);
                else
                    ++refused;
            }
        }
        if (opt.weighOut) {
            s.PROADD(Step::WeighOut);
            s.setFieldText(Field::Truck, opt.weighOut->first);
            s.fieldExit(Field::Truck);
            bool saved = false;
            if (s.step() == Step::WeighOut) {
                reader.next = opt.weighOut->second;
                s.READW(2);
                saved = saveEntry(s);
            } else {
                s.cancel();
            }
            ++(saved ? out : refused);
            report(saved, ui);
        }
        if (opt.edit) {
            std::optional<Field> f = fieldNamed(opt.edit->field);
            if (!f || !showNewest(s, opt.edit->truck)) {
                std::fprintf(stderr, "weigh-driver: no field %s or no weighing of %s\n", opt.edit->field.c_str(),
                             opt.edit->truck.c_str());
                return 1;
            }
            s.PROEDIT();
            s.setFieldText(*f, opt.edit->text);
            s.fieldExit(*f);
            bool saved = s.step() == Step::Edit && s.PROGETU();
            if (s.step() != Step::Browsing) s.cancel();
            ++(saved ? out : refused);
            report(saved, ui);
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
