// Fuzzes the DBF header and field-descriptor parser with arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "store/DbfHeader.h"
#include "xbase/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        store::DbfHeader h = store::parseDbfHeader(data, size, "fuzz.dbf");
        // A header that parses must describe fields that fit its record length.
        std::uint32_t end = 1;
        for (const store::FieldDef& f : h.fields) end = f.offset + f.len;
        if (end != h.recordLen) __builtin_trap();
    } catch (const xbase::Error&) {}
    return 0;
}
