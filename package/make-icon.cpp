// make-icon: the installed program's menu icon, the truck on the weighbridge of the main
// window's picture, saved as the PNG files of an icon theme:
//
//   make-icon OUTDIR      writes OUTDIR/<N>x<N>/apps/truckscale.png for each size
//
// Drawn by the same code that draws a new site's pictures, so the icon and the window
// stay alike.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "shell/SiteArtwork.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icon OUTDIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The weighing region of the main picture: the weighbridge with its feet, the truck
    // on it and a band of sky and grass around them.
    const QImage region = shell::drawSitePicture("MAIN.BMP").copy(QRect(125, 108, 160, 160));
    for (int size : {32, 48, 64, 128}) {
        const QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QString file = dir + "/truckscale.png";
        if (!QDir().mkpath(dir) ||
            !region.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file, "PNG")) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
