/*
 * Keeps one owned Table per work area in a fixed array indexed 1..kMaxAreas, with slot 0 unused
 * and selected_ naming the current area. A name reaches an area through resolve, which takes
 * either a number written as text or an alias matched without regard to case by areaOf. Every open
 * and close raises gen_, and readField uses that counter to decide whether the area and field
 * index cached in an xbase::FieldCache still hold. Only use and close fill or empty a slot, and
 * close first drops the relations other tables have into the table it closes.
 */
#include "store/WorkAreas.h"

#include <strings.h>
#include <cctype>

#include "store/StoreError.h"

namespace store {

// A destructor must not throw, so a close failure here is lost; a caller that needs to see it
// calls closeAll itself first.
WorkAreas::~WorkAreas() {
    try {
        closeAll();
    } catch (...) {
        // closeAll() explicitly to see errors
    }
}

void WorkAreas::select(int area) {
    // With every area taken, freeArea gives 0, which then fails the range test below and throws
    // EG_NOALIAS.
    if (area == 0) area = freeArea();
    if (area < 1 || area > kMaxAreas) {
        xbase::Error e(xbase::EG_NOALIAS, "BASE", 1002, "Alias does not exist", std::to_string(area));
        throw e;
    }
    selected_ = area;
}

// Trims spaces, then reads all-digit text as an area number and anything else as an alias. For
// example "  7 " gives 7, "300" gives 0, and "0001" gives 0 because more than three digits are
// never passed to stoi. Empty or all-space text gives 0.
int WorkAreas::resolve(std::string_view a) const {
    while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    if (a.empty()) return 0;
    bool digits = true;
    for (char c : a) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) {
        // The three-digit limit keeps std::stoi clear of out_of_range. Any value that fits, from 0
        // to 999, is then range-checked.
        int n = a.size() > 3 ? 0 : std::stoi(std::string(a));
        return n >= 1 && n <= kMaxAreas ? n : 0;
    }
    return areaOf(a);
}

bool WorkAreas::select(std::string_view aliasOrNumber) {
    int a = resolve(aliasOrNumber);
    if (a == 0) return false;
    selected_ = a;
    return true;
}

int WorkAreas::areaOf(std::string_view alias) const {
    for (int i = 1; i <= kMaxAreas; ++i) {
        const auto& t = areas_[static_cast<std::size_t>(i)];
        // Comparing the lengths first makes strncasecmp a whole-string match, so alias "CUST" does
        // not match "CUSTOMER".
        if (t && t->alias().size() == alias.size() && ::strncasecmp(t->alias().data(), alias.data(), alias.size()) == 0)
            return i;
    }
    return 0;
}

int WorkAreas::freeArea() const {
    for (int i = 1; i <= kMaxAreas; ++i)
        if (!areas_[static_cast<std::size_t>(i)]) return i;
    return 0;
}

Table* WorkAreas::table(int area) {
    if (area == 0) area = selected_;
    if (area < 1 || area > kMaxAreas) return nullptr;
    return areas_[static_cast<std::size_t>(area)].get();
}

Table* WorkAreas::tableOf(std::string_view alias) {
    int area = areaOf(alias);
    return area ? table(area) : nullptr;
}

Table& WorkAreas::current() {
    Table* t = table();
    if (!t) {
        xbase::Error e(xbase::EG_NOTABLE, "DBCMD", 2001, "Workarea not in use");
        throw e;
    }
    return *t;
}

