#pragma once
// Record lines and their checksums: a record of an open table written as the line of its
// type, and a received line read back into field values. Every line ends with its
// checksum, the sum of the byte values (0..255) of everything before it, right-aligned in
// 6 characters, then carriage return and line feed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/RecordLayout.h"
#include "xbase/Value.h"

namespace store {
class Table;
}

namespace datalink {

// Sum of the byte values of `text`.
long lineChecksum(std::string_view text);
// The record type right-aligned in 2 characters (" 1").
std::string typeText(int type);
// Appends the checksum of `body` and the line end.
void finishLine(std::string& body);

// The caller's check of a received text: the sum of all but its last 8 characters equals
// the number in those 8 (6 digits, carriage return, line feed). An empty text holds.
bool checksumHolds(std::string_view text);

// The record type of a received line: the value of its first two characters when it is
// a whole number above 0 (" 1" .. " 9" from a host), otherwise 0.
int recordType(std::string_view line);

// What became of a number on the line: carried whole; rounded to fewer decimals than its
// column has; or too wide for its column (asterisks) or for the field it goes into, and
// so stored as 0.
enum class NumberFit { Whole, Rounded, AsZero };

// The numbers of record lines that did not go through whole, counted at each end.
struct ValueCounts {
    int rounded = 0;
    int asZero = 0;
    int total() const { return rounded + asZero; }
    void add(NumberFit fit);
    ValueCounts& operator+=(const ValueCounts& other);
    bool operator==(const ValueCounts&) const = default;
};

// What the operator is told of them, `verb` "SENT" or "RECEIVED":
// "VALUES NOT SENT IN FULL: 2 (1 ROUNDED, 1 AS 0)".
std::string valuesNotInFull(const ValueCounts& counts, std::string_view verb);

// Column texts as a record line carries them.
void appendTextColumn(std::string& out, std::string_view stored, int width);
// A number right-aligned with its decimals. A value too wide for its decimals is sent
// with as many decimals as fit (the receiver reads the numeric value; rounding keeps more
// of it than asterisks), as long as the rounded value still fits the field the value
// comes from (`fieldWidth` and `fieldDecimals`; 0: no field), whose twin it is written
// into at the other end. A value that cannot be written so is sent as its column's
// asterisks, which the other end reads as 0.
NumberFit appendNumberColumn(std::string& out, double value, int width, int decimals, int fieldWidth = 0,
                             int fieldDecimals = 0);
// dd/mm/yyyy; blanks around the slashes for the empty date.
void appendDateColumn(std::string& out, std::int32_t jdn);

// The current record of `table` as a line of `layout`, checksum and line end included;
// `counts`, when given, counts the numbers that did not go on the line whole.
std::string buildRecordLine(const RecordLayout& layout, store::Table& table, ValueCounts* counts = nullptr);

// A received line read into one value per column of its layout: texts as they stand,
// numbers by their value, dates read as dd/mm/yyyy. A number column of asterisks (a
// value its sender could not fit) reads as 0. `fits`, when given, gets one entry per
// column: how its number came (Whole for other columns): with fewer decimals than the
// column has (Rounded), or as asterisks (AsZero). nullopt when the line is not exactly as
// long as a line of that layout.
std::optional<std::vector<xbase::Value>> readRecordLine(const RecordLayout& layout, std::string_view line,
                                                        std::vector<NumberFit>* fits = nullptr);

// The merge key of a received line of `layout` (its index key, built from the line):
// weighings the entry date as yyyymmdd, TMIN and TICKET1; audit records date and time;
// the code tables their code column.
std::string mergeKey(const RecordLayout& layout, std::string_view line);

}  // namespace datalink
