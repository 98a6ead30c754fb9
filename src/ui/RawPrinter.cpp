/*
 * Writes the bytes to a temporary file and hands that file to the CUPS print call with the single
 * option raw=true, so the queue passes them on unconverted. The temporary file is removed when `f`
 * goes out of scope on return.
 */
#include "ui/RawPrinter.h"

#include <QTemporaryFile>

#include "ui/CupsLibrary.h"

namespace ui {

bool printRaw(const QString& printer, std::string_view bytes, const QString& job, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const CupsLibrary& c = cupsLibrary();
    if (!c.printFile) return fail(QStringLiteral("no CUPS library"));
    QTemporaryFile f;
    // A short write or a failed flush would give the queue a truncated job, so either one fails
    // the job before anything is sent.
    if (!f.open() || f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !f.flush())
        return fail(QStringLiteral("cannot write a temporary file"));
    char rawName[] = "raw";
    char rawValue[] = "true";
    CupsOption raw{rawName, rawValue};
    QByteArray p = printer.toLocal8Bit(), path = f.fileName().toLocal8Bit(), title = job.toLocal8Bit();
    int id = c.printFile(p.constData(), path.constData(), title.constData(), 1, &raw);
    // An id of zero or less means the queue refused the job; the reason comes from the library
    // when it offers one.
    if (id <= 0)
        return fail(c.lastErrorString ? QString::fromLocal8Bit(c.lastErrorString()) : QStringLiteral("refused"));
    return true;
}

}  // namespace ui
