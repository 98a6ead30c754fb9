#pragma once
// The shipper: keeps the head office a complete, exact and current copy of one site's
// shipped tables, whoever writes them (our stations, other programs, a restore, a link
// merge, a pack).
//
// It watches the table files: a file whose identity, size or times changed since it was
// last read is read again whole, from a shared read-only open held only while reading (a
// weighing save never waits for it; a pack or index build that wants the table alone
// finds it busy for that long at most, and the file is read at the next pass). Each
// record's identity and fingerprint are compared with what the head office holds; the
// new and changed ones go there by COPY into a staging table and one upsert, a batch a
// transaction; identities gone from the file (a pack, a restore) stay there marked
// deleted. What the head office holds is read from it at the start and after any failure,
// so a kill at any moment, a lost connection or a server restart is followed by a
// shipment of exactly what is missing, and nothing twice.
//
// A file read right after a change is read once more a moment later (on a local disk a
// tenth of a second, on a network file system two seconds), for a change that left its
// times as they were (two writes in one tick of the clock).
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "headoffice/Pq.h"
#include "headoffice/ShippedTables.h"
#include "store/WorkAreas.h"

namespace headoffice {

// [HeadOffice] of TRUCK.INI.
struct HeadOfficeConfig {
    std::string site;      // Site=
    std::string database;  // Database=: a libpq connection string or URI
};
// The two keys, or the message that says what is wrong with them.
std::optional<HeadOfficeConfig> readHeadOfficeConfig(const std::string& iniPath, std::string& error);

// What one pass did.
struct PassResult {
    std::size_t shipped = 0;     // rows written (new, changed, or marked deleted)
    std::size_t busyTables = 0;  // tables another station held alone: read at the next pass
    std::size_t tablesRead = 0;  // table files read
};

class Shipper {
public:
    // `fileOf` gives the file of a table of the site (its folder joined with its name).
    Shipper(std::string site, std::string conninfo, std::function<std::string(const store::TableSchema&)> fileOf,
            store::WorkAreas& areas);
    ~Shipper();

    // Rows a transaction holds at most.
    std::size_t batchRows = 20000;
    // Rows shipped by the last once().
    std::size_t shippedTotal = 0;
    // Notes for the log: failures and what each pass shipped.
    std::function<void(const std::string&)> onNote;

    // One pass over the tables: connects and reads the head office's state first when
    // needed. PqError when the database fails (what was committed is known again at the
    // next pass); a table that cannot be read is raised as its store error.
    PassResult pass();
    // True when the head office holds every record of the last pass's reading, as read
    // back from it now; otherwise false with the first difference in `why`.
    bool verify(std::string& why);

    // --once: passes, retrying a failed database with backoff for `patience` seconds,
    // until one reads every table; then verify(). 0 when the head office holds every
    // record, 1 with the message in `message` otherwise.
    int once(std::string& message, double patience = 60);
    // Runs passes every `pollMs` until `stop` (looked at between two batches too),
    // retrying with backoff (up to 30 s) after a failure.
    void run(const std::atomic<bool>& stop, int pollMs = 250);

    // Forgets the connection and what the head office holds (after a failure).
    void disconnect();

private:
    struct Entry {
        std::int64_t fp = 0;
        bool deleted = false;
        std::uint32_t seen = 0;  // the pass that last found it in the file
    };
    struct Watch {
        bool known = false;
        bool settled = false;  // read when its last change was old enough to be the last
        std::int64_t settleNs = 2'000'000'000;
        struct stat st {};
    };
    using Row = std::pair<const std::string, Entry>;
    // A record as last read: its bytes' hash and its row (nullptr until shipped).
    struct Slot {
        std::uint64_t raw = 0;
        Row* row = nullptr;
    };
    struct TableState {
        const ShippedTable* table = nullptr;
        std::unordered_map<std::string, Entry> rows;  // ident '\0' dup
        Watch watch;
        // The file as last read, for reading it again: a record whose bytes are as they
        // were is known without looking it up; records appended since take their places
        // among the identities counted in `dups`. Valid only after a pass that ended well.
        bool slotsValid = false;
        std::vector<Slot> slots;  // by record number - 1
        std::unordered_map<std::string, int> dups;
    };

    void connect();
    void loadState(TableState& t, std::unordered_map<std::string, Entry>& into);
    // Reads one table and ships what differs; false when the table was busy or absent.
    bool shipTable(TableState& t, PassResult& r);
    void note(const std::string& s) {
        if (onNote) onNote(s);
    }

    std::string site_;
    std::string conninfo_;
    std::function<std::string(const store::TableSchema&)> fileOf_;
    store::WorkAreas& areas_;
    std::unique_ptr<PqConnection> db_;
    bool stateLoaded_ = false;
    std::uint32_t passNo_ = 0;
    std::vector<TableState> tables_;
    const std::atomic<bool>* stop_ = nullptr;  // run()'s: ends a pass between two batches
};

}  // namespace headoffice
