/*
 * Keeps the fixed-width stored bytes of every entry field of one record and compares screen values
 * and the record's current contents against them in that same byte form. take() fills the snapshot
 * when a record is loaded. During the save, under the record's lock, changedOnScreen picks the
 * fields the screen altered and conflict checks those fields against the record as it is now.
 */
#include "weighing/LoadedRecord.h"

#include "store/FieldCodec.h"

namespace weighing {

namespace {

std::size_t idx(Field f) { return static_cast<std::size_t>(f); }

// The raw bytes of the field's column in the current record.
std::string storedNow(store::Table& w, Field f) { return std::string(w.raw(w.fieldIndex(fieldInfo(f).column))); }

}  // namespace

std::string storedForm(store::Table& w, Field f, const xbase::Value& v) {
    const store::FieldDef& fd = w.fields().at(static_cast<std::size_t>(w.fieldIndex(fieldInfo(f).column)));
    // Starts from blanks of the field's full length for encodeField to fill, so two screen values
    // that encode to the same bytes compare as unchanged.
    std::string bytes(fd.len, ' ');
    store::encodeField(fd, bytes.data(), v, w.dbf().path());
    return bytes;
}

void LoadedRecord::take(store::Table& w) {
    recno_ = w.recno();
    stat_ = w.get("STAT").textOrEmpty();
    deleted_ = w.deleted();
    // stored_ is indexed by the field's enum value.
    for (Field f : kAllFields) stored_[idx(f)] = storedNow(w, f);
}

std::vector<Field> LoadedRecord::changedOnScreen(store::Table& w, const EntryForm& form,
                                                 const std::vector<Field>& fields) const {
    std::vector<Field> out;
    for (Field f : fields)
        if (storedForm(w, f, form.value(f)) != stored_[idx(f)]) out.push_back(f);
    return out;
}

std::optional<Field> LoadedRecord::conflict(store::Table& w, const EntryForm& form,
                                            const std::vector<Field>& changed) const {
    for (Field f : changed) {
        const std::string now = storedNow(w, f);
        // A field is refused only when both hold: the record changed since loading, and it differs
        // from what the screen would write. If another station stored the same value, there is no
        // conflict.
        if (now != stored_[idx(f)] && now != storedForm(w, f, form.value(f))) return f;
    }
    return std::nullopt;
}

}  // namespace weighing
