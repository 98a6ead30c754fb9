/*
 * Turns a table's current record into a fixed-width record line, and a received line back into
 * values, following the columns of a RecordLayout. A line holds the type in two characters, each
 * column at its layout start, then the checksum from finishLine and the line end. checksumHolds
 * and readRecordLine test a received line against that shape, and mergeKey cuts an index key
 * straight from the text. Numbers that do not fit go out with fewer decimals or as asterisks, and
 * each NumberFit is tallied in ValueCounts.
 */
#include "link/RecordLine.h"

#include <cstdio>

#include "store/Table.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace datalink {

namespace {

constexpr std::string_view kDateFormat = "dd/mm/yyyy";

// Starts are 1-based, and the line must reach the column; readRecordLine checks the exact length
// first.
std::string_view columnOf(std::string_view line, const Column& c) {
    return line.substr(static_cast<std::size_t>(c.start - 1), static_cast<std::size_t>(c.width));
}

// A column of blanks only is not asterisks, so an empty number column is never counted AsZero.
bool allAsterisks(std::string_view s) {
    s = xbase::trimBlanks(s);
    if (s.empty()) return false;
    for (char ch : s)
        if (ch != '*') return false;
    return true;
}

// The digits after the decimal point of a number column's text.
int decimalsOf(std::string_view text) {
    // For example, "  12.50" gives 2 and "12" gives 0: the count of decimals the sender managed to
    // write.
    text = xbase::trimBlanks(text);
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace

long lineChecksum(std::string_view text) {
    long sum = 0;
    // Bytes are summed as unsigned values, 0..255, so characters above 127 add the same amount
    // wherever the code is built.
    for (char c : text) sum += static_cast<unsigned char>(c);
    return sum;
}

std::string typeText(int type) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%*d", kTypeWidth, type);
    return buf;
}

void finishLine(std::string& body) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*ld", kChecksumWidth, lineChecksum(body));
    body += buf;
    body += kLineEnd;
}

bool checksumHolds(std::string_view text) {
    constexpr std::size_t kTail = kChecksumWidth + kLineEnd.size();
    // The last 8 bytes are the checksum and the line end. A text of 8 bytes or fewer has an empty
    // body (sum 0). For example, a body "AB" sums 65 + 66 = 131 and holds with the tail "
    // 131\r\n".
    std::string_view body = text.size() > kTail ? text.substr(0, text.size() - kTail) : std::string_view();
    std::string_view tail = text.substr(body.size());
    // The number is read as the runtime's VAL reads it: blanks, digits, the rest ignored.
    return static_cast<double>(lineChecksum(body)) == xbase::textToNumber(tail);
}

