/*
 * Turns key text in the expression language into a KeyExpression that builds fixed-length index
 * keys from raw records. Each evaluation temporarily installs a RecordFields provider in the
 * runtime. That provider decodes the table's own fields from the given record bytes and hands
 * other aliases, and work-area selection, to the provider that was installed before. The
 * constructor evaluates the expression once on an all-blank record to fix the key's type letter,
 * length and decimals. build then fits every later value to that length.
 */
#include "store/RuntimeKeyCompiler.h"

#include <cstring>
#include <vector>

#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/StoreError.h"
#include "xbase/Expression.h"
#include "xbase/FieldProvider.h"
#include "xbase/Runtime.h"

namespace store {

namespace {

// Field reads for one record of one table; everything else goes to the provider the
// runtime had before.
class RecordFields final : public xbase::FieldProvider {
public:
    RecordFields(const DbfFile& table, const KeyOwner& owner, xbase::FieldProvider* next)
        : table_(table), owner_(owner), next_(next) {}

    void setRecord(const char* rec) { rec_ = rec; }

    bool readField(std::string_view alias, std::string_view name, xbase::FieldCache& cache,
                   xbase::Value& out) override {
        // A reference found to be the table's own once is marked so in its cache.
        if (cache.generation != kGeneration || cache.area != kArea) {
            // A name qualified by an alias that is not one of the table's own is passed on before
            // the cache is marked. Otherwise it would be claimed as this table's field.
            if (!alias.empty() && !owner_.isNamedBy(alias)) return next_ && next_->readField(alias, name, cache, out);
            cache.generation = kGeneration;
            cache.area = kArea;
            // A negative index is cached too, so a name the table lacks is not looked up again on
            // every record.
            cache.field = table_.fieldIndex(name);
        }
        if (cache.field >= 0) {
            const FieldDef& f = table_.fields()[static_cast<std::size_t>(cache.field)];
            out = decodeField(f, rec_ + f.offset);
            return true;
        }
        // An alias naming this table but a field it lacks fails here rather than reaching another
        // area.
        if (!alias.empty()) return false;
        return next_ && next_->readField(alias, name, cache, out);
    }
    bool selectForEval(std::string_view alias, int& previous) override {
        return next_ && next_->selectForEval(alias, previous);
    }
    void restoreArea(int previous) override {
        if (next_) next_->restoreArea(previous);
    }

private:
    // Cache marks no work area uses (areas are 1..255).
    static constexpr std::uint64_t kGeneration = ~0ULL;
    static constexpr int kArea = -2;

    const DbfFile& table_;
    const KeyOwner& owner_;
    xbase::FieldProvider* next_;
    const char* rec_ = nullptr;
};

class EvaluatedKey final : public KeyExpression {
public:
    EvaluatedKey(xbase::Runtime& rt, xbase::Expression expr, const DbfFile& table, KeyOwner owner)
        : rt_(rt), expr_(std::move(expr)), table_(table), owner_(std::move(owner)) {
        text_ = expr_.text();
        // Type and length come from the value on a blank record.
        std::vector<char> blank(table.recordLen(), ' ');
        xbase::Value v = eval(blank.data());
        switch (v.type()) {
            case xbase::Type::Char:
                type_ = 'C';
                length_ = static_cast<int>(v.str().size());
                break;
            case xbase::Type::Number:
                type_ = 'N';
                decimals_ = v.decimals();
                // For example, width 6 with 2 decimals gives 6 + 2 + 1 = 9 bytes, counting the
                // decimal point.
                length_ = v.width() + (v.decimals() > 0 ? v.decimals() + 1 : 0);
                break;
            case xbase::Type::Date:
                type_ = 'D';
                length_ = 8;
                break;
            case xbase::Type::Logical:
                type_ = 'L';
                length_ = 1;
                break;
            default: length_ = 0;
        }
        // The length must fall in 1..256. A default type, or an empty string on the blank record,
        // gives 0 and is rejected.
        if (length_ < 1 || length_ > kNtxMaxKeyLength) {
            auto e = tableError(xbase::EG_DATAWIDTH, EDBF_DATAWIDTH, "Index key length out of range: " + text_,
                                table.path());
            throw e;
        }
    }

    void build(const RecordView& r, std::uint8_t* out) const override {
        xbase::Value v = eval(r.record);
        std::string k = valueToKey(v, length_, decimals_);
        // Short keys are padded with spaces. If the key is longer, only the first length_ bytes
        // are copied.
        if (k.size() < static_cast<std::size_t>(length_)) k.resize(static_cast<std::size_t>(length_), ' ');
        std::memcpy(out, k.data(), static_cast<std::size_t>(length_));
    }

private:
    static constexpr int kNtxMaxKeyLength = 256;

    xbase::Value eval(const char* rec) const {
        // The provider lives on this stack frame, so it must be uninstalled before eval returns.
        RecordFields fields(table_, owner_, rt_.fieldProvider());
        fields.setRecord(rec);
        xbase::FieldProvider* before = rt_.fieldProvider();
        rt_.setFieldProvider(&fields);
        // The previous provider is restored on both the normal and the throwing path. Otherwise
        // the runtime would keep a pointer to the destroyed local provider.
        try {
            xbase::Value v = expr_.eval();
            rt_.setFieldProvider(before);
            return v;
        } catch (...) {
            rt_.setFieldProvider(before);
            throw;
        }
    }

    xbase::Runtime& rt_;
    xbase::Expression expr_;
    const DbfFile& table_;
    KeyOwner owner_;
};

}  // namespace

std::unique_ptr<KeyExpression> RuntimeKeyCompiler::compile(std::string_view text, const DbfFile& table,
                                                           const KeyOwner& owner) {
    xbase::Expression e = xbase::Expression::compile(rt_, text);
    // Because the constructor evaluates once, evaluation errors and bad key widths surface here at
    // compile time, not at the first build.
    return std::make_unique<EvaluatedKey>(rt_, std::move(e), table, owner);
}

}  // namespace store
