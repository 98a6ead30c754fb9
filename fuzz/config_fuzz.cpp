// Start-up on an arbitrary TRUCK.INI: the settings file parser, the read with write-back
// of defaults, the conversions, the font check and the [Condition] Value formulas must
// give values or errors of the expression language, never a crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "TestContext.h"
#include "core/Context.h"
#include "core/Startup.h"
#include "ports/MemoryPort.h"
#include "weighing/Conditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string dir = [] {
        // In memory when possible: every run writes the defaults back.
        char shm[] = "/dev/shm/config-fuzz-XXXXXX";
        if (const char* d = mkdtemp(shm)) return std::string(d);
        char tmpl[] = "/tmp/config-fuzz-XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    const std::string ini = dir + "/TRUCK.INI";
    {
        std::ofstream out(ini, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    testsupport::TestContext station;
    core::Context& cx = station.cx;
    int resets = 0;
    core::readConfiguration(cx, ini, [&resets](int) { ++resets; });
    try {
        weighing::Formulas formulas(cx.rt());
        weighing::Conditions(cx, formulas).VARDEFINE();
    } catch (const xbase::Error&) {
        // A formula that does not compile or evaluate is reported by the error handler.
    }
    cx.TSOUND(1);
    ::unlink(ini.c_str());
    return 0;
}
