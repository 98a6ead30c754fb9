/*
 * Builds the weighing screen's services and runs it. A Qt weight reader, the code pick list and
 * the in-process and search dialogs go into WeighingPorts for a WeighingSession. The session is
 * opened, WeighingDialog is run modally, and then the session is closed. The reader and dialogs
 * start with the caller's window as parent and are repointed to the dialog once it exists.
 */
#include "weighing/Process.h"

#include "codes/QtCodeScreens.h"
#include "core/SoundPlayer.h"
#include "scale/LiveWeightFeed.h"
#include "scale/OutputController.h"
#include "scale/ReadWeight.h"
#include "weighing/ListDialogs.h"
#include "weighing/PopCodePicker.h"
#include "weighing/WeighingDialog.h"
#include "weighing/WeighingSession.h"

namespace weighing {

namespace {

// The weight reading dialog of the scale link.
class QtWeightReader final : public WeightReader {
public:
    QtWeightReader(core::Context& cx, QWidget* parent, scale::LiveWeightFeed* live)
        : parent_(parent), cx_(cx), live_(live) {}
    QWidget* parent_;
    // Settings are read from the variables again on every reading, so changes made since the last
    // reading take effect; the int argument is not used.
    ReadResult READW(int) override {
        auto lookup = [this](std::string_view name) { return cx_.variableText(name); };
        scale::ScaleSettings settings = scale::ScaleSettings::fromVariables(lookup);
        scale::OutputSettings outputs = scale::OutputSettings::fromVariables(lookup);
        core::SoundSettings sounds = core::SoundSettings::fromVariables(lookup);
        scale::OutputController controller(outputs, settings, cx_.serial, cx_.clock);
        core::SoundPlayer player(sounds, cx_.sound);
        scale::ReadingServices services{cx_.serial,
                                        cx_.clock,
                                        cx_.sound,
                                        &player,
                                        controller.enabled() ? &controller : nullptr,
                                        static_cast<int>(cx_.rt().get("CIODIR").num())};
        // The reading owns the port; the live weight takes it back with today's settings.
        scale::LiveWeightFeed::Pause pause(live_);
        if (live_) live_->live().configure(settings);
        scale::ReadingOutcome o = scale::readWeight(settings, services, cx_.ui, parent_);
        ReadResult r;
        r.scaleNumber = o.scaleNumber;
        // When the reading is not accepted, weight keeps its default; the scale number is returned
        // either way.
        if (o.accepted) r.weight = o.accepted->weight;
        return r;
    }

private:
    core::Context& cx_;
    scale::LiveWeightFeed* live_;
};

}  // namespace

void PROCESS(core::Context& cx, QWidget* parent, TicketPrinter* tickets, scale::LiveWeightFeed* live) {
    QtWeightReader reader(cx, parent, live);
    // The code fields' pick list is the code table browser; its window opens over the
    // window in front (the screen).
    codes::QtCodeScreens browser(parent);
    PopCodePicker codes(cx, browser);
    QtInProcessPicker inProcess(parent);
    QtSearchDialog search(parent);
    WeighingPorts ports{&reader, &codes, &inProcess, &search, tickets};
    WeighingSession session(cx, ports);
    // If the session cannot open, no screen is shown and close() is not called.
    if (!session.open()) return;
    {
        WeighingDialog dialog(session, parent, live);
        // From here on, weight readings and list dialogs open over the screen instead of the
        // caller's window.
        reader.parent_ = inProcess.parent_ = search.parent_ = &dialog;
        dialog.exec();
    }
    // The dialog's scope ends first, so the screen is destroyed before the session closes.
    session.close();
}

}  // namespace weighing
