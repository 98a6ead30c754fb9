#pragma once
// How expressions reach the fields of open tables (alias->field, a bare field name of
// the selected work area) and select another work area for alias->( expr ). The table
// store's work areas implement it; the expression language only calls it.
#include <cstdint>
#include <string_view>

#include "xbase/Value.h"

namespace xbase {

// Kept in each compiled field reference so that the provider can find the field again
// without looking the names up, as long as its generation has not changed (a table
// opened, closed or re-aliased bumps the provider's generation).
struct FieldCache {
    std::uint64_t generation = 0;
    int area = -1;
    int field = -1;
};

class FieldProvider {
public:
    virtual ~FieldProvider() = default;

    // Reads a field of the current record. `alias` empty means the selected work area;
    // otherwise an alias (any letter case) or a work-area number as text. Returns false
    // when there is no such open table or no such field (the caller then tries a
    // working variable for a bare name, or raises the runtime's error for an alias).
    // A bare name is asked on every evaluation, also when it turns out to be a working
    // variable, so a provider should remember misses in the cache too (field -1 at the
    // current generation) to keep formulas over working variables fast.
    virtual bool readField(std::string_view alias, std::string_view name, FieldCache& cache, Value& out) = 0;

    // Selects the work area named by alias (or number) for the evaluation of
    // alias->( expr ); returns false when there is none. `previous` receives the area to
    // give back to restoreArea afterwards.
    virtual bool selectForEval(std::string_view alias, int& previous) = 0;
    virtual void restoreArea(int previous) = 0;

    // True when the field is a memo field (TYPE() reports "M" for it). Tables without memo
    // fields need not override this.
    virtual bool isMemoField(std::string_view /*alias*/, std::string_view /*name*/) { return false; }
};

}  // namespace xbase
