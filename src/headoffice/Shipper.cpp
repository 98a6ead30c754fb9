/*
 * Ships a site's tables to the head office database. Each pass connects when needed, loading per
 * table a map from key (ident, NUL, dup) to fingerprint and deleted flag for this site. For each
 * table, a pass stats the file and skips it if it is unchanged since a settled read. Otherwise it
 * reads the records in chunks and collects new or changed rows into batches of COPY text. Each
 * batch is upserted through a temporary staging table in one transaction before the map is
 * updated, and keys the file no longer holds are then marked deleted.
 */
#include "headoffice/Shipper.h"

#include <time.h>

#include <chrono>
#include <thread>

#include "headoffice/HeadOfficeSchema.h"
#include "ports/Profile.h"
#include "store/StoreError.h"
#include "store/Table.h"
#include "xbase/Error.h"

namespace headoffice {

namespace {

// The read buffer holds this many records of the file's record length.
constexpr std::uint32_t kReadChunk = 1024;  // records read at a time
// How old a file's last change must be, when the file is read, for any later change to
// show in its times: on a local disk a tick of the kernel's clock is far less; a network
// file system takes its times from the server's clock, which may be off by more.
constexpr std::int64_t kSettleLocalNs = 100'000'000;
constexpr std::int64_t kSettleNetworkNs = 2'000'000'000;

// Device, inode, size, mtime and ctime are compared to the nanosecond, and any difference means
// the file is read again.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::int64_t nsOf(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t wallNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nsOf(t);
}

// ident comes from textValue, which replaces every NUL, so splitKey's last NUL is always this
// separator: "ABC" with dup 2 gives "ABC", NUL, "2".
std::string keyOf(const std::string& ident, int dup) { return ident + '\0' + std::to_string(dup); }

void splitKey(const std::string& key, std::string& ident, std::string& dup) {
    const std::size_t z = key.rfind('\0');
    ident = key.substr(0, z);
    dup = key.substr(z + 1);
}

// Waits `ms` in short slices; false when `stop` was set meanwhile.
bool pause(const std::atomic<bool>& stop, int ms) {
    // Waiting in slices of at most 50 ms lets a stop be seen quickly: 120 ms sleeps 50, 50 and 20.
    for (int waited = 0; waited < ms && !stop; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, ms - waited)));
    return !stop;
}

// One row to ship. recno lets the record's slot be linked to its row once the batch commits.
struct Change {
    std::string key;
    std::int64_t fp;
    bool deleted;
    std::uint32_t recno;
};

// A batch's COPY text and the changes it carries, applied to memory only after its transaction
// commits.
struct Batch {
    std::string copy;
    std::vector<Change> changes;
};

}  // namespace

// Both Site and Database must be set, and the site name must pass validSiteName; otherwise `error`
// explains why and nothing is returned.
std::optional<HeadOfficeConfig> readHeadOfficeConfig(const std::string& iniPath, std::string& error) {
    ports::Profile ini(iniPath);
    HeadOfficeConfig c;
    c.site = ini.readString("HeadOffice", "Site", "");
    c.database = ini.readString("HeadOffice", "Database", "");
    if (c.site.empty() || c.database.empty()) {
        error = iniPath + " names no head office: [HeadOffice] needs Site= and Database=";
        return std::nullopt;
    }
    if (!validSiteName(c.site)) {
        error = "[HeadOffice] Site=" + c.site + ": letters, digits, - and _, at most 20";
        return std::nullopt;
    }
    return c;
}

Shipper::Shipper(std::string site, std::string conninfo, std::function<std::string(const store::TableSchema&)> fileOf,
                 store::WorkAreas& areas)
    : site_(std::move(site)), conninfo_(std::move(conninfo)), fileOf_(std::move(fileOf)), areas_(areas) {
    // There is one TableState per shipped table, in shippedTables' order.
    for (const ShippedTable& t : shippedTables()) {
        TableState state;
        state.table = &t;
        tables_.push_back(std::move(state));
    }
}

Shipper::~Shipper() = default;

// Besides the connection, all cached state is dropped, so the next connect reloads what the server
// actually holds, whatever was in flight.
void Shipper::disconnect() {
    db_.reset();
    stateLoaded_ = false;
    for (TableState& t : tables_) {
        t.rows.clear();
        t.watch = {};
        t.slotsValid = false;
        t.slots.clear();
        t.dups.clear();
    }
}

void Shipper::connect() {
    // An open connection is kept. The state is loaded once per connection and again only after
    // disconnect.
    if (!db_) db_ = std::make_unique<PqConnection>(conninfo_);
    if (stateLoaded_) return;
    for (TableState& t : tables_) {
        t.rows.clear();
        t.watch = {};
        t.slotsValid = false;
        loadState(t, t.rows);
    }
    stateLoaded_ = true;
}

