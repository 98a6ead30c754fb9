#include "store/TableRepair.h"

#include <array>
#include <cstring>
#include <vector>

#include "store/DbfHeader.h"
#include "store/NtxFormat.h"
#include "store/OsFile.h"
#include "store/SaveJournal.h"
#include "store/StoreError.h"

namespace store {

RepairReport repairTable(const std::string& path) {
    RepairReport r;
    auto f = OsFile::open(path, OpenMode{false, false}, EDBF_OPEN_DBF);
    const std::uint64_t size = f->size();
    std::uint8_t head[32];
    if (f->readAt(0, head, sizeof head) < sizeof head) throw corruption(path, "file shorter than a table header");

    // The field descriptors end at the first 0x0D in a descriptor's place.
    std::size_t end = 0;
    for (std::uint64_t at = 32; at < size && at <= 32 + 32ULL * 2046; at += 32) {
        std::uint8_t c;
        if (f->readAt(at, &c, 1) < 1) break;
        if (c == 0x0D) {
            end = static_cast<std::size_t>(at);
            break;
        }
    }
    if (end == 0) throw corruption(path, "no end to the field descriptors: not a table that can be repaired");

    // The header length the descriptors give: the end mark, the 0x00 the driver writes
    // after it (or the back link of the VFP versions). The stored one is kept when it is
    // one of those; otherwise what follows the end mark decides.
    const std::uint8_t version = head[0];
    const bool vfp = version >= 0x30 && version <= 0x32;
    const std::size_t first = end + 1 + (vfp ? 263 : 0);
    const std::uint16_t storedLen = ntxRd16(head + 8);
    std::uint16_t headerLen = storedLen;
    if (storedLen != first && storedLen != first + 1) {
        std::uint8_t after = 0;
        f->readAt(end + 1, &after, 1);
        headerLen = static_cast<std::uint16_t>(!vfp && after == 0x00 ? first + 1 : first);
    }
    std::vector<std::uint8_t> all(headerLen);
    if (f->readAt(0, all.data(), all.size()) < all.size()) throw corruption(path, "file shorter than its header");
    ntxWr16(all.data() + 8, headerLen);
    DbfHeader h = parseDbfHeader(all.data(), all.size(), path);  // the descriptors must make sense
    if (headerLen != storedLen) {
        r.done.push_back("header length " + std::to_string(storedLen) + " -> " + std::to_string(headerLen) + " (" +
                         std::to_string(h.fields.size()) + " fields)");
        ntxWr16(head + 8, headerLen);
    }
    if (ntxRd16(head + 10) != h.recordLen) {
        r.done.push_back("record length " + std::to_string(ntxRd16(head + 10)) + " -> " + std::to_string(h.recordLen) +
                         " (the fields' widths)");
        ntxWr16(head + 10, h.recordLen);
    }

    const std::uint64_t data = size > headerLen ? size - headerLen : 0;
    const std::uint32_t records = static_cast<std::uint32_t>(data / h.recordLen);
    const std::uint64_t rest = data % h.recordLen;
    const std::uint64_t recordsEnd = headerLen + std::uint64_t(records) * h.recordLen;
    if (ntxRd32(head + 4) != records) {
        r.done.push_back("record count " + std::to_string(ntxRd32(head + 4)) + " -> " + std::to_string(records) +
                         " (the whole records the file holds)");
        ntxWr32(head + 4, records);
    }
    bool cut = false;
    if (rest > 0) {
        std::uint8_t c = 0;
        f->readAt(recordsEnd, &c, 1);
        if (!(rest == 1 && c == 0x1A)) {
            r.done.push_back(std::to_string(rest) + " bytes after record " + std::to_string(records) +
                             " (part of a record) removed");
            cut = true;
        }
    }
    if (!r.done.empty()) {
        int y, m, d;
        todayYmd(y, m, d);
        std::array<std::uint8_t, 32> raw{};
        std::memcpy(raw.data(), head, 32);
        updateHeader32(raw, version, y, m, d, records, headerLen, h.recordLen);
        f->writeAt(0, raw.data(), raw.size());
        if (cut) {
            const std::uint8_t eof = 0x1A;
            f->writeAt(recordsEnd, &eof, 1);
            f->truncate(recordsEnd + 1);
        }
        f->sync();
        r.changed = true;
        // Notes of interrupted saves were taken against the damaged file: they no longer
        // say where anything is.
        int notes = SaveJournal::dropNotes(path);
        if (notes > 0) r.done.push_back(std::to_string(notes) + " interrupted save(s) in the journal dropped");
    }
    return r;
}

}  // namespace store
