#pragma once
// Recently read blocks of whole records of one table file, shared by every work area of
// this process that has the file open (so a record one of them writes is seen at once
// by the others).
//
// Blocks are read only while reads stay close together (a walk in index order, or in
// record order); scattered reads go to the file one record at a time. A table opened
// exclusive cannot change behind this process's back: its blocks stay until replaced. A
// shared table can; its blocks serve reads for one millisecond after being read (as if
// the read had happened that much earlier) and are dropped whenever this process takes a
// lock on the table.
//
// A table held exclusively on a local disk is read in record order through a read-only
// mapping of a window of the file instead: no copy out of the system's cache, and only the
// bytes a reader looks at are touched. Only a run of records read one after another uses it (a
// walk in index order comes back to the same pages, which blocks serve more cheaply). The
// mapping is dropped before the file is cut shorter (a page past the end of a file must
// never be touched).
#include <chrono>
#include <cstdint>
#include <vector>

namespace store {

class OsFile;

class RecordCache {
public:
    RecordCache(OsFile& file, std::uint32_t headerLen, std::uint32_t recordLen, bool exclusive);

    // Reads record `recno` whole; false when the file holds no whole record there.
    bool read(std::uint32_t recno, char* buf);
    // For a table opened exclusive: the bytes of record `recno` where they lie in a
    // block, read from the file if need be; valid until the next read through this cache.
    // nullptr when the record is not in the file or would be read on its own (read()
    // then does it).
    const char* peek(std::uint32_t recno);
    // A record was written: keep cached copies the same.
    void written(std::uint32_t recno, const char* buf);
    // Drops every block (the mapping shows the file as it is and stays).
    void clear();
    // The file is about to be cut shorter: the mapping goes.
    void unmap();
    ~RecordCache();
    RecordCache(const RecordCache&) = delete;
    RecordCache& operator=(const RecordCache&) = delete;

private:
    struct Block {
        std::uint32_t first = 0;  // 0: empty
        std::uint32_t count = 0;
        std::chrono::steady_clock::time_point readAt{};
        std::vector<char> data;
    };
    Block& slotOf(std::uint32_t recno) { return blocks_[((recno - 1) / perBlock_) % blocks_.size()]; }
    // The record's bytes in its block, loading the block when reads stay close together;
    // nullptr when the record is to be read alone (`alone` set) or is not in the file.
    const char* locate(std::uint32_t recno, bool& alone);
    // Record `recno` in the mapping (made or grown as needed); nullptr when the file does
    // not hold it whole or cannot be mapped.
    const char* mapped(std::uint32_t recno);

    OsFile& file_;
    std::uint32_t headerLen_, recordLen_, perBlock_;
    bool exclusive_;
    std::vector<Block> blocks_;
    std::uint32_t last_ = 0;     // the record read last
    std::uint32_t streak_ = 0;   // reads of the record after the one before, in a row
    bool mappable_;              // exclusive, on a local disk, and the system allows it
    char* map_ = nullptr;        // bytes mapFrom_ .. mapFrom_ + mapLen_ of the file
    std::uint64_t mapFrom_ = 0;  // (past the file's end too: never read there)
    std::uint64_t mapLen_ = 0;
    std::uint64_t fileSize_ = 0;  // bytes of the file known to be there
};

}  // namespace store
