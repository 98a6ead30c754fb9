/*
 * Reads the Audit table of a folder, opened shared, from top to end, and turns each record into
 * one string of five trimmed fields joined by "|".
 */
#include "AuditRecords.h"

#include "store/Table.h"
#include "xbase/Text.h"

namespace testsupport {

std::vector<std::string> auditRecords(const std::string& folder) {
    auto a = store::Table::open(folder + "/Audit", store::OpenMode{true, true});
    std::vector<std::string> out;
    // The field's number is looked up by name for each record, and only trailing blanks are
    // removed from its raw text.
    auto field = [&](const char* f) { return xbase::trimTrailing(a->raw(a->fieldIndex(f))); };
    for (a->goTop(); !a->eof(); a->skip())
        out.push_back(field("DESCRIP") + "|" + field("OLDDATA") + "|" + field("NEWDATA") + "|" + field("TICKET") + "|" +
                      field("STAFF"));
    return out;
}

}  // namespace testsupport
