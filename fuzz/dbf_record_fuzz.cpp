// Fuzzes the whole table reader: arbitrary bytes as a .dbf file, opened, walked forward
// and back, every field of every record read, then a record changed and appended.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "store/Table.h"
#include "xbase/Error.h"

namespace {
std::string path() {
    static std::string p = "/dev/shm/dbf_record_fuzz_" + std::to_string(::getpid()) + ".dbf";
    return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        auto t = store::Table::open(path(), store::OpenMode{false, false});
        int n = 0;
        for (t->goTop(); !t->eof() && n < 200; t->skip(), ++n) {
            for (std::size_t i = 0; i < t->fields().size(); ++i) (void)t->get(static_cast<int>(i));
            (void)t->deleted();
        }
        for (t->goBottom(); !t->bof() && n < 400; t->skip(-1), ++n) (void)t->record();
        t->goTo(1);
        if (!t->eof() && !t->fields().empty()) t->put(0, t->get(0));
        if (t->append() && !t->fields().empty()) t->put(0, t->get(0));
        t->close();
    } catch (const xbase::Error&) {}
    return 0;
}
