/*
 * Checks a weighing that arrives as named text fields against the WDATA schema before it is
 * stored. Each field's type must match its declared type, and texts, numbers and dates must parse
 * in the line or stored form. After that, the state and the dates it requires are checked.
 * incomingRefusal adds a lookup, through WDATA's status index, for another in-process record of
 * the same truck, and puts the table's order and position back afterwards.
 */
#include "weighing/IncomingWeighing.h"

#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace weighing {

namespace {

constexpr std::string_view kLineDate = "dd/mm/yyyy";

// A linear search of the schema's fields; nullptr for a name WDATA lacks, which weighingFault then
// skips.
const store::FieldDecl* wdataField(std::string_view name) {
    static const store::TableSchema& wdata = store::schemaOf("WData");
    for (const store::FieldDecl& f : wdata.fields)
        if (f.name == name) return &f;
    return nullptr;
}

bool hasControlByte(std::string_view text) {
    for (char c : text)
        if (xbase::isControl(c)) return true;
    return false;
}

// Blanks (no value), or an optional minus, digits and at most one decimal point with a
// digit somewhere; on a record line also a column of asterisks.
bool isNumberText(std::string_view text, DateForm form) {
    text = xbase::trimBlanks(text);
    if (text.empty()) return true;
    // Only on a line does a column made only of asterisks pass, such as "****".
    if (form == DateForm::Line && text.find_first_not_of('*') == std::string_view::npos) return true;
    // Only one leading minus is removed, so "--5" fails at the second minus; "-" alone has no
    // digit and fails. Example: "12.5" passes, "1.2.3" fails at the second point.
    if (text.front() == '-') text.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : text) {
        if (xbase::isDigit(c))
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// The day a date text names: 0 for none (blanks), -1 for a text that is no date.
std::int32_t dayOf(std::string_view text, DateForm form) {
    if (form == DateForm::Line) {
        // "/  /" is the empty line date, with blanks between the slashes.
        if (xbase::trimBlanks(text) == "/  /" || xbase::trimBlanks(text).empty()) return 0;
        const std::int32_t d = xbase::ctod(text, kLineDate, 1900);
        // A day is accepted only when formatting it back gives the very same text, so any other
        // spelling or padding of a date counts as no date.
        return d > 0 && xbase::dtoc(d, kLineDate) == text ? d : -1;
    }
    if (xbase::trimBlanks(text).empty()) return 0;
    const std::int32_t d = xbase::stod(text);
    // The same round trip for the stored "yyyymmdd" form.
    return d > 0 && xbase::dtos(d) == text ? d : -1;
}

std::string shown(std::string_view text) { return std::string(xbase::trimBlanks(text)); }

// The order of WDATA's status index (its first index file), 0 when it is not open.
int statusOrder(store::Table& wdata) {
    // The expected file name comes from the first declared index, lowercased, plus ".ntx". It is
    // compared without regard to case against the last part of each open order's path, split at
    // either kind of slash.
    const std::string want = xbase::lowerAscii(store::schemaOf("WData").indexes.front().file) + ".ntx";
    for (int order = 1; order <= wdata.orderCount(); ++order) {
        const std::string& path = wdata.index(order).path();
        const std::size_t slash = path.find_last_of("/\\");
        if (xbase::lowerAscii(slash == std::string::npos ? path : path.substr(slash + 1)) == want) return order;
    }
    return 0;
}

const IncomingField* fieldOf(const std::vector<IncomingField>& fields, std::string_view name) {
    for (const IncomingField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

std::optional<std::string> weighingFault(const std::vector<IncomingField>& fields, DateForm dates) {
    // Both stay 0 when the date field is absent or blank; the checks after the loop rely on that.
    std::int32_t dayIn = 0, dayOut = 0;
    for (const IncomingField& in : fields) {
        const store::FieldDecl* def = wdataField(in.name);
        if (!def) continue;
        const std::string name(in.name);
        // A type mismatch is reported before the content is looked at.
        if (in.type != def->type) {
            switch (def->type) {
                case 'N': return name + " IS NO NUMBER";
                case 'D': return name + " IS NO DATE";
                default: return name + " IS NO TEXT";
            }
        }
        switch (def->type) {
            case 'C':
                if (hasControlByte(in.text)) return name + " HOLDS A CONTROL BYTE";
                break;
            case 'N':
                if (!isNumberText(in.text, dates)) return name + " " + shown(in.text) + " IS NO NUMBER";
                break;
            case 'D': {
                const std::int32_t d = dayOf(in.text, dates);
                if (d < 0) return name + " " + shown(in.text) + " IS NO DATE";
                if (in.name == "DAYIN") dayIn = d;
                if (in.name == "DAYOUT") dayOut = d;
                break;
            }
        }
    }
    const IncomingField* stat = fieldOf(fields, "STAT");
    const std::string_view state = stat ? stat->text : std::string_view();
    if (shown(state).empty()) return std::string("NO STATE");
    // The comparison uses the untrimmed text, so " 1" fails here even though the trimmed state
    // shown in the message reads 1.
    if (state != "1" && state != "2") return "STAT " + shown(state) + " IS NO STATE";
    if (dayIn == 0) return std::string("NO WEIGH-IN DATE");
    if (state == "2" && dayOut == 0) return std::string("COMPLETED WITHOUT WEIGH-OUT DATE");
    return std::nullopt;
}

bool inProcessElsewhere(store::Table& wdata, std::string_view truck, std::uint32_t self) {
    const int order = statusOrder(wdata);
    if (order == 0) return false;
    const int wasOrder = wdata.order();
    const std::uint32_t wasAt = wdata.recno();
    // The key is status "1" followed by the truck padded to the TRUCK field's width. Example: "AB"
    // with width 10 gives "1AB" plus eight blanks.
    const std::string key = "1" + xbase::padTo(truck, static_cast<std::size_t>(wdataField("TRUCK")->len));
    wdata.setOrder(order);
    bool elsewhere = false;
    // The loop walks the records with this exact key and stops at the first one whose record
    // number differs from self.
    if (wdata.seekKey(key))
        for (; !wdata.eof() && wdata.currentKey(order) == key && !elsewhere; wdata.skip(1))
            elsewhere = wdata.recno() != self;
    // The order is restored before goTo, so the table ends both in its old order and on its old
    // record.
    wdata.setOrder(wasOrder);
    wdata.goTo(wasAt);
    return elsewhere;
}

std::optional<std::string> incomingRefusal(const std::vector<IncomingField>& fields, DateForm dates,
                                           store::Table& wdata, std::uint32_t self) {
    if (std::optional<std::string> fault = weighingFault(fields, dates)) return fault;
    const IncomingField* stat = fieldOf(fields, "STAT");
    const IncomingField* truck = fieldOf(fields, "TRUCK");
    // STAT is present here because weighingFault has already refused a missing or blank state.
    // Only a weighing in process is checked against the trucks in process.
    if (stat->text == "1" && truck && inProcessElsewhere(wdata, truck->text, self))
        return "TRUCK " + shown(truck->text) + " IS IN PROCESS HERE";
    return std::nullopt;
}

std::string weighingsRefused(int count) { return "WEIGHINGS REFUSED: " + std::to_string(count); }

}  // namespace weighing
