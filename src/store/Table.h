#pragma once
// One open table with its open indexes, as a work area uses it: the current record and
// its buffer, BOF/EOF/FOUND, navigation in record order or in the order of one of the
// indexes, seeks, field reads and writes, deletion marks, appends, locks, commit, pack,
// zap and index builds, and relations to child tables.
//
// Changes follow the reference runtime's record cycle: the first change to a record
// remembers its index keys; the record is written, and the keys that changed are
// replaced in every open index, when the work area leaves it (a move, commit, unlock or
// close). An appended record gets its keys at that point too, from its final values.
// In shared mode a change needs a lock on the record (or the file).
//
// With indexes open, that write is one save in the table's journal (SaveJournal.h): the
// record and its keys are whole or absent after a kill or a full disk, and a failed save
// is put back before its error is raised. A shared append then keeps the append lock from
// the append until its record is written complete, once, with its keys.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/DbfFile.h"
#include "store/KeyExpression.h"
#include "store/NtxFile.h"
#include "xbase/Value.h"

namespace store {

class SaveJournal;

// A table file name as callers write it ("C:\DATA\WData", "company") resolved on this
// file system: backslashes to slashes, `ext` added when the name has none, and every
// component matched without regard to case.
std::string resolveFile(const std::string& name, const char* ext);

// The default alias of a table file: its base name in upper case.
std::string aliasOf(const std::string& path);

class Table {
public:
    // Opens a table; `name` as callers write it (extension optional). Throws EG_OPEN
    // (osCode 2 not found, 32 sharing violation), EG_CORRUPTION.
    static std::unique_ptr<Table> open(const std::string& name, OpenMode mode, std::string alias = {});

    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    // Writes the pending record, closes the indexes and the table.
    void close();

    DbfFile& dbf() { return *dbf_; }
    const DbfFile& dbf() const { return *dbf_; }
    const std::string& alias() const { return alias_; }
    void setAlias(std::string a) { alias_ = std::move(a); }
    const std::vector<FieldDef>& fields() const { return dbf_->fields(); }
    int fieldIndex(std::string_view name) const { return dbf_->fieldIndex(name); }
    bool shared() const { return dbf_->shared(); }

    // --- indexes ---
    // Opens an existing index file; the first one opened becomes the current order.
    // Returns its order number (1-based).
    int addIndex(const std::string& name, KeyCompiler* general = nullptr);
    // Builds an index file on `keyExpr` from every record (replacing any file of that
    // name), adds it and makes it the current order; the table goes to the top.
    int createIndex(const std::string& name, const std::string& keyExpr, KeyCompiler* general = nullptr,
                    bool unique = false);
    // Builds several index files in one pass over the records; the last becomes the
    // current order.
    struct IndexRequest {
        std::string file;
        std::string key;
        bool unique = false;
    };
    void createIndexes(const std::vector<IndexRequest>& requests, KeyCompiler* general = nullptr);
    // Closes every index; record order again.
    void clearIndexes();
    // 0 for record order.
    void setOrder(int order);
    int order() const { return order_; }
    int orderCount() const { return static_cast<int>(orders_.size()); }
    NtxFile& index(int order) { return *orders_.at(order - 1).ntx; }
    const KeyExpression& keyOf(int order) const { return *orders_.at(order - 1).key; }
    // Rebuilds every open index from the records (exclusive use).
    void reindex();
    // Memory the index builds may use for sorting.
    std::size_t sortBudget = 12u << 20;

