// weigh-driver: a workstation that weighs trucks without a screen, for the multi-process
// tests of the weighing process. It opens the weighing session of the site named by
// TRUCK.INI and weighs N trucks in and out, each with scripted weights, answering every
// question with No; then prints one line "done IN OUT REFUSED" and exits 0.
//
//   weigh-driver TRUCK.INI TAG N
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include <memory>
#include "core/ContextBuilder.h"
#include "core/Rights.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "weighing/WeighingSession.h"

namespace {

struct FixedReader : weighing::WeightReader {
    std::int64_t next = 0;
    weighing::ReadResult READW(int) override { return {next, 1}; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: weigh-driver TRUCK.INI TAG N\n");
        return 2;
    }
    const std::string ini = argv[1], tag = argv[2];
    const int n = std::atoi(argv[3]);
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
        if (!s.open()) {
            std::fprintf(stderr, "weigh-driver: the weighing tables could not be opened\n");
            return 1;
        }
        int in = 0, out = 0, refused = 0;
        for (int i = 0; i < n; ++i) {
            const std::string truck = tag + "-" + std::to_string(i);
            for (int pass = 1; pass <= 2; ++pass) {
                s.PROADD(weighing::Step::WeighOut);
                s.setFieldText(weighing::Field::Truck, truck);
                s.fieldExit(weighing::Field::Truck);
                if (static_cast<int>(s.step()) != pass) {
                    std::fprintf(stderr, "weigh-driver: %s step %d, expected %d\n", truck.c_str(),
                                 static_cast<int>(s.step()), pass);
                    return 1;
                }
                for (auto [f, code] : {std::pair{weighing::Field::Type, ""},
                                       {weighing::Field::Company, ""},
                                       {weighing::Field::Product, ""},
                                       {weighing::Field::Subcon, ""}}) {
                    (void)code;
                    if (pass == 2) s.setField(f, xbase::Value::text("X"));
                }
                reader.next = pass == 1 ? 30000 + i : 10000 + i;
                s.READW(pass);
                bool saved = s.PROGETU();
                // A save that cannot take a number keeps the entry: try again.
                while (!saved && s.step() != weighing::Step::Browsing) saved = s.PROGETU();
                if (saved)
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
