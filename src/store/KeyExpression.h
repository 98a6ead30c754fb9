#pragma once
// Index key expressions: the text stored in an index header, compiled once and turned
// into key bytes for a record.
//
// The forms the system's indexes and reports use are compiled here into a list of field
// slices that read straight from the record buffer with no Value made: field names joined
// with '+', each optionally written alias->field and wrapped in DTOS(), STR(field[, w[,
// d]]) or UPPER(), in any letter case and with blanks anywhere. A single N, D or L field
// gives a numeric, date or logical key. Any other expression needs a general evaluator,
// plugged in through KeyCompiler; without one it is a clear error.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/DbfHeader.h"
#include "xbase/Value.h"

namespace store {

class DbfFile;

// The record a key is built from.
struct RecordView {
    const DbfFile* table = nullptr;
    const char* record = nullptr;  // whole record, deletion flag first
    std::uint32_t recno = 0;
};

class KeyExpression {
public:
    virtual ~KeyExpression() = default;
    const std::string& text() const { return text_; }
    char type() const { return type_; }  // 'C', 'N', 'D' or 'L'
    int length() const { return length_; }
    int decimals() const { return decimals_; }
    // Writes length() bytes: the key of the record.
    virtual void build(const RecordView& r, std::uint8_t* out) const = 0;
    // True when build() may run on several threads at once (index builds use that).
    virtual bool threadSafe() const { return false; }

protected:
    std::string text_;
    char type_ = 'C';
    int length_ = 0;
    int decimals_ = 0;
};

// The table a key is built for, as the key's text may name it before "->": the alias of
// the work area it is open in, its file name (without folder and extension) and, for a
// table of the schemas (Schemas.h), its usual alias; FIELD and _FIELD too. Such a field
// is read from the key's own record. So an index whose key was written with the table's
// usual alias ("dtos(wdata->dayin)+...", by this system or another program) keeps
// working when a work area opens the table under an alias of its own.
class KeyOwner {
public:
    explicit KeyOwner(std::string_view alias, std::string_view tablePath = {});
    // True when `name` (without regard to case) is one of the table's names.
    bool isNamedBy(std::string_view name) const;

private:
    std::vector<std::string> names_;
};

// Compiles what the simple form compiler does not recognise (the expression language).
class KeyCompiler {
public:
    virtual ~KeyCompiler() = default;
    virtual std::unique_ptr<KeyExpression> compile(std::string_view text, const DbfFile& table,
                                                   const KeyOwner& owner) = 0;
};

// The simple forms only; nullptr when `text` is not one of them.
std::unique_ptr<KeyExpression> compileSimpleKey(std::string_view text, const std::vector<FieldDef>& fields,
                                                const KeyOwner& owner);
// The same for a table known only by the alias it is open under.
std::unique_ptr<KeyExpression> compileSimpleKey(std::string_view text, const std::vector<FieldDef>& fields,
                                                std::string_view alias);

// The simple forms, else `general` when given, for `table` open under `alias`. Throws a
// clear error naming the expression when neither can compile it.
std::unique_ptr<KeyExpression> compileKey(std::string_view text, const DbfFile& table, std::string_view alias,
                                          KeyCompiler* general);

// Key bytes of a value, as the index stores them: C as its bytes (padded with blanks or
// cut to keySize), N as its number text with the sign folded so that bytes sort like the
// numbers, D as YYYYMMDD (blanks when empty), L as T or F. `prefix` keeps a C value's own
// length for a partial seek.
std::string valueToKey(const xbase::Value& v, int keySize, int keyDec, bool prefix = false);

// The numeric key bytes of a number (width keySize, keyDec decimals).
void numberKey(double v, bool isInt, std::int64_t iv, int keySize, int keyDec, std::uint8_t* out);

}  // namespace store
