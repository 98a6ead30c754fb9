/*
 * Holds every site table as one list of plain data, built once, and answers lookups in it by name
 * without regard to case. It also describes the per-user work tables and creates any described
 * table with its index files. The lookup functions return references and pointers into the one
 * static list, so these stay valid for the rest of the program. createTable makes the empty table
 * file first, then opens it exclusively and builds each declared index from it.
 */
#include "store/Schemas.h"

#include <strings.h>

#include <stdexcept>

#include "store/Table.h"

namespace store {

namespace {

std::vector<TableSchema> makeSchemas() {
    // Every code table follows one pattern: folder CDRV1, alias equal to its name, and one index
    // file of that same name keyed on "code". For example, code("Subcon", ...) gives the index
    // file "Subcon" with the key "code".
    auto code = [](const std::string& name, std::vector<FieldDecl> fields) {
        return TableSchema{name, "CDRV1", name, std::move(fields), {{name, "code"}}};
    };
    std::vector<TableSchema> s;
    // Keys are text made by joining fields, so the field widths set the key length: stat+truck is
    // 1+20 = 21 bytes, and dtos(dayin)+tmin+ticket1 is 8+8+10 = 26 bytes. Changing a field width
    // here changes the key size, and addIndex checks that size against every existing index file.
    s.push_back(
        TableSchema{"WData",
                    "CDRV2",
                    "WDATA",
                    {{"STAT", 'C', 1},      {"TRUCK", 'C', 20},     {"CARTYPE", 'C', 10},    {"COMPANY", 'C', 10},
                     {"PRODUCT", 'C', 10},  {"SUBCON", 'C', 10},    {"REMARK1", 'C', 20},    {"REMARK2", 'C', 20},
                     {"REMARK3", 'C', 20},  {"FACTOR", 'C', 1},     {"VATCASE", 'C', 1},     {"PRICE", 'N', 12, 4},
                     {"RATE", 'N', 10, 3},  {"VAT_R", 'N', 10, 2},  {"TICKET1", 'C', 10},    {"DAYIN", 'D', 8},
                     {"TMIN", 'C', 8},      {"W1", 'N', 6, 0},      {"TICKET2", 'C', 10},    {"DAYOUT", 'D', 8},
                     {"TMOUT", 'C', 8},     {"W2", 'N', 6, 0},      {"ADJ_W1", 'N', 12, 4},  {"ADJ_W2", 'N', 12, 4},
                     {"ADJ_M", 'N', 12, 4}, {"STAFF", 'C', 6},      {"PROCESS", 'C', 1},     {"PRINT1", 'N', 2, 0},
                     {"PRINT2", 'N', 2, 0}, {"SCALEIN", 'N', 1, 0}, {"SCALEOUT", 'N', 1, 0}, {"LINK", 'C', 20}},
                    {{"wdata", "stat+truck"}, {"wdata2", "dtos(dayin)+tmin+ticket1"}}});
    // The key dtos(date)+time is 8+8 = 16 bytes long.
    s.push_back(TableSchema{"Audit",
                            "CDRV2",
                            "Audit",
                            {{"DATE", 'D', 8},
                             {"TIME", 'C', 8},
                             {"TICKET", 'C', 10},
                             {"STAFF", 'C', 6},
                             {"DESCRIP", 'C', 20},
                             {"OLDDATA", 'C', 20},
                             {"NEWDATA", 'C', 20}},
                            {{"Audit", "dtos(date)+time"}}});
    s.push_back(code("Company", {{"CODE", 'C', 10},
                                 {"NAME", 'C', 60},
                                 {"ADDR1", 'C', 60},
                                 {"ADDR2", 'C', 60},
                                 {"PLACE1", 'C', 60},
                                 {"PLACE2", 'C', 60},
                                 {"REMARKS", 'C', 60}}));
    s.push_back(code("Product", {{"CODE", 'C', 10},
                                 {"NAME", 'C', 60},
                                 {"RATE", 'N', 10, 3},
                                 {"PRICE_K", 'N', 10, 3},
                                 {"PRICE_T", 'N', 10, 3},
                                 {"PRICE_Q", 'N', 10, 3},
                                 {"PRICE_C", 'N', 10, 3},
                                 {"REMARKS", 'C', 60}}));
    s.push_back(code("Cartype", {{"CODE", 'C', 10},
                                 {"NAME", 'C', 60},
                                 {"QIN", 'N', 10, 0},
                                 {"QOUT", 'N', 10, 0},
                                 {"FACTOR", 'C', 1},
                                 {"LDATE", 'D', 8},
                                 {"REMARKS", 'C', 60}}));
    s.push_back(code("TruckDT", {{"CODE", 'C', 20},
                                 {"NAME", 'C', 60},
                                 {"DRIVER", 'C', 60},
                                 {"WEIGHT", 'N', 10, 0},
                                 {"LDATE", 'D', 8},
                                 {"REMARKS", 'C', 60}}));
    s.push_back(code("Subcon", {{"CODE", 'C', 10}, {"NAME", 'C', 60}, {"DESCRIP", 'C', 60}, {"REMARKS", 'C', 60}}));
    s.push_back(
        code("Userlist",
             {{"CODE", 'C', 6}, {"NAME", 'C', 60}, {"TRUSTEE", 'C', 80}, {"PASS_W", 'C', 6}, {"REMARKS", 'C', 60}}));
    s.push_back(code("Replist", {{"CODE", 'C', 8}, {"NAME", 'C', 60}}));
    // The counter table declares no index, so createTable stops once the table file is written.
    s.push_back(TableSchema{"consec", "CDRV1", "CONSEC", {{"CODE", 'C', 10}}, {}});
    return s;
}

}  // namespace

const std::vector<TableSchema>& siteSchemas() {
    // A function-local static is initialized once, on the first call, even when threads race to
    // make that call.
    static const std::vector<TableSchema> all = makeSchemas();
    return all;
}

const TableSchema* findSchema(std::string_view name) {
    // Sizes are compared before strncasecmp. Otherwise a prefix would match, because strncasecmp
    // only compares name.size() bytes: "WDat" would find "WData". The first matching entry is the
    // one returned.
    for (const TableSchema& t : siteSchemas())
        if (t.name.size() == name.size() && ::strncasecmp(t.name.data(), name.data(), name.size()) == 0) return &t;
    return nullptr;
}

const TableSchema& schemaOf(std::string_view name) {
    if (const TableSchema* t = findSchema(name)) return *t;
    throw std::out_of_range("no table " + std::string(name));
}

const IndexDecl& indexOf(const TableSchema& table, std::string_view file) {
    // Uses the same exact-length, case-blind comparison as findSchema, applied to the table's
    // index file names.
    for (const IndexDecl& ix : table.indexes)
        if (ix.file.size() == file.size() && ::strncasecmp(ix.file.data(), file.data(), file.size()) == 0) return ix;
    throw std::out_of_range("no index " + std::string(file) + " of " + table.name);
}

TableSchema workTableSchema(char kind, std::string_view user, std::string_view sortKey, std::string_view alias) {
    // Every blank is removed, not just those at the ends: a user code "AB 1 " gives "AB1", and so
    // the table names "P_AB1", "R_AB1" and "D_AB1".
    std::string u;
    for (char c : user)
        if (c != ' ') u += c;
    TableSchema t;
    t.folder = "CDRV4";
    // Only 'P' and 'R' (in either case) are tested; any other kind, 'D' included, gives the report
    // table.
    switch (kind) {
        case 'P':
        case 'p':
            t.name = "P_" + u;
            t.alias = "ticprn";
            t.fields = {{"Code", 'C', 200}};
            break;
        case 'R':
        case 'r':
            t.name = "R_" + u;
            t.alias = "RepPrn";
            t.fields = {{"Code", 'C', 200}};
            break;
        default:
            t.name = "D_" + u;
            t.alias = "RepData";
            t.fields = {{"TRUCK", 'C', 20},    {"CARTYPE", 'C', 10},   {"CARNAME", 'C', 40},   {"COMPANY", 'C', 10},
                        {"COMNAME", 'C', 50},  {"PRODUCT", 'C', 10},   {"PRONAME", 'C', 50},   {"SUBCON", 'C', 10},
                        {"SUBNAME", 'C', 50},  {"REMARK1", 'C', 20},   {"REMARK2", 'C', 20},   {"REMARK3", 'C', 20},
                        {"FACTOR", 'C', 1},    {"VATCASE", 'C', 1},    {"PRICE", 'N', 12, 4},  {"RATE", 'N', 10, 3},
                        {"VAT_R", 'N', 10, 2}, {"TICKET1", 'C', 10},   {"DAYIN", 'D', 8},      {"TMIN", 'C', 8},
                        {"W1", 'N', 6, 0},     {"TICKET2", 'C', 10},   {"DAYOUT", 'D', 8},     {"TMOUT", 'C', 8},
                        {"W2", 'N', 6, 0},     {"ADJ_W1", 'N', 12, 4}, {"ADJ_W2", 'N', 12, 4}, {"ADJ_M", 'N', 12, 4},
                        {"NET", 'N', 10, 2},   {"QTY", 'N', 12, 4},    {"UNIT", 'N', 12, 4},   {"AMOUNT", 'N', 16, 4},
                        {"TOTAL", 'N', 16, 4}, {"AMVAT", 'N', 16, 4},  {"GTOTAL", 'N', 16, 4}, {"STAFF", 'C', 6},
                        {"STFNAME", 'C', 30}};
            // The single index is named after the table itself, so "D_AB1" gets an index file
            // "D_AB1" once createTable adds its extension.
            if (!sortKey.empty()) t.indexes.push_back({t.name, std::string(sortKey)});
            break;
    }
    // The alias override is applied after the switch, so it holds for every kind.
    if (!alias.empty()) t.alias = std::string(alias);
    return t;
}

void createTable(const TableSchema& schema, const std::string& folder) {
    std::string base = folder.empty() ? std::string() : folder;
    // A separator is added only when the folder does not already end in one: "data" becomes
    // "data/". An empty folder stays empty, so the names resolve relative to the current path.
    if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
    // An extension is added only when the name has no dot. The DbfFile::create call that follows
    // replaces any existing file of that name.
    std::string dbf = resolveFile(base + schema.name, ".dbf");
    DbfFile::create(dbf, schema.fields);
    if (schema.indexes.empty()) return;
    // The table is opened exclusive and writable, so createIndexes builds without taking the
    // shared-table lock.
    auto t = Table::open(dbf, OpenMode{false, false}, schema.alias);
    std::vector<Table::IndexRequest> req;
    // Index files go in the same folder as the table; createIndexes adds ".ntx" to each file name.
    for (const IndexDecl& ix : schema.indexes) req.push_back({base + ix.file, ix.key});
    t->createIndexes(req);
    // close() is called explicitly so that its errors reach the caller; the Table destructor
    // discards them.
    t->close();
}

}  // namespace store
