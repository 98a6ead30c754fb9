/*
 * Picks the code tables that a report's texts may read, and keeps them on the weighing record's
 * codes. The constructor keeps each relation whose table is open and whose field the parent has,
 * when the upper-cased texts name its alias or hold a macro. sync() seeks every kept table on the
 * parent's raw field text.
 */
#include "reports/CodeRelations.h"

#include "xbase/Text.h"

namespace reports {

CodeRelations::CodeRelations(core::Context& cx, store::Table& parent, const std::vector<std::string>& texts)
    : parent_(parent) {
    static const struct {
        const char* alias;
        const char* field;
    } kRelations[] = {{"Cartype", "CARTYPE"},
                      {"Company", "COMPANY"},
                      {"Product", "PRODUCT"},
                      {"Subcon", "SUBCON"},
                      {"Userlist", "STAFF"}};
    std::string all;
    for (const std::string& t : texts) all += xbase::upperAscii(t) + '\n';
    // A macro can name any table at run time, so a single & anywhere keeps every relation.
    const bool macro = all.find('&') != std::string::npos;
    for (const auto& r : kRelations) {
        store::Table* child = cx.areas().tableOf(r.alias);
        const int field = parent.fieldIndex(r.field);
        if (!child || field < 0) continue;
        const std::string alias = xbase::upperAscii(r.alias);
        if (macro || all.find(alias) != std::string::npos) children_.push_back({child, field, alias});
    }
}

bool CodeRelations::readBy(const std::string& text) const {
    const std::string upper = xbase::upperAscii(text);
    if (children_.empty()) return false;
    if (upper.find('&') != std::string::npos) return true;
    for (const Child& c : children_)
        if (upper.find(c.alias) != std::string::npos) return true;
    return false;
}

void CodeRelations::sync() {
    if (children_.empty()) return;
    // Repeated calls on the same record and end-of-file state skip the seeks.
    if (synced_ && parent_.recno() == recno_ && parent_.eof() == eof_) return;
    for (const Child& c : children_) c.table->seek(xbase::Value::text(parent_.raw(c.field)));
    recno_ = parent_.recno();
    eof_ = parent_.eof();
    synced_ = true;
}

}  // namespace reports
