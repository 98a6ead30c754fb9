#pragma once
// A Qt output device over the whole-file writer (ports/WholeFile.h), for what Qt writes
// itself (a PDF writer, an image): the bytes go into the writer, and commit() puts the
// file in place with the writer's guarantees.
#include <QIODevice>
#include <QString>

#include "ports/WholeFile.h"

namespace ui {

class WholeFileDevice final : public QIODevice {
public:
    // The side file is made at once; the device is open for writing when it could be.
    explicit WholeFileDevice(const QString& path);

    bool isSequential() const override { return true; }
    // Refused when the side file could not be made.
    bool open(OpenMode mode) override;
    // Closes the device and puts the file in place; false when anything failed (the old
    // file as it was).
    bool commit();
    // Closes the device and leaves the old file as it was.
    void abandon();
    // What a failure says: "cannot write PATH", with the system's reason when there is one
    // (": No space left on device").
    QString errorText() const;
    const ports::WholeFile& file() const { return file_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    QString path_;
    ports::WholeFile file_;
};

}  // namespace ui