int recordType(std::string_view line) {
    // Only the first two characters count. After trimming, any non-digit makes the type 0.
    std::string_view head = xbase::trimBlanks(line.substr(0, kTypeWidth));
    if (head.empty()) return 0;
    int n = 0;
    for (char c : head) {
        if (!xbase::isDigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

void appendTextColumn(std::string& out, std::string_view stored, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    out.append(stored.substr(0, w));
    if (stored.size() < w) out.append(w - stored.size(), ' ');
}

void ValueCounts::add(NumberFit fit) {
    if (fit == NumberFit::Rounded) ++rounded;
    if (fit == NumberFit::AsZero) ++asZero;
}

ValueCounts& ValueCounts::operator+=(const ValueCounts& other) {
    rounded += other.rounded;
    asZero += other.asZero;
    return *this;
}

std::string valuesNotInFull(const ValueCounts& counts, std::string_view verb) {
    return "VALUES NOT " + std::string(verb) + " IN FULL: " + std::to_string(counts.total()) + " (" +
           std::to_string(counts.rounded) + " ROUNDED, " + std::to_string(counts.asZero) + " AS 0)";
}

NumberFit appendNumberColumn(std::string& out, double value, int width, int decimals, int fieldWidth,
                             int fieldDecimals) {
    const xbase::Value v = xbase::Value::number(value, decimals);
    // Tries the column's decimals first, then one fewer each time. For example, 123456.78 in a
    // width-10, 4-decimal column needs 11 characters, so "123456.780" goes out at 3 decimals as
    // Rounded.
    for (int dec = decimals; dec >= 0; --dec) {
        const std::string text = xbase::formatNumber(v, width, dec);
        if (text.find('*') != std::string::npos) continue;
        // Rounded up past what the field holds (9999999.9999 as 10000000.0): no value
        // the other end could store.
        if (fieldWidth > 0 &&
            xbase::formatNumber(xbase::Value::number(xbase::textToNumber(text), dec), fieldWidth, fieldDecimals)
                    .find('*') != std::string::npos)
            break;
        out += text;
        return dec == decimals ? NumberFit::Whole : NumberFit::Rounded;
    }
    // Either no decimal count fitted, or the rounded value overflowed the field. The column is
    // then filled with asterisks, which the reader takes as 0.
    out.append(static_cast<std::size_t>(width), '*');
    return NumberFit::AsZero;
}

void appendDateColumn(std::string& out, std::int32_t jdn) { xbase::appendDtoc(out, jdn, kDateFormat); }

std::string buildRecordLine(const RecordLayout& layout, store::Table& table, ValueCounts* counts) {
    std::string line;
    line.reserve(layout.lineLength());
    line += typeText(layout.type);
    for (const Column& c : layout.columns) {
        const int f = table.fieldIndex(c.field);
        if (f < 0) {  // a table without the field sends an empty column
            switch (c.kind) {
                // The fit of this zero is dropped, so only fields the table has add to counts.
                case ColumnKind::Number: appendNumberColumn(line, 0, c.width, c.decimals); break;
                case ColumnKind::Date: appendDateColumn(line, 0); break;
                case ColumnKind::Text: appendTextColumn(line, {}, c.width); break;
            }
            continue;
        }
        const store::FieldDef& field = table.fields()[static_cast<std::size_t>(f)];
        const char fieldType = field.type;
        switch (c.kind) {
            case ColumnKind::Text: appendTextColumn(line, table.raw(f), c.width); break;
            case ColumnKind::Number: {
                // A numeric field is read by value and checked against its own width and decimals.
                // A field of another type has its text parsed, and no field limit applies.
                double v = fieldType == 'N' ? table.get(f).num() : xbase::textToNumber(table.raw(f));
                const NumberFit fit = fieldType == 'N'
                                          ? appendNumberColumn(line, v, c.width, c.decimals, field.len, field.dec)
                                          : appendNumberColumn(line, v, c.width, c.decimals);
                if (counts) counts->add(fit);
                break;
            }
            case ColumnKind::Date: {
                // A date field gives its day number; another field's stored text is converted by
                // xbase::stod.
                std::int32_t jdn = fieldType == 'D' ? table.get(f).jdn() : xbase::stod(table.raw(f));
                appendDateColumn(line, jdn);
                break;
            }
        }
    }
    finishLine(line);
    return line;
}

std::optional<std::vector<xbase::Value>> readRecordLine(const RecordLayout& layout, std::string_view line,
                                                        std::vector<NumberFit>* fits) {
    // A line of any other length is refused whole, so every column cut below lies inside the line.
    if (line.size() != layout.lineLength()) return std::nullopt;
    std::vector<xbase::Value> values;
    values.reserve(layout.columns.size());
    if (fits) fits->assign(layout.columns.size(), NumberFit::Whole);
    for (const Column& c : layout.columns) {
        std::string_view text = columnOf(line, c);
        const std::size_t i = values.size();
        switch (c.kind) {
            case ColumnKind::Text: values.push_back(xbase::Value::text(text)); break;
            case ColumnKind::Number:
                // The runtime's VAL reads asterisks as 0, and so does this.
                values.push_back(xbase::Value::number(xbase::textToNumber(text), c.width, c.decimals));
                // Asterisks are tested first: they have no decimal point and would otherwise count
                // as Rounded.
                if (fits && allAsterisks(text))
                    (*fits)[i] = NumberFit::AsZero;
                else if (fits && decimalsOf(text) < c.decimals)
                    (*fits)[i] = NumberFit::Rounded;
                break;
            case ColumnKind::Date: values.push_back(xbase::Value::date(xbase::ctod(text, kDateFormat, 1900))); break;
        }
    }
    return values;
}

std::string mergeKey(const RecordLayout& layout, std::string_view line) {
    // Each field named below must be in the layout, because column() returns nullptr otherwise.
    // Text columns keep their blanks, so keys of one type share one length.
    auto col = [&](std::string_view field) { return std::string(columnOf(line, *layout.column(field))); };
    // The date goes through dtos, so the key begins with year, month and day rather than the
    // line's day-first order.
    auto date = [&](std::string_view field) { return xbase::dtos(xbase::ctod(col(field), kDateFormat, 1900)); };
    switch (layout.type) {
        case kWeighingData: return date("DAYIN") + col("TMIN") + col("TICKET1");
        case kAuditTrail: return date("DATE") + col("TIME");
        default: return col("CODE");
    }
}

}  // namespace datalink
