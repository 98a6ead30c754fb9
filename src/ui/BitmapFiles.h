#pragma once
// Pictures named as the system names them: a folder variable's text followed by a
// relative name with backslashes and any letter case ("bitmaps\Process.bmp"). A missing
// or unreadable picture gives a null pixmap and the place stays blank.
#include <QPixmap>
#include <string>
#include <string_view>

namespace ui {

std::string joinFolder(std::string_view folder, std::string_view relative);
QPixmap loadBitmap(std::string_view folder, std::string_view relative);

}  // namespace ui
