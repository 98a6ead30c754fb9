#include "ui/RawPrinter.h"

#include <dlfcn.h>

#include <QTemporaryFile>

namespace ui {

namespace {

// The parts of the CUPS library's interface used here (its C interface is stable).
struct CupsOption {
    char* name;
    char* value;
};
using PrintFileFn = int (*)(const char* printer, const char* file, const char* title, int numOptions,
                            CupsOption* options);
using LastErrorFn = const char* (*)();

struct Cups {
    PrintFileFn printFile = nullptr;
    LastErrorFn lastError = nullptr;
};

const Cups& cups() {
    static const Cups c = [] {
        Cups r;
        void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return r;
        r.printFile = reinterpret_cast<PrintFileFn>(::dlsym(lib, "cupsPrintFile"));
        r.lastError = reinterpret_cast<LastErrorFn>(::dlsym(lib, "cupsLastErrorString"));
        return r;
    }();
    return c;
}

}  // namespace

bool printRaw(const QString& printer, std::string_view bytes, const QString& job, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const Cups& c = cups();
    if (!c.printFile) return fail(QStringLiteral("no CUPS library"));
    QTemporaryFile f;
    if (!f.open() || f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !f.flush())
        return fail(QStringLiteral("cannot write a temporary file"));
    char rawName[] = "raw";
    char rawValue[] = "true";
    CupsOption raw{rawName, rawValue};
    QByteArray p = printer.toLocal8Bit(), path = f.fileName().toLocal8Bit(), title = job.toLocal8Bit();
    int id = c.printFile(p.constData(), path.constData(), title.constData(), 1, &raw);
    if (id <= 0) return fail(c.lastError ? QString::fromLocal8Bit(c.lastError()) : QStringLiteral("refused"));
    return true;
}

}  // namespace ui
