#pragma once
// Copies between tables: chosen records to a new table of the same structure (COPY TO),
// the records of another table appended by field name (APPEND FROM), and a plain copy of
// a file.
#include <cstdint>
#include <functional>
#include <string>

namespace store {

class Table;

// Creates `destFile` with the fields of `src` and copies, in `src`'s current order from
// the top, every record `pick` accepts (all when `pick` is empty), deletion marks
// included. Returns the number copied. `src` is left at end of file.
std::uint32_t copyRecords(Table& src, const std::string& destFile, const std::function<bool(Table&)>& pick = {});
// The same in record order for large tables: `src` is read in large pieces straight from
// its file (the records as it holds them now), and `pick` is given each record's bytes
// (deletion flag first). The new table's header carries its count whenever its records
// reach the file. `src`'s position is not used.
std::uint32_t copyRecordBytes(Table& src, const std::string& destFile,
                              const std::function<bool(const char* record)>& pick);

// Appends to `dest` every record of `srcFile` (opened shared, read only) that `pick`
// accepts, copying the fields whose names both tables have. Returns the number appended;
// stops early (returning what was done) when an append cannot get its lock.
std::uint32_t appendFrom(Table& dest, const std::string& srcFile, const std::function<bool(Table&)>& pick = {});

// Copies a file byte for byte and flushes the copy to disk.
void copyFile(const std::string& from, const std::string& to);

}  // namespace store
