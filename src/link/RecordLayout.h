#pragma once
// The nine record types of the site link: which table each one carries (a table of
// store/Schemas), in which of its index orders, and the columns of its record line
// (field, width, kind, decimals).
// The host reads a table through this, the caller writes one; both build and read lines
// from the same columns, so the two sides cannot disagree on a column.
// (The namespace is datalink: the name "link" is taken by the POSIX function.)
#include <cstddef>
#include <string_view>
#include <vector>

#include "store/Schemas.h"

namespace datalink {

enum class ColumnKind : char { Text = 'C', Number = 'N', Date = 'D' };

struct Column {
    std::string_view field;  // the table's field name
    int width = 0;           // characters on the line
    ColumnKind kind = ColumnKind::Text;
    int decimals = 0;  // numbers only
    int start = 0;     // first column on the line, 1-based (filled from the widths)
};

// Columns 1-2 of every record line hold the type, right-aligned.
inline constexpr int kTypeWidth = 2;
// The checksum follows the last field, right-aligned in 6 characters.
inline constexpr int kChecksumWidth = 6;
inline constexpr std::string_view kLineEnd = "\r\n";

// The nine data sets of the link by their record type, which is also each one's position
// in the pull's selection.
enum DataSet : int {
    kWeighingData = 1,
    kAuditTrail = 2,
    kCompanyTable = 3,
    kProductTable = 4,
    kTypeTable = 5,
    kTruckTable = 6,
    kSiteTable = 7,
    kUserTable = 8,
    kReportTable = 9,
};

struct RecordLayout {
    int type = 0;                               // a DataSet, 1..9
    const store::TableSchema* table = nullptr;  // its file, folder and indexes
    std::string_view indexFile;                 // its index the host sends in and the caller merges by
    std::string_view title;                     // name the table-opening messages show
    std::string_view appendField;               // the field a new record gets first (its key field)
    std::vector<Column> columns;

    // First column of the checksum (1-based), e.g. 267 for weighings.
    int checksumColumn() const;
    // Bytes of a whole line: type, fields, checksum, carriage return and line feed.
    std::size_t lineLength() const;
    // The column of a field; nullptr when the layout has none of that name.
    const Column* column(std::string_view field) const;
};

inline constexpr int kFirstType = kWeighingData;
inline constexpr int kLastType = kReportTable;

// The layout of type 1..9; nullptr for any other number.
const RecordLayout* findLayout(int type);
// The same; std::out_of_range for another number.
const RecordLayout& layoutOf(int type);

}  // namespace datalink
