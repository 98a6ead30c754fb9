/*
 * Converts between the system's CP874 bytes and Qt strings by way of UTF-8.
 */
#include "ui/Text.h"

#include "xbase/Cp874.h"

namespace ui {

QString qtext(std::string_view cp874) { return QString::fromStdString(xbase::cp874ToUtf8(cp874)); }

std::string cp874(const QString& s) { return xbase::utf8ToCp874(s.toStdString()); }

}  // namespace ui