// The area's own table is closed before the alias check. Its old alias therefore never counts as
// taken, so reopening the same file under the same alias in the same area works.
Table& WorkAreas::use(const std::string& file, OpenMode mode, std::string alias) {
    close(selected_);
    // A name without an extension is looked up as a .dbf file.
    std::string path = resolveFile(file, ".dbf");
    if (alias.empty()) alias = aliasOf(path);
    int other = areaOf(alias);
    if (other != 0) {
        xbase::Error e(xbase::EG_DUPALIAS, "DBCMD", 1011, "Alias already in use", alias);
        throw e;
    }
    std::unique_ptr<Table> t;
    try {
        t = Table::open(path, mode, alias);
    } catch (const xbase::Error& e) {
        // Only an EG_OPEN refusal with the sharing-violation code counts as held elsewhere. Any
        // other failure of the open leaves the flag false, and so does a later open that succeeds.
        heldElsewhere_ = e.genCode == xbase::EG_OPEN && e.osCode == kSharingViolation;
        throw;
    }
    heldElsewhere_ = false;
    t->setHardCommit(hardCommit);
    Table& ref = *t;
    // The reference is taken before the move. The unique_ptr then owns the table from inside the
    // array, and the Table object itself does not move.
    areas_[static_cast<std::size_t>(selected_)] = std::move(t);
    // Raised so that every FieldCache filled before this open is looked up again by readField.
    ++gen_;
    return ref;
}

void WorkAreas::close(int area) {
    if (area == 0) area = selected_;
    if (area < 1 || area > kMaxAreas) return;
    auto& slot = areas_[static_cast<std::size_t>(area)];
    if (!slot) return;
    // Every other table forgets relations whose child is the table about to close, so none of them
    // keeps a pointer to a freed Table.
    for (auto& t : areas_)
        if (t && t.get() != slot.get()) t->dropRelationsTo(slot.get());
    // The slot is emptied and gen_ raised before t->close(). If close throws, the area is still
    // free and the table is still destroyed when t leaves scope.
    std::unique_ptr<Table> t = std::move(slot);
    ++gen_;
    t->close();
}

void WorkAreas::closeAll() {
    // Every area is closed even when one fails. Only the first exception is kept and rethrown once
    // selected_ is back at 1.
    std::exception_ptr failure;
    for (int i = 1; i <= kMaxAreas; ++i) {
        try {
            close(i);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    selected_ = 1;
    if (failure) std::rethrow_exception(failure);
}

void WorkAreas::unlockAll() {
    for (auto& t : areas_)
        if (t) t->unlock();
}

void WorkAreas::commitAll() {
    for (auto& t : areas_)
        if (t) t->commit();
}

void WorkAreas::setRelation(std::string_view childAlias, const std::string& keyExpr) {
    int c = areaOf(childAlias);
    if (c == 0) {
        xbase::Error e(xbase::EG_NOALIAS, "BASE", 1002, "Alias does not exist", std::string(childAlias));
        throw e;
    }
    current().setRelation(table(c), keyExpr, keyCompiler);
}

bool WorkAreas::readField(std::string_view alias, std::string_view name, xbase::FieldCache& cache, xbase::Value& out) {
    // A cache filled at the current generation is trusted. For an alias, the area it resolved to
    // is fixed. For a bare name it holds only while the same area is still selected, because
    // SELECT does not raise gen_.
    if (cache.generation == gen_) {
        // A bare name follows the selected area; an alias names a fixed one.
        if (!alias.empty() || cache.area == selected_) {
            if (cache.field < 0) return false;  // a name known not to be a field
            if (Table* t = table(cache.area)) {
                t->getInto(cache.field, out);
                return true;
            }
        }
    }
    int area = alias.empty() ? selected_ : resolve(alias);
    Table* t = area ? table(area) : nullptr;
    // A missing table or an unknown name both give -1. That miss is cached like a hit, so the next
    // lookup of the same name returns false straight away.
    int f = t ? t->fieldIndex(name) : -1;
    // Misses are remembered too: formulas name working variables far more often.
    cache.generation = gen_;
    cache.area = area;
    cache.field = f;
    if (f < 0) return false;
    t->getInto(f, out);
    return true;
}

bool WorkAreas::selectForEval(std::string_view alias, int& previous) {
    // Accepts only a number or alias that names an existing area. Otherwise the selection and
    // previous are left untouched and false is returned.
    int a = resolve(alias);
    if (a == 0) return false;
    previous = selected_;
    selected_ = a;
    return true;
}

void WorkAreas::restoreArea(int previous) {
    // An out-of-range value such as 0 is ignored, so restoring with a previous value that was
    // never set leaves the selection as it is.
    if (previous >= 1 && previous <= kMaxAreas) selected_ = previous;
}

}  // namespace store
