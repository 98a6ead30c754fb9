/*
 * Joins a folder and a relative name with a backslash when the folder has no trailing separator
 * ("C:\x" plus "a.bmp" gives "C:\x\a.bmp"). The result is resolved, and only an existing path is
 * loaded.
 */
#include "ui/BitmapFiles.h"

#include "ports/Paths.h"

namespace ui {

std::string joinFolder(std::string_view folder, std::string_view relative) {
    std::string p(folder);
    if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
    return p + std::string(relative);
}

QPixmap loadBitmap(std::string_view folder, std::string_view relative) {
    std::string path = ports::resolvePath(joinFolder(folder, relative));
    QPixmap pm;
    if (ports::pathExists(path)) pm.load(QString::fromStdString(path));
    return pm;
}

}  // namespace ui
