#include "maint/WeighingBackup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/AuditRecord.h"
#include "core/OutputTarget.h"
#include "maint/FileIndex.h"
#include "maint/MaintTexts.h"
#include "ports/Paths.h"
#include "ports/WholeFile.h"
#include "store/FieldCodec.h"
#include "store/StoreError.h"
#include "store/TableCopy.h"
#include "store/TableHelpers.h"
#include "store/TableReplace.h"
#include "weighing/IncomingWeighing.h"
#include "xbase/Dates.h"
#include "xbase/Error.h"
#include "xbase/Text.h"

namespace maint {

using xbase::Value;

namespace {

constexpr double kExclusiveWait = 5;
// The schema's second index of WDATA, wdata2: weigh-in date, time and number.
constexpr int kBrowseOrder = 2;

const store::TableSchema& wdataSchema() { return store::schemaOf("WData"); }

// The fields a restored transaction takes from its backup; the others start empty or zero.
constexpr const char* kRestoredFields[] = {
    "STAT",    "TRUCK",   "CARTYPE", "FACTOR", "COMPANY", "VATCASE", "PRODUCT", "SUBCON", "REMARK1",
    "REMARK2", "REMARK3", "PRICE",   "RATE",   "VAT_R",   "TICKET1", "DAYIN",   "TMIN",   "W1",
    "TICKET2", "DAYOUT",  "TMOUT",   "W2",     "ADJ_W1",  "ADJ_W2",  "ADJ_M",   "STAFF",  "PROCESS",
};

std::string wdataFile(core::Context& cx) { return cx.text("CDRV2") + wdataSchema().name; }

// A completed transaction weighed out within the dates (the stored "YYYYMMDD" compared
// as text: an empty date is blanks and never inside a range).
struct PeriodTest {
    std::string from, to;
    store::FieldDef stat, dayout;
    PeriodTest(store::Table& t, const DateRange& d)
        : from(xbase::dtos(d.start)),
          to(xbase::dtos(d.stop)),
          stat(t.fields()[static_cast<std::size_t>(t.fieldIndex("STAT"))]),
          dayout(t.fields()[static_cast<std::size_t>(t.fieldIndex("DAYOUT"))]) {}
    // `rec`: a whole record, deletion flag first.
    bool operator()(const char* rec) const {
        if (std::string_view(rec + stat.offset, stat.len) != "2") return false;
        std::string_view day(rec + dayout.offset, dayout.len);
        return day >= from && day <= to;
    }
    bool operator()(store::Table& t) const { return (*this)(t.record()); }
};

// The WDATA record a backup record gives (`map`: backup field, WDATA field) into
// `image`, the fields a restore carries over from the backup and the rest blank; every
// value is first checked as a weighing's. The reason, when the record is no weighing this
// system knows or a value does not fit its WDATA field; then `image` is not to be used.
std::optional<std::string> restoredImage(store::Table& src, store::Table& w,
                                         const std::vector<std::pair<int, int>>& map, std::vector<char>& image) {
    std::vector<weighing::IncomingField> fields;
    fields.reserve(map.size());
    for (auto [f, t] : map)
        fields.push_back(
            {w.fields()[static_cast<std::size_t>(t)].name, src.fields()[static_cast<std::size_t>(f)].type, src.raw(f)});
    if (std::optional<std::string> why = weighing::weighingFault(fields, weighing::DateForm::Stored)) return why;
    image.resize(w.dbf().recordLen());
    w.dbf().blankRecord(image.data());
    for (auto [f, t] : map) {
        const store::FieldDef& a = src.fields()[static_cast<std::size_t>(f)];
        const store::FieldDef& b = w.fields()[static_cast<std::size_t>(t)];
        if (a.type == b.type && a.len == b.len && a.dec == b.dec) {
            std::memcpy(image.data() + b.offset, src.raw(f).data(), b.len);
            continue;
        }
        try {
            store::encodeField(b, image.data() + b.offset, src.get(f), w.dbf().path());
        } catch (const xbase::Error&) {
            return b.name + " DOES NOT FIT";
        }
    }
    return std::nullopt;
}

// The key of `order` of `w` that a record image has.
std::string imageKey(store::Table& w, int order, std::vector<char>& image) {
    const store::KeyExpression& key = w.keyOf(order);
    std::string out(static_cast<std::size_t>(key.length()), ' ');
    key.build(store::RecordView{&w.dbf(), image.data(), 0}, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

// A field of a record image.
std::string_view imageField(store::Table& w, int field, const std::vector<char>& image) {
    const store::FieldDef& f = w.fields()[static_cast<std::size_t>(field)];
    return {image.data() + f.offset, f.len};
}

}  // namespace

std::string backupPattern(std::int32_t today) { return xbase::dtoc(today, "ddmmyyyy") + ".dbf"; }

Outcome backupWeighing(core::Context& cx, const DateRange& dates, const std::string& file) {
    store::HelperContext hc = cx.helpers();
    if (!store::OPEN(hc, cx.text("CDRV2"), wdataSchema(), false, "WEIGHT DATA")) return Outcome::Failed;
    store::Table& w = cx.areas().current();
    const PeriodTest inPeriod(w, dates);
    const std::string target = store::resolveFile(file, ".dbf");
    // A backup that cannot be made or put in place fails as a table that cannot be written.
    auto notWritten = [&target](int err) {
        return store::tableError(xbase::EG_WRITE, store::EDBF_WRITE, "Write error", target, err == ENOSPC ? 112 : 29);
    };
    ports::WholeFile out(target);
    if (out.failed()) throw notWritten(out.error());
    // The records are read in large pieces in record order, and the chosen ones written
    // the same way; the file lock, when it can be had, keeps the copy to one moment.
    const bool locked = store::FIL_LOCK(hc, 2);
    store::copyRecordBytes(w, out.sidePath(), [&](const char* rec) { return rec[0] != '*' && inPeriod(rec); });
    if (locked) w.unlock();
    if (!out.commit()) throw notWritten(out.error());
    cx.ui.message(kBackupTitle, kBackupDone, ports::MsgKind::Info);
    cx.areas().close();
    return Outcome::Done;
}

void FGBACKUP(core::Context& cx, MaintDialogs& dialogs) {
    cx.areas().closeAll();
    const std::int32_t today = cx.clock.now().jdn;
    std::optional<DateRange> dates = dialogs.askDates(kBackupTitle, today);
    if (!dates) return;
    std::string file = dialogs.askFile({std::string(kSelectBackupFile), cx.text("CDRV3"),
                                        std::string(kWeighingDataFilter), backupPattern(today), true});
    if (file.empty()) return;
    if (std::optional<std::string> refusal = core::outputRefusal(cx, store::resolveFile(file, ".dbf"))) {
        cx.ui.message(kBackupTitle, *refusal, ports::MsgKind::Info);
        return;
    }
    if (ports::pathExists(file)) {
        cx.TSOUND(8);
        if (!cx.ui.yesNo(kBackupTitle, "OVERWRITE FILE:" + file + " ?")) return;
    }
    backupWeighing(cx, *dates, file);
}

Outcome deleteWeighing(core::Context& cx, const DateRange& dates) {
    cx.areas().closeAll();
    store::HelperContext hc = cx.helpers();
    cx.areas().select(0);
    if (!store::NET_USE(hc, wdataFile(cx), true, kExclusiveWait)) return Outcome::Busy;
    store::Table& w = cx.areas().current();
    std::vector<store::Table::IndexRequest> indexes;
    for (const store::IndexDecl& ix : wdataSchema().indexes) indexes.push_back(rebuiltIndex(cx.text("CDRV2"), ix));
    // The transactions of the period and those deleted earlier go; the rest are written to
    // new files that replace the old ones only when complete.
    const PeriodTest inPeriod(w, dates);
    const store::PackOutcome done = store::packReplacing(w, indexes, {}, inPeriod, cx.areas().keyCompiler);
    cx.areas().closeAll();
    core::recordAuditEvent(cx, "", core::auditRangeText(dates), core::auditCountText(done.removed), kDeleteRecord);
    cx.ui.message(kDeletingSectionTitle, kDeletingDone, ports::MsgKind::Info);
    return Outcome::Done;
}

std::string deletingQuestion(core::Context& cx, const DateRange& dates) {
    std::uint64_t inPeriod = 0, marked = 0;
    {
        store::HelperContext hc = cx.helpers();
        store::SelectionGuard keep(cx.areas());
        cx.areas().select(0);
        if (store::NET_USE(hc, wdataFile(cx), false, kExclusiveWait)) {
            store::Table& w = cx.areas().current();
            const PeriodTest inRange(w, dates);
            w.setOrder(0);
            for (w.goTop(); !w.eof(); w.skip()) {
                if (w.deleted())
                    ++marked;
                else if (inRange(w))
                    ++inPeriod;
            }
            cx.areas().close(cx.areas().selected());
        }
    }
    std::string q = "DELETE " + std::to_string(inPeriod) + " WEIGHINGS OUT " + xbase::dtoc(dates.start, "dd/mm/yyyy") +
                    " - " + xbase::dtoc(dates.stop, "dd/mm/yyyy");
    if (marked) q += " AND " + std::to_string(marked) + " MARKED DELETED";
    return q + " ?";
}

void FGDELETE(core::Context& cx, MaintDialogs& dialogs) {
    cx.areas().closeAll();
    cx.TSOUND(8);
    if (!cx.ui.yesNo(kDeletingTitle, kDeletingConfirmation)) return;
    std::optional<DateRange> dates = dialogs.askDates(kDeletingSectionTitle, cx.clock.now().jdn);
    if (!dates) return;
    cx.TSOUND(8);
    // The second question says what goes.
    if (!cx.ui.yesNo(kDeletingSectionTitle, deletingQuestion(cx, *dates))) return;
    deleteWeighing(cx, *dates);
}

Outcome restoreWeighing(core::Context& cx, const std::string& file, RestoreCounts* counts) {
    cx.areas().closeAll();
    store::HelperContext hc = cx.helpers();
    cx.areas().select(0);
    if (!store::NET_USE(hc, wdataFile(cx), true, kExclusiveWait)) {
        cx.ui.message(kRestoreTitle, kRestoreBusy, ports::MsgKind::Info);
        return Outcome::Busy;
    }
    const int wArea = cx.areas().selected();
    store::Table& w = cx.areas().current();
    store::openIndexes(hc, w, cx.text("CDRV2"), wdataSchema());
    w.setOrder(kBrowseOrder);

    if (!ports::pathExists(store::resolveFile(file, ".dbf"))) {
        cx.ui.message(kRestoreTitle, "FILE:" + file + " NOT FOUND !", ports::MsgKind::Info);
        cx.areas().closeAll();
        return Outcome::Failed;
    }
    cx.areas().select(0);
    if (!store::NET_USE(hc, file, true, kExclusiveWait, "source")) {
        cx.ui.message(kRestoreTitle, "FILE:" + file + " BUSY !", ports::MsgKind::Info);
        cx.areas().closeAll();
        return Outcome::Busy;
    }
    store::Table& src = cx.areas().current();
    std::vector<std::pair<int, int>> map;  // backup field, WDATA field
    for (const char* name : kRestoredFields) {
        int f = src.fieldIndex(name), t = w.fieldIndex(name);
        if (f >= 0 && t >= 0) map.emplace_back(f, t);
    }
    RestoreCounts seen;
    // The weigh-out days of what came back, for the restore's audit record.
    const int dayout = src.fieldIndex("DAYOUT");
    DateRange restored{0, 0};
    auto cameBack = [&] {
        const std::int32_t d = dayout >= 0 ? src.get(dayout).jdn() : 0;
        if (d <= 0) return;
        restored.start = restored.start == 0 ? d : std::min(restored.start, d);
        restored.stop = std::max(restored.stop, d);
    };
    const int stat = w.fieldIndex("STAT"), truck = w.fieldIndex("TRUCK");
    const int srcTicket = src.fieldIndex("TICKET1");
    std::vector<char> image;
    // A refusal names the record by its in-ticket number as the backup holds it.
    auto refuse = [&](const std::string& why) {
        const std::string_view number = srcTicket >= 0 ? xbase::trimBlanks(src.raw(srcTicket)) : std::string_view();
        seen.refusals.push_back(xbase::shownControls(number) + ": " + why);
    };
    src.setOrder(0);
    for (src.goTop(); !src.eof(); src.skip()) {
        if (src.deleted()) continue;
        // Nothing is appended before the record is known to be a weighing.
        if (std::optional<std::string> why = restoredImage(src, w, map, image)) {
            refuse(*why);
            continue;
        }
        const std::string key = imageKey(w, kBrowseOrder, image);
        if (!w.seekKey(key)) {
            if (imageField(w, stat, image) == "1" && weighing::inProcessElsewhere(w, imageField(w, truck, image), 0)) {
                refuse("TRUCK " + std::string(xbase::trimBlanks(imageField(w, truck, image))) + " IS IN PROCESS HERE");
                continue;
            }
            w.append();
            for (const auto& m : map) w.putRaw(m.second, imageField(w, m.second, image));
            w.flush();  // each transaction whole, with its keys, before the next
            ++seen.appended;
            cameBack();
            continue;
        }
        // Equal keys: one that is live is enough; otherwise the first deleted comes back.
        std::uint32_t firstDeleted = 0;
        bool live = false;
        for (; !w.eof() && w.currentKey(kBrowseOrder).compare(0, key.size(), key) == 0; w.skip()) {
            if (!w.deleted()) {
                live = true;
                break;
            }
            if (firstDeleted == 0) firstDeleted = w.recno();
        }
        if (live) {
            ++seen.present;
        } else {
            w.goTo(firstDeleted);
            w.recall();
            w.flush();
            ++seen.recalled;
            cameBack();
        }
    }
    cx.areas().table(wArea)->commit();
    if (counts) *counts = seen;
    cx.areas().closeAll();
    // A restored weighing's print counts start again at zero, so its next ticket prints as
    // an original: this record is what traces it.
    core::recordAuditEvent(cx, "", restored.start ? core::auditRangeText(restored) : std::string(),
                           core::auditCountText(seen.appended + seen.recalled), kRestoreRecord);
    std::string done(kRestoreDone);
    if (!seen.refusals.empty()) {
        core::recordAuditEvent(cx, "", "", core::auditCountText(seen.refusals.size()), kRestoreRefusedRecord);
        done += "\n" + weighing::weighingsRefused(static_cast<int>(seen.refusals.size()));
    }
    cx.ui.message(kRestoreTitle, done, ports::MsgKind::Info);
    return Outcome::Done;
}

void FGRESTORE(core::Context& cx, MaintDialogs& dialogs) {
    cx.areas().closeAll();
    std::string file = dialogs.askFile(
        {std::string(kSelectBackupFile), cx.text("CDRV3"), std::string(kWeighingDataFilter), "*.dbf", false});
    if (file.empty()) return;
    restoreWeighing(cx, file);
}

}  // namespace maint
