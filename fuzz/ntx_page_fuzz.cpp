// Fuzzes the NTX header and page readers and the B-tree code on damaged pages: arbitrary
// bytes as the index of a small valid table, walked both ways, sought, and updated.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "store/Table.h"
#include "xbase/Error.h"

namespace {
// The path stem shared by the table and its index, computed once; the process id keeps parallel
// fuzzing processes from writing the same files.
std::string base() {
    static std::string p = "/dev/shm/ntx_page_fuzz_" + std::to_string(::getpid());
    return p;
}

// Builds the table once per process: 120 records whose K text is i*7 % 50, so keys repeat (i=0 and
// i=50 both give "0") and the index meets duplicates, while N holds i.
void makeTable() {
    static bool made = false;
    if (made) return;
    made = true;
    store::DbfFile::create(base() + ".dbf", {{"K", 'C', 10}, {"N", 'N', 5}});
    auto t = store::Table::open(base() + ".dbf", store::OpenMode{false, false});
    for (int i = 0; i < 120; ++i) {
        t->append();
        t->put(0, xbase::Value::text(std::to_string(i * 7 % 50)));
        t->put(1, xbase::Value::integer(i));
    }
    t->close();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    makeTable();
    // Each input replaces the whole index file before the table opens it, so the readers meet the
    // bytes exactly as given.
    FILE* f = std::fopen((base() + ".ntx").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        auto t = store::Table::open(base() + ".dbf", store::OpenMode{false, false});
        t->addIndex(base() + ".ntx");
        // n counts both walks together (up to 300 steps forward, then up to 600 in all), so a
        // cycle in damaged page links cannot loop forever.
        int n = 0;
        for (t->goTop(); !t->eof() && n < 300; t->skip()) ++n;
        for (t->goBottom(); !t->bof() && n < 600; t->skip(-1)) ++n;
        t->seek(xbase::Value::text("3"));
        t->seek(xbase::Value::text("49"), true);
        t->goTo(5);
        t->put(0, xbase::Value::text("ZZ"));
        t->goTo(6);
        t->put(0, xbase::Value::text("0"));
        t->append();
        t->put(0, xbase::Value::text("1"));
        t->close();
    } catch (const xbase::Error&) {}
    return 0;
}
