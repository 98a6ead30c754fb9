#include "ticket/Proprn.h"

#include <filesystem>

#include "core/AuditRecord.h"
#include "core/Rights.h"
#include "core/WorkTables.h"
#include "ports/Paths.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "store/TableHelpers.h"
#include "ticket/ScriptFile.h"
#include "ticket/ScriptPlayer.h"
#include "ticket/TicketStyle.h"
#include "xbase/Text.h"

namespace ticket {

namespace {

int fieldNumber(store::Table& t, std::string_view name) {
    xbase::Value v = t.get(name);
    return v.isNumber() ? static_cast<int>(v.num()) : 0;
}

void tell(core::Context& cx, std::string_view text) { cx.ui.message(kTicketTitle, text, ports::MsgKind::Info); }

bool openScriptTable(core::Context& cx) {
    return core::openWorkTable(cx, store::workTableSchema('P', xbase::trimBlanks(cx.text("CUSER"))), 5);
}

// One audit record of the ticket (TICKET1) on the transaction in `wdataArea`. The weighing
// screen keeps the audit table open; printed elsewhere, it is opened for the record so
// that no copy goes unrecorded.
void auditCopy(core::Context& cx, int wdataArea, const std::string& oldValue, const std::string& newValue,
               std::string_view description) {
    const std::string ticket1 = cx.areas().table(wdataArea)->get("TICKET1").textOrEmpty();
    core::recordAuditEvent(cx, ticket1, oldValue, newValue, description);
}

// A PDF copy: nothing counted; the paper copies so far and the ticket's number audited.
void auditPdfCopy(core::Context& cx, int wdataArea, bool inTicket) {
    store::Table& w = *cx.areas().table(wdataArea);
    const int copies = fieldNumber(w, inTicket ? "PRINT1" : "PRINT2");
    const std::string number = w.get(inTicket ? "TICKET1" : "TICKET2").textOrEmpty();
    // The system's own spelling, as in the re-print records ("2 copys").
    auditCopy(cx, wdataArea, std::to_string(copies) + " copys", number, "PDF COPY");
}

// Adds one to PRINT1 (weigh-in ticket) or PRINT2 (final ticket) under a lock, up to 99;
// from the second copy on, the re-print goes into the audit trail.
void countCopy(core::Context& cx, int wdataArea, bool inTicket) {
    const char* counter = inTicket ? "PRINT1" : "PRINT2";
    store::HelperContext hc = cx.helpers();
    store::SelectionGuard keep(cx.areas(), wdataArea);
    store::Table& w = cx.areas().current();
    if (fieldNumber(w, counter) >= 99) return;
    store::REC_LOCK(hc, 0);
    int copies = fieldNumber(w, counter);  // as it stands under the lock
    if (copies >= 99) {
        w.unlock();
        return;
    }
    ++copies;
    w.put(counter, xbase::Value::integer(copies, 2));
    w.commit();
    w.unlock();
    if (copies <= 1) return;

    std::string number = w.get(inTicket ? "TICKET1" : "TICKET2").textOrEmpty();
    // The audit text is the system's own, spelling included ("2 copys").
    auditCopy(cx, wdataArea, std::to_string(copies) + " copys", number,
              inTicket ? "IN TICKET RE-PRINT" : "OUT TICKET RE-PRINT");
}

}  // namespace

TicketOutcome PROPRN(core::Context& cx, ports::Printing& printing, weighing::TicketFormat format,
                     const TicketOptions& options) {
    TS_PROCEDURE(cx.procedures(), "PROPRN");
    store::WorkAreas& areas = cx.areas();
    const int wdataArea = areas.selected();
    store::SelectionGuard keep(areas);
    store::Table& w = areas.current();
    const std::string stat = w.get("STAT").textOrEmpty();
    const bool inTicket = stat == "1";

    // A further copy needs the re-print right.
    int copies = fieldNumber(w, inTicket ? "PRINT1" : "PRINT2");
    if (!core::hasRight(cx.text("CTRUSTEE"), core::kRightReprint) && copies > 0) {
        tell(cx, core::kNoAuthority);
        return TicketOutcome::NoAuthority;
    }
    // The script, a live record, an existing script.
    std::string script = chooseScript(cx.text("CDRV1"), stat, static_cast<int>(format), w.get("CARTYPE").textOrEmpty());
    if (w.deleted()) {
        tell(cx, kDeletedRecord);
        return TicketOutcome::Deleted;
    }
    std::error_code ec;
    std::optional<std::vector<std::string>> lines;
    if (std::filesystem::is_regular_file(script, ec)) lines = readScriptLines(script);
    if (!lines) {
        tell(cx, kFormatNotFound);
        return TicketOutcome::NoFormat;
    }

    // The script work table.
    if (!openScriptTable(cx)) {
        tell(cx, kPrintFileBusy);
        return TicketOutcome::Busy;
    }
    const int scriptArea = areas.selected();
    // A scratch table, rebuilt for every ticket: nothing to flush to disk.
    areas.current().setHardCommit(false);
    auto closeScript = [&] { areas.close(scriptArea); };
    store::Table* scriptTable = areas.table(scriptArea);
    try {
        core::appendLines(*scriptTable, *lines);
    } catch (...) {
        closeScript();
        throw;
    }

    // Three rising tones; the ticket fonts and pens.
    for (int hz : {200, 300, 400}) cx.sound.tone(hz, 167);  // 3/18 s each
    TicketStyle style = ticketStyle(cx.rt());

    // The job on "TICKET" / "TICKETX", to the printer or the preview.
    ports::PrintRequest request;
    request.jobName = std::string(kJobName);
    request.printer = format == weighing::TicketFormat::X ? "TICKETX" : "TICKET";
    request.preview = cx.text("CPRINTER").substr(0, 1) != "Y";
    ports::Canvas* canvas = printing.begin(request);
    if (!canvas) {
        closeScript();
        return TicketOutcome::NoPrinter;
    }

    // Every line of the script, first to last. The lines are evaluated with the
    // weighing table selected, so that a field named without its table is the
    // transaction's.
    int lineNo = 0;
    try {
        ScriptPlayer player(cx, *canvas, style);
        for (scriptTable->goTop(); !scriptTable->eof(); scriptTable->skip()) {
            std::string line(scriptTable->raw(0));
            ++lineNo;
            areas.select(wdataArea);
            player.play(line);
        }
    } catch (xbase::Error& e) {
        // The error names the script and its line (and keeps an inner place, such as the
        // key of TRUCK.INI whose formula the line ran).
        std::string place = std::filesystem::path(script).filename().string() + " line " + std::to_string(lineNo);
        e.place = e.place.empty() ? place : place + " (" + e.place + ")";
        printing.abandon();
        closeScript();
        throw;
    } catch (...) {
        printing.abandon();
        closeScript();
        throw;
    }

    // The page and the job end; the work table closes.
    bool printed = printing.end();
    closeScript();
    if (!printed) return TicketOutcome::NotPrinted;
    // A copy is a page on paper (or in a file the operator chose), not a look at it.
    if (!printing.delivered()) return TicketOutcome::Previewed;

    // The copy counts (a paper one), or is audited (a PDF one).
    if (options.copy == CopyKind::Pdf) {
        auditPdfCopy(cx, wdataArea, inTicket);
    } else {
        if (stat == "1") countCopy(cx, wdataArea, true);
        if (stat == "2") countCopy(cx, wdataArea, false);
    }
    return TicketOutcome::Printed;
}

}  // namespace ticket
