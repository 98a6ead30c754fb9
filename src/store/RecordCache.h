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
    // Drops every block.
    void clear();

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

    OsFile& file_;
    std::uint32_t headerLen_, recordLen_, perBlock_;
    bool exclusive_;
    std::vector<Block> blocks_;
    std::uint32_t last_ = 0;  // the record read last
};

}  // namespace store