    // --- position ---
    std::uint32_t recno() const { return recno_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    // RECCOUNT(): re-read from the file in shared mode.
    std::uint32_t recCount() { return dbf_->recCount(); }

    void goTop();
    void goBottom();
    void goTo(std::uint32_t recno);
    void skip(std::int64_t n = 1);
    // SEEK in the current order: a text value is a prefix of its own length; numbers,
    // dates and logicals are whole keys. Not found: EOF, or with `soft` the next greater
    // key. `last` goes to the last matching key.
    bool seek(const xbase::Value& v, bool soft = false, bool last = false);
    // The same with raw key bytes (a prefix of the key).
    bool seekKey(std::string_view key, bool soft = false, bool last = false);
    // Positions on the first key whose first bytes are greater than `prefix` (EOF when
    // none): one past the last key that begins with it.
    void seekAfter(std::string_view prefix);

    // --- fields ---
    xbase::Value get(int field);
    xbase::Value get(std::string_view name);
    // The same as get(field), into `out` (the expression language's field reads).
    void getInto(int field, xbase::Value& out);
    // The stored bytes of a field of the current record.
    std::string_view raw(int field);
    // Type-checked writes; EG_DATATYPE on a type mismatch, EG_UNLOCKED without a lock in
    // shared mode, EG_DATAWIDTH when a number does not fit. Ignored at end of file.
    void put(int field, const xbase::Value& v);
    void put(std::string_view name, const xbase::Value& v);
    // Fast paths for bulk writers: text padded or cut, a number formatted.
    void putText(int field, std::string_view bytes);
    void putNumber(int field, double v);
    void putInteger(int field, std::int64_t v);
    void putDate(int field, std::int32_t jdn);
    // Stores bytes as they are (cut or blank-padded to the width), whatever the type:
    // for copies between fields of the same layout.
    void putRaw(int field, std::string_view bytes);
    // The whole current record (deletion flag first).
    const char* record();

    bool deleted();
    void deleteRecord();
    void recall();

    // --- changes and locks ---
    // Appends a blank record and makes it current. Returns false when the append lock
    // failed (another process holds the file lock): the network-error result.
    bool append(bool releaseLocks = true);
    // RLOCK: releases this area's locks, then locks the current record.
    bool lockCurrent();
    // Adds a lock on record `recno`, keeping the others.
    bool lockRecord(std::uint32_t recno);
    bool lockFile();
    // Writes the pending record, then releases every lock of this area.
    void unlock();
    void unlockRecord(std::uint32_t recno);
    // Writes the pending record and its keys.
    void flush();
    // flush() and, with hard commit on, data to disk.
    void commit();
    void pack();
    void zap();
    bool hardCommit() const { return dbf_->hardCommit; }
    void setHardCommit(bool on) { dbf_->hardCommit = on; }

    // --- relations ---
    // Positions `child` from `keyExpr` (evaluated on this table) whenever this table
    // moves: a seek in the child's current order, or a GOTO when it has none.
    void setRelation(Table* child, const std::string& keyExpr, KeyCompiler* general = nullptr);
    void clearRelations();
    void dropRelationsTo(const Table* child);

    // The key of the current record in an order (for checks and tools).
    std::string currentKey(int order);

private:
    struct Order {
        std::unique_ptr<NtxFile> ntx;
        std::unique_ptr<KeyExpression> key;
        std::string oldKey;  // remembered at the first change of a record
        std::string newKey;  // built at each flush; kept so its room is reused
    };
    struct Relation {
        Table* child;
        std::unique_ptr<KeyExpression> key;
    };

    Table() = default;
    void ensureRecord();
    void goHot();
    void goCold();
    // The record flush of a table with indexes: one save in the journal.
    void saveWithKeys(bool added);
    // The journal, made when the table first gets an index (writable tables); its
    // absence (it could not be made) is raised at the first write.
    void attachJournal();
    SaveJournal& requireJournal();
    bool journaled() const { return !orders_.empty() && !dbf_->readOnly(); }
    void setEof();
    void positionAt(std::uint32_t recno);
    bool onIndexEntry();  // puts the cursor on the current record's entry
    void syncRelations();
    void buildIndexes(const std::vector<Order*>& targets);

    std::unique_ptr<DbfFile> dbf_;
    std::shared_ptr<SaveJournal> journal_;
    std::string alias_;
    std::vector<Order> orders_;
    int order_ = 0;
    std::vector<char> buf_;
    std::vector<char> before_;  // the current record as it was at its first change
    // The current record's bytes while bufValid_: buf_, or for a table opened exclusive
    // the record where it lies in the record cache until it is changed (goHot copies it).
    const char* rec_ = nullptr;
    std::uint32_t recno_ = 1;
    bool bufValid_ = false;
    bool hot_ = false;
    bool appended_ = false;
    bool eof_ = true;
    bool bof_ = true;
    bool found_ = false;
    NtxFile::Cursor cursor_;
    std::vector<Relation> relations_;
};

}  // namespace store
