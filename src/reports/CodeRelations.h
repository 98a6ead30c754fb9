#pragma once
// The relations of a report's weighing table to the code tables: Cartype, Company,
// Product, Subcon and Userlist follow its CARTYPE, COMPANY, PRODUCT, SUBCON and STAFF
// fields, so a format may print Company->NAME beside the transaction.
//
// A related table is put on the transaction's code when an expression may read it (sync
// before a section prints or a condition is tested), not at every move of the weighing
// table: a report visits every record but prints a few, and a format reads only the
// tables it names. What the expressions see is the same.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Context.h"
#include "store/Table.h"

namespace reports {

class CodeRelations {
public:
    // The code tables must be open under their aliases (a missing one is left out). Only
    // those named somewhere in `texts` follow; all of them when a text holds a macro (&).
    CodeRelations(core::Context& cx, store::Table& parent, const std::vector<std::string>& texts);

    // Puts the related tables on the codes of the parent's current record (once per
    // record).
    void sync();
    // How many tables follow.
    std::size_t size() const { return children_.size(); }
    // Whether `text` may read a followed table (names one, or holds a macro).
    bool readBy(const std::string& text) const;

private:
    struct Child {
        store::Table* table;
        int field;          // in the parent
        std::string alias;  // upper case
    };
    store::Table& parent_;
    std::vector<Child> children_;
    std::uint32_t recno_ = 0;
    bool eof_ = false;
    bool synced_ = false;
};

}  // namespace reports
