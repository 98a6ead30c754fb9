// Arbitrary bytes as a ticket script file: split into lines, each read by its columns and
// played onto the recording canvas with the expression language over the working
// variables (the commands that read files are read but not played). Script errors are
// the expected outcome for most inputs; anything else (a crash, a hang, other
// exceptions) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TestContext.h"
#include "core/Context.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/RecordingCanvas.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "ticket/ScriptFile.h"
#include "ticket/ScriptLine.h"
#include "ticket/ScriptPlayer.h"
#include "ticket/TicketStyle.h"
#include "xbase/Error.h"

namespace {

struct Env : testsupport::TestContext {
    Env() {
        cx.setText("CHLINE", "DEMO WEIGHBRIDGE");
        cx.setText("CFONT4", "EucrosiaUPC");
        cx.setText("CWIDTH4", "8");
        cx.setText("CHEIGHT4", "30");
        cx.setText("CPEN1", "1");
        cx.rt().set("GTOTAL", xbase::Value::number(4815, 7, 2));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Env env;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ports::RecordingCanvas canvas(200, 200);
    ticket::ScriptPlayer player(env.cx, canvas, ticket::ticketStyle(env.cx.rt()));
    for (const std::string& line : ticket::splitScriptLines(text)) {
        ticket::ScriptLine l = ticket::parseScriptLine(line);
        if (l.op == ticket::ScriptOp::Image || l.op == ticket::ScriptOp::Metafile || l.op == ticket::ScriptOp::Raw)
            continue;
        try {
            player.play(line);
        } catch (const xbase::Error&) {}
    }
    return 0;
}