void Shipper::loadState(TableState& t, std::unordered_map<std::string, Entry>& into) {
    // Keys are built as keyOf builds them, with dup read back as its integer's text, so lookups
    // from the file match.
    PqResult r = db_->query("SELECT ident, dup, fp, deleted FROM ho." + t.table->sqlName + " WHERE site = $1", {site_});
    into.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        Entry e;
        e.fp = std::stoll(std::string(r.text(i, 2)));
        e.deleted = r.text(i, 3) == "t";
        into.emplace(std::string(r.text(i, 0)) + '\0' + std::string(r.text(i, 1)), e);
    }
}

PassResult Shipper::pass() {
    // The result of shipTable is ignored here; only the counts in r are reported.
    connect();
    PassResult r;
    for (TableState& t : tables_) shipTable(t, r);
    if (r.shipped > 0) note("shipped " + std::to_string(r.shipped));
    return r;
}

bool Shipper::shipTable(TableState& t, PassResult& r) {
    std::string path;
    try {
        path = store::resolveFile(fileOf_(*t.table->schema), ".dbf");
    } catch (const xbase::Error&) {
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;  // the site has no such table
    const std::int64_t statAt = wallNs();
    // An unchanged file is skipped once settled. If its last change was too recent for a later
    // write to show in its times, it is read again once the change is settleNs old.
    if (t.watch.known && sameFile(st, t.watch.st)) {
        if (t.watch.settled) return true;
        if (statAt - nsOf(st.st_mtim) < t.watch.settleNs) return true;  // read again once it has settled
    }

    // Read the file: what differs from the head office goes into batches.
    std::uint32_t scan = 0;
    std::vector<Batch> batches;
    std::size_t changed = 0;
    {
        // Work area 0 is used for the file, and the Closer below closes it on every exit from this
        // block, throws included.
        store::SelectionGuard guard(areas_);
        areas_.select(0);
        try {
            areas_.use(path, store::OpenMode{true, true}, "HO_" + t.table->schema->alias);
        } catch (const xbase::Error& e) {
            // A sharing violation counts as busy so that once keeps trying; an open error with
            // osCode 2 just skips the table.
            if (e.genCode == xbase::EG_OPEN && e.osCode == store::kSharingViolation) {
                ++r.busyTables;
                return false;
            }
            if (e.genCode == xbase::EG_OPEN && e.osCode == 2) return false;
            throw;
        }
        struct Closer {
            store::WorkAreas& a;
            ~Closer() { a.close(); }
        } closer{areas_};
        store::DbfFile& dbf = areas_.current().dbf();
        // The settle time depends on whether the file is local.
        t.watch.settleNs = dbf.osFile().local() ? kSettleLocalNs : kSettleNetworkNs;
        RowCodec codec(*t.table, dbf.fields());
        const std::uint32_t count = dbf.recCount();
        const std::size_t len = dbf.recordLen();
        std::vector<char> buf(len * kReadChunk);
        // The records read before are compared by their bytes' hash when the file is the
        // one read then, no shorter, and no known record changed its identity.
        bool again =
            t.slotsValid && t.watch.st.st_dev == st.st_dev && t.watch.st.st_ino == st.st_ino && count >= t.slots.size();
        // This stays false until the pass completes, so a throw mid-read makes the next read
        // rebuild the slots.
        t.slotsValid = false;
        // There are at most two rounds: a restart sets again to false, which clears the slots, so
        // no record takes the identity-change branch a second time.
        for (bool done = false; !done;) {
            done = true;
            // Each round gets a fresh scan number, and rows marked with it count as seen.
            scan = ++passNo_;
            batches.assign(1, Batch{});
            changed = 0;
            if (!again) {
                t.slots.clear();
                t.dups.clear();
                t.dups.reserve(count);
            }
            auto take = [&](std::string key, std::int64_t fp, bool deleted, std::uint32_t recno, const char* rec) {
                // A new batch starts once the current one holds batchRows changes, and the key is
                // split back into ident and dup for the COPY line.
                if (batches.back().changes.size() >= batchRows) batches.emplace_back();
                const std::size_t z = key.rfind('\0');
                codec.appendRow(batches.back().copy, site_, std::string_view(key).substr(0, z),
                                std::stoi(key.substr(z + 1)), fp, rec);
                batches.back().changes.push_back({std::move(key), fp, deleted, recno});
                ++changed;
            };
            // Testing done stops the chunk loop when a restart was requested.
            for (std::uint32_t first = 1; first <= count && done; first += kReadChunk) {
                const std::uint32_t want = std::min(kReadChunk, count - first + 1);
                const std::uint32_t n = dbf.readRecords(first, want, buf.data());
                for (std::uint32_t i = 0; i < n; ++i) {
                    const std::uint32_t recno = first + i;
                    const char* rec = buf.data() + i * len;
                    const std::uint64_t raw = recordHash(rec, len);
                    // Unchanged bytes in a slot linked to a shipped row only mark that row seen.
                    if (recno <= t.slots.size() && t.slots[recno - 1].raw == raw && t.slots[recno - 1].row) {
                        t.slots[recno - 1].row->second.seen = scan;
                        continue;
                    }
                    const std::int64_t fp = codec.fingerprint(rec);
                    const bool deleted = rec[0] == '*';
                    if (recno <= t.slots.size()) {
                        Slot& slot = t.slots[recno - 1];
                        const std::string ident = textValue(codec.identity(rec), false);
                        // The linked key is compared up to its NUL with the new identity.
                        if (!slot.row || slot.row->first.compare(0, slot.row->first.rfind('\0'), ident) != 0) {
                            // An identity changed under a known record: read it all afresh.
                            again = false;
                            done = false;
                            break;
                        }
                        slot.raw = raw;
                        slot.row->second.seen = scan;
                        // Raw bytes may change outside the schema fields; only a changed
                        // fingerprint or deletion mark is shipped.
                        if (slot.row->second.fp != fp || slot.row->second.deleted != deleted)
                            take(slot.row->first, fp, deleted, recno, rec);
                        continue;
                    }
                    std::string ident = textValue(codec.identity(rec), false);
                    // dup counts earlier records of this identity in this read, so the third
                    // record with identity X gets dup 2.
                    const int dup = t.dups[ident]++;
                    std::string key = keyOf(ident, dup);
                    Slot slot{raw, nullptr};
                    auto it = t.rows.find(key);
                    if (it != t.rows.end()) {
                        it->second.seen = scan;
                        slot.row = &*it;
                    }
                    t.slots.push_back(slot);
                    // A row the head office already holds with the same state is linked to its
                    // slot but not shipped.
                    if (it != t.rows.end() && it->second.fp == fp && it->second.deleted == deleted) continue;
                    take(std::move(key), fp, deleted, recno, rec);
                }
                if (n < want) break;
            }
        }
        ++r.tablesRead;
    }
    // Identities the file no longer has (packed away, or a restore without them) stay at
    // the head office, marked deleted.
    std::vector<std::string> gone;
    for (auto& [key, e] : t.rows)
        if (e.seen != scan && !e.deleted) gone.push_back(key);

    const std::string table = "ho." + t.table->sqlName;
    const std::string stage = "ho_stage_" + t.table->sqlName;
    // site, ident and dup form the conflict key and are never updated; every other column is taken
    // from the staged row, and shipped_at comes from the server.
    if (changed > 0) {
        const std::vector<std::string> cols = rowColumns(*t.table);
        std::string list, updates;
        for (const std::string& c : cols) {
            if (!list.empty()) list += ", ";
            list += "\"" + c + "\"";
            if (c == "site" || c == "ident" || c == "dup") continue;
            updates += "\"" + c + "\" = EXCLUDED.\"" + c + "\", ";
        }
        updates += "shipped_at = now()";
        const std::string upsert = "INSERT INTO " + table + " (" + list + ") SELECT " + list + " FROM " + stage +
                                   " ON CONFLICT (site, ident, dup) DO UPDATE SET " + updates;
        for (Batch& b : batches) {
            if (b.changes.empty()) continue;
            // Stopped: what is not shipped is found again at the next start.
            if (stop_ && *stop_) return false;
            db_->transaction([&] {
                // The staging table lives for the session and is emptied at each commit, so each
                // batch upserts only its own rows.
                db_->exec("CREATE TEMP TABLE IF NOT EXISTS " + stage + " (LIKE " + table +
                          " INCLUDING DEFAULTS) ON COMMIT DELETE ROWS");
                db_->copyIn("COPY " + stage + " (" + list + ") FROM STDIN", b.copy);
                db_->exec(upsert);
            });
            // Memory changes only after the commit. On a PqError, run and once disconnect, which
            // reloads the state from the server.
            for (Change& c : b.changes) {
                Row& row = *t.rows.try_emplace(c.key).first;
                row.second.fp = c.fp;
                row.second.deleted = c.deleted;
                row.second.seen = scan;
                // Every take followed a slot push or reused an existing slot, so recno-1 is in
                // range.
                t.slots[c.recno - 1].row = &row;
            }
            r.shipped += b.changes.size();
            // Swapping with an empty string frees the batch's memory at once.
            std::string().swap(b.copy);
        }
    }
    // Missing keys are marked deleted, never removed, through a second staging table in batches of
    // batchRows.
    for (std::size_t from = 0; from < gone.size(); from += batchRows) {
        const std::size_t to = std::min(gone.size(), from + batchRows);
        std::string copy, ident, dup;
        for (std::size_t i = from; i < to; ++i) {
            splitKey(gone[i], ident, dup);
            appendCopyText(copy, ident);
            copy += '\t' + dup + '\n';
        }
        db_->transaction([&] {
            db_->exec("CREATE TEMP TABLE IF NOT EXISTS ho_gone (ident text, dup integer) ON COMMIT DELETE ROWS");
            db_->copyIn("COPY ho_gone (ident, dup) FROM STDIN", copy);
            db_->query("UPDATE " + table +
                           " h SET deleted = true, shipped_at = now() FROM ho_gone g"
                           " WHERE h.site = $1 AND h.ident = g.ident AND h.dup = g.dup",
                       {site_});
        });
        for (std::size_t i = from; i < to; ++i) t.rows[gone[i]].deleted = true;
        r.shipped += to - from;
    }
    // These fields are set only after everything above succeeds. The file counts as settled when
    // its mtime was at least settleNs old at the stat.
    t.slotsValid = true;
    t.watch.known = true;
    t.watch.st = st;
    t.watch.settled = statAt - nsOf(st.st_mtim) >= t.watch.settleNs;
    return true;
}

// Checks only tables read at least once. Each is reloaded from the server and compared key by key
// with memory, counting rows missing there, rows differing in fingerprint or deletion, and rows
// the site never had; the first table that differs fails with those counts.
bool Shipper::verify(std::string& why) {
    connect();
    for (TableState& t : tables_) {
        if (!t.watch.known) continue;
        std::unordered_map<std::string, Entry> held;
        loadState(t, held);
        std::size_t missing = 0, differing = 0, extra = 0;
        for (const auto& [key, e] : t.rows) {
            auto it = held.find(key);
            if (it == held.end())
                ++missing;
            else if (it->second.fp != e.fp || it->second.deleted != e.deleted)
                ++differing;
        }
        for (const auto& [key, e] : held)
            if (!t.rows.count(key)) ++extra;
        if (missing + differing + extra > 0) {
            why = "the head office differs from the site in " + t.table->sqlName + ": " + std::to_string(missing) +
                  " records missing, " + std::to_string(differing) + " differing, " + std::to_string(extra) +
                  " unknown to the site";
            return false;
        }
    }
    return true;
}

// Returns 0 once no table was busy and verify agrees, otherwise 1 with a message. Busy tables are
// retried every 250 ms and server errors after a backoff of 250, 500, 1000, 2000, 4000, then 5000
// ms, until patience seconds have passed.
int Shipper::once(std::string& message, double patience) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(patience);
    // Nothing sets this flag, so each pause waits its full time.
    std::atomic<bool> never{false};
    int backoff = 250;
    shippedTotal = 0;
    for (;;) {
        try {
            const PassResult r = pass();
            shippedTotal += r.shipped;
            if (r.busyTables == 0) {
                if (verify(message)) return 0;
                return 1;
            }
            if (Clock::now() > deadline) {
                message = "a table stayed busy at this site: the head office is not current";
                return 1;
            }
            pause(never, 250);
        } catch (const PqError& e) {
            disconnect();
            if (Clock::now() > deadline) {
                message = std::string("the head office cannot be reached: ") + e.what();
                return 1;
            }
            note(std::string("head office: ") + e.what() + "; trying again");
            pause(never, backoff);
            backoff = std::min(backoff * 2, 5000);
        }
    }
}

void Shipper::run(const std::atomic<bool>& stop, int pollMs) {
    // stop_ lets shipTable stop between batches. The backoff goes back to 250 ms after a good
    // pass, doubles up to 30 s on errors, and only a PqError drops the connection.
    stop_ = &stop;
    int backoff = 250;
    while (!stop) {
        try {
            pass();
            backoff = 250;
            pause(stop, pollMs);
        } catch (const PqError& e) {
            disconnect();
            note(std::string("head office: ") + e.what() + "; trying again");
            pause(stop, backoff);
            backoff = std::min(backoff * 2, 30000);
        } catch (const std::exception& e) {
            note(std::string("site: ") + e.what() + "; trying again");
            pause(stop, backoff);
            backoff = std::min(backoff * 2, 30000);
        }
    }
}

}  // namespace headoffice
