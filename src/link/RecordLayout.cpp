/*
 * Builds the nine record layouts once, on first use, and looks them up by record type. Each
 * layout's columns are laid end to end from column 3, after the two-character type, so a column's
 * start follows from the widths before it. The checksum column and the line length follow from the
 * last column. findLayout picks a layout by its position in the vector, so the order in which
 * makeLayouts adds them is what ties a type to its table.
 */
#include "link/RecordLayout.h"

#include <stdexcept>

namespace datalink {

namespace {

// Short kind names keep the column lists readable. Each column is written as field, width, kind
// and, for numbers, decimals.
constexpr ColumnKind C = ColumnKind::Text;
constexpr ColumnKind N = ColumnKind::Number;
constexpr ColumnKind D = ColumnKind::Date;

// Fills each column's start from the widths, in list order, beginning at kTypeWidth + 1 (column
// 3). It then resolves the table's schema and the named index and keeps that index's file name.
RecordLayout make(int type, std::string_view table, std::string_view indexFile, std::string_view title,
                  std::string_view appendField, std::vector<Column> columns) {
    int at = kTypeWidth + 1;
    for (Column& c : columns) {
        c.start = at;
        at += c.width;
    }
    const store::TableSchema& schema = store::schemaOf(table);
    return RecordLayout{type, &schema, store::indexOf(schema, indexFile).file, title, appendField, std::move(columns)};
}

// A code table is merged by an index named like the table itself, and a new record gets its CODE
// first.
RecordLayout code(int type, std::string_view table, std::string_view title, std::vector<Column> columns) {
    return make(type, table, table, title, "CODE", std::move(columns));
}

// The layouts are pushed in DataSet order, 1 to 9. findLayout takes entry type - 1, so inserting
// or reordering one here gives every later type another table's columns.
std::vector<RecordLayout> makeLayouts() {
    std::vector<RecordLayout> all;
    // The weighing fields total 264 characters, so from column 3 the last field, SCALEOUT, ends at
    // column 266.
    all.push_back(make(
        kWeighingData, "WData", "wdata2", "WDATA", "STAT",
        {{"STAT", 1, C},       {"TRUCK", 20, C},    {"CARTYPE", 10, C},   {"COMPANY", 10, C},   {"PRODUCT", 10, C},
         {"SUBCON", 10, C},    {"REMARK1", 20, C},  {"REMARK2", 20, C},   {"REMARK3", 20, C},   {"FACTOR", 1, C},
         {"VATCASE", 1, C},    {"PRICE", 10, N, 4}, {"RATE", 10, N, 3},   {"VAT_R", 10, N, 2},  {"TICKET1", 10, C},
         {"DAYIN", 10, D},     {"TMIN", 8, C},      {"W1", 6, N, 0},      {"TICKET2", 10, C},   {"DAYOUT", 10, D},
         {"TMOUT", 8, C},      {"W2", 6, N, 0},     {"ADJ_W1", 10, N, 4}, {"ADJ_W2", 10, N, 4}, {"ADJ_M", 10, N, 4},
         {"STAFF", 6, C},      {"PROCESS", 1, C},   {"PRINT1", 2, N, 0},  {"PRINT2", 2, N, 0},  {"SCALEIN", 1, N, 0},
         {"SCALEOUT", 1, N, 0}}));
    all.push_back(make(kAuditTrail, "Audit", "Audit", "AUDIT", "DATE",
                       {{"DATE", 10, D},
                        {"TIME", 8, C},
                        {"TICKET", 10, C},
                        {"STAFF", 6, C},
                        {"DESCRIP", 20, C},
                        {"OLDDATA", 20, C},
                        {"NEWDATA", 20, C}}));
    all.push_back(code(kCompanyTable, "Company", "COMPANY",
                       {{"CODE", 10, C},
                        {"NAME", 60, C},
                        {"ADDR1", 60, C},
                        {"ADDR2", 60, C},
                        {"PLACE1", 60, C},
                        {"PLACE2", 60, C},
                        {"REMARKS", 60, C}}));
    all.push_back(code(kProductTable, "Product", "PRODUCT",
                       {{"CODE", 10, C},
                        {"NAME", 60, C},
                        {"RATE", 10, N, 3},
                        {"PRICE_K", 10, N, 3},
                        {"PRICE_T", 10, N, 3},
                        {"PRICE_Q", 10, N, 3},
                        {"PRICE_C", 10, N, 3},
                        {"REMARKS", 60, C}}));
    all.push_back(code(kTypeTable, "Cartype", "CARTYPE",
                       {{"CODE", 10, C},
                        {"NAME", 60, C},
                        {"QIN", 10, N, 0},
                        {"QOUT", 10, N, 0},
                        {"FACTOR", 1, C},
                        {"LDATE", 10, D},
                        {"REMARKS", 60, C}}));
    all.push_back(code(kTruckTable, "TruckDT", "TRUCKDT",
                       {{"CODE", 20, C},
                        {"NAME", 60, C},
                        {"DRIVER", 60, C},
                        {"WEIGHT", 10, N, 0},
                        {"LDATE", 10, D},
                        {"REMARKS", 60, C}}));
    all.push_back(code(kSiteTable, "Subcon", "SUBCON",
                       {{"CODE", 10, C}, {"NAME", 60, C}, {"DESCRIP", 60, C}, {"REMARKS", 60, C}}));
    all.push_back(code(kUserTable, "Userlist", "USERLIST",
                       {{"CODE", 6, C}, {"NAME", 60, C}, {"TRUSTEE", 80, C}, {"PASS_W", 6, C}, {"REMARKS", 60, C}}));
    all.push_back(code(kReportTable, "Replist", "REPLIST", {{"CODE", 8, C}, {"NAME", 60, C}}));
    return all;
}

}  // namespace

// The column just after the last field: for weighings 266 + 1 = 267. back() needs at least one
// column, and every layout above has one.
int RecordLayout::checksumColumn() const {
    const Column& last = columns.back();
    return last.start + last.width;
}

// Checksum column minus one is the count of characters before the checksum. For weighings that
// gives 266 + 6 + 2 = 274 bytes.
std::size_t RecordLayout::lineLength() const {
    return static_cast<std::size_t>(checksumColumn() - 1 + kChecksumWidth) + kLineEnd.size();
}

// A linear search by exact field name; the first column of that name is returned.
const Column* RecordLayout::column(std::string_view field) const {
    for (const Column& c : columns)
        if (c.field == field) return &c;
    return nullptr;
}

const RecordLayout* findLayout(int type) {
    // Built on the first call and shared afterwards. The range check keeps the index inside the
    // nine entries.
    static const std::vector<RecordLayout> all = makeLayouts();
    if (type < kFirstType || type > kLastType) return nullptr;
    return &all[static_cast<std::size_t>(type - kFirstType)];
}

const RecordLayout& layoutOf(int type) {
    const RecordLayout* l = findLayout(type);
    if (!l) throw std::out_of_range("no record type " + std::to_string(type));
    return *l;
}

}  // namespace datalink
