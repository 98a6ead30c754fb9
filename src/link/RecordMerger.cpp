#include "link/RecordMerger.h"

#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "store/TableHelpers.h"
#include "weighing/IncomingWeighing.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace datalink {

namespace {

bool fits(const xbase::Value& v, const store::FieldDef& f) {
    if (!v.isNumber()) return true;
    return xbase::formatNumber(v, f.len, f.dec).find('*') == std::string::npos;
}

// The current record holds every value of the line (columns of fields the table lacks
// aside).
bool holdsLine(store::Table& t, const std::vector<xbase::Value>& values, const std::vector<int>& fieldOf) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int f = fieldOf[i];
        const xbase::Value& v = values[i];
        if (f < 0 || v.isNil()) continue;
        const store::FieldDef& def = t.fields()[static_cast<std::size_t>(f)];
        if (def.type == 'C' && v.isText()) {
            if (t.raw(f) != xbase::padTo(v.str(), static_cast<std::size_t>(def.len))) return false;
        } else if (def.type == 'N' && v.isNumber()) {
            if (t.get(f).num() != v.num()) return false;
        } else if (def.type == 'D' && v.isDate()) {
            if (t.get(f).jdn() != v.jdn()) return false;
        }
    }
    return true;
}

// From the first record of `key` on, the one that holds every value of the line; false,
// off that key, when none does.
bool seekSame(store::Table& t, const std::string& key, const std::vector<xbase::Value>& values,
              const std::vector<int>& fieldOf) {
    if (!t.seekKey(key)) return false;
    for (; !t.eof() && t.currentKey(t.order()) == key; t.skip(1))
        if (holdsLine(t, values, fieldOf)) return true;
    return false;
}

// The line's columns as the fields of an incoming weighing.
std::vector<weighing::IncomingField> incomingFields(const RecordLayout& layout, std::string_view line) {
    std::vector<weighing::IncomingField> fields;
    fields.reserve(layout.columns.size());
    for (const Column& c : layout.columns)
        fields.push_back({c.field, static_cast<char>(c.kind),
                          line.substr(static_cast<std::size_t>(c.start - 1), static_cast<std::size_t>(c.width))});
    return fields;
}

}  // namespace

RecordMerger::~RecordMerger() {
    try {
        finish();
    } catch (...) {
        // Closing after a failed write: the error has been reported where it happened.
    }
}

void RecordMerger::finish() {
    if (open_) {
        if (store::Table* t = cx_.areas().table(cx_.areas().areaOf(kAlias))) t->commit();
    }
    cx_.areas().closeAll();
    open_ = false;
    type_ = 0;
}

bool RecordMerger::openTarget(int type) {
    const RecordLayout& l = layoutOf(type);
    store::HelperContext hc = cx_.helpers();
    const std::string folder = cx_.text(l.table->folder);
    if (!store::OPEN(hc, folder, *l.table, false, std::string(l.title), kAlias, l.indexFile)) return false;
    // The table's other indexes (the weighing table's status order) are kept up to date too.
    store::Table& t = cx_.areas().current();
    store::openIndexes(hc, t, folder, *l.table);
    t.setOrder(1);
    return true;
}

RecordMerger::Result RecordMerger::KEEPDATA(std::string_view line) {
    const RecordLayout* layout = findLayout(recordType(line));
    if (!layout) return Result::BadLine;
    std::vector<NumberFit> fit;
    auto values = readRecordLine(*layout, line, &fit);
    if (!values) return Result::BadLine;

    if (layout->type != type_) {
        finish();
        type_ = layout->type;
        open_ = openTarget(type_);
    }
    if (!open_) return Result::NoTable;
    cx_.areas().select(kAlias);
    store::Table& t = cx_.areas().current();
    const std::string key = mergeKey(*layout, line);

    if (layout->type == kWeighingData) {
        const std::uint32_t replacing = t.seekKey(key) ? t.recno() : 0;
        if (std::optional<std::string> why =
                weighing::incomingRefusal(incomingFields(*layout, line), weighing::DateForm::Line, t, replacing)) {
            const Column& ticket = *layout->column("TICKET1");
            refusals_.push_back(xbase::shownControls(line.substr(static_cast<std::size_t>(ticket.start - 1),
                                                                 static_cast<std::size_t>(ticket.width))) +
                                ": " + *why);
            return Result::Refused;
        }
    }

    // Field numbers, and a number too wide for its field stored as 0: what writing it
    // would leave there (asterisks) reads as 0, so it is not passed off as the value.
    std::vector<int> fieldOf(layout->columns.size(), -1);
    for (std::size_t i = 0; i < layout->columns.size(); ++i) {
        const int f = t.fieldIndex(layout->columns[i].field);
        if (f < 0) continue;
        const store::FieldDef& def = t.fields()[static_cast<std::size_t>(f)];
        if (!fits((*values)[i], def)) {
            (*values)[i] = xbase::Value::number(0, def.len, def.dec);
            fit[i] = NumberFit::AsZero;
        }
        fieldOf[i] = f;
        counts_.add(fit[i]);
    }

    store::HelperContext hc = cx_.helpers();
    // Audit records of one second are told apart by all their fields: an edit of several
    // fields in one save writes several, and the receiving site may have its own of that
    // second. Only an identical record is the same one.
    const bool found = layout->type == kAuditTrail ? seekSame(t, key, *values, fieldOf) : t.seekKey(key);
    if (found) {
        store::REC_LOCK(hc, 0);
    } else {
        store::ADD_REC(hc, 0);
    }
    if (t.deleted()) t.recall();
    for (std::size_t i = 0; i < layout->columns.size(); ++i) {
        const int f = fieldOf[i];
        const xbase::Value& v = (*values)[i];
        if (f < 0 || v.isNil()) continue;
        const char type = t.fields()[static_cast<std::size_t>(f)].type;
        if (type == 'C' && v.isText())
            t.putText(f, v.str());
        else if (type == 'N' && v.isNumber())
            t.putNumber(f, v.num());
        else if (type == 'D' && v.isDate())
            t.putDate(f, v.jdn());
    }
    t.unlock();
    return Result::Kept;
}

}  // namespace datalink
