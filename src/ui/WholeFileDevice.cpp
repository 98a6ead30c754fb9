/*
 * Adapts the whole-file writer to QIODevice: each write passes straight into the writer, and
 * commit() and abandon() close the device before they finish or drop the writer's file.
 */
#include "ui/WholeFileDevice.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace ui {

WholeFileDevice::WholeFileDevice(const QString& path) : path_(path), file_(QFile::encodeName(path).toStdString()) {
    open(QIODevice::WriteOnly);
}

bool WholeFileDevice::open(OpenMode mode) { return !file_.failed() && QIODevice::open(mode); }

qint64 WholeFileDevice::writeData(const char* data, qint64 len) {
    // A failed write returns -1, which QIODevice reports as a write error; otherwise the whole
    // length counts as written.
    return file_.write(std::string_view(data, static_cast<std::size_t>(len))) ? len : -1;
}

bool WholeFileDevice::commit() {
    if (isOpen()) close();
    return file_.commit();
}

void WholeFileDevice::abandon() {
    if (isOpen()) close();
    file_.abandon();
}

QString WholeFileDevice::errorText() const {
    QString text = QStringLiteral("cannot write ") + path_;
    if (file_.error() && file_.error() != ECANCELED)
        text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(file_.error()));
    return text;
}

}  // namespace ui
