/*
 * Resolves CUPS functions on the first call by opening the shared library at run time and looking
 * each one up by name. The table is kept in a function-local static, so later calls return it
 * without touching the library again.
 */
#include "ui/CupsLibrary.h"

#include <dlfcn.h>

namespace ui {

namespace {

// dlsym gives null for a symbol the library lacks, so only that pointer stays null while the rest
// are still filled.
template <class F>
void load(void* lib, F& fn, const char* name) {
    fn = reinterpret_cast<F>(::dlsym(lib, name));
}

}  // namespace

const CupsLibrary& cupsLibrary() {
    static const CupsLibrary c = [] {
        CupsLibrary r;
        void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return r;
        load(lib, r.printFile, "cupsPrintFile");
        load(lib, r.lastErrorString, "cupsLastErrorString");
        load(lib, r.getDests, "cupsGetDests");
        load(lib, r.freeDests, "cupsFreeDests");
        load(lib, r.getDest, "cupsGetDest");
        load(lib, r.copyDestInfo, "cupsCopyDestInfo");
        load(lib, r.freeDestInfo, "cupsFreeDestInfo");
        load(lib, r.findDestDefault, "cupsFindDestDefault");
        load(lib, r.ippGetResolution, "ippGetResolution");
        return r;
    }();
    return c;
}

}  // namespace ui
