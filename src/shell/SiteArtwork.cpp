/*
 * Paints every picture a new site needs with QPainter and writes each one as a BMP file.
 * drawSitePictures walks the table from sitePictures, asks drawSitePicture for each name, and
 * saves the image through a WholeFileDevice that must then be committed. drawSitePicture takes the
 * size from that table and fills the image with the button-face grey. It then picks, by file name,
 * one of the three full pictures or button, which builds a small icon from the drawing helpers in
 * the anonymous namespace.
 */
#include "shell/SiteArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

#include "ui/WholeFileDevice.h"

namespace shell {

namespace {

// Palette shared by the helpers: outline ink, truck load, cab blue, steel for platforms and gears,
// and paper.
const QColor kInk(40, 40, 48);
const QColor kTruck(214, 64, 52);
const QColor kCab(60, 110, 170);
const QColor kSteel(150, 156, 165);
const QColor kPaper(250, 250, 246);

// A truck inside `r`, cab on the right when `right`.
void truck(QPainter& p, const QRectF& r, bool right, QColor body = kTruck) {
    const double w = r.width(), h = r.height();
    // Every part is a fraction of r, so the truck scales to any box. The load takes 66% of the
    // width and the cab 28%, with the cab on the side chosen by right. For example, in a 48-wide
    // box with right set, the load spans 0 to 31.7 and the cab starts at 33.6.
    QRectF load(r.left() + (right ? 0 : w * 0.32), r.top() + h * 0.18, w * 0.66, h * 0.55);
    QRectF cab(right ? r.left() + w * 0.70 : r.left() + w * 0.02, r.top() + h * 0.33, w * 0.28, h * 0.40);
    // The outline widens with the box but never below one pixel, so tiny icons keep a visible
    // edge.
    p.setPen(QPen(kInk, std::max(1.0, w / 40)));
    p.setBrush(body);
    p.drawRect(load);
    p.setBrush(kCab);
    QPainterPath c;
    // The cab slopes down toward its front: the top corner on the side away from the load is cut
    // off, from 35% in from that edge down to 45% of the cab's height.
    if (right) {
        c.moveTo(cab.left(), cab.bottom());
        c.lineTo(cab.left(), cab.top());
        c.lineTo(cab.right() - cab.width() * 0.35, cab.top());
        c.lineTo(cab.right(), cab.top() + cab.height() * 0.45);
        c.lineTo(cab.right(), cab.bottom());
    } else {
        c.moveTo(cab.right(), cab.bottom());
        c.lineTo(cab.right(), cab.top());
        c.lineTo(cab.left() + cab.width() * 0.35, cab.top());
        c.lineTo(cab.left(), cab.top() + cab.height() * 0.45);
        c.lineTo(cab.left(), cab.bottom());
    }
    c.closeSubpath();
    p.drawPath(c);
    p.setBrush(QColor(200, 230, 250));
    // The window leaves a 30% gap on the sloped side in both directions: it spans 0.2 to 0.7 of
    // the cab when facing right, and 0.3 to 0.8 when facing left.
    QRectF win(right ? cab.left() + cab.width() * 0.2 : cab.left() + cab.width() * 0.3, cab.top() + cab.height() * 0.12,
               cab.width() * 0.5, cab.height() * 0.32);
    p.drawRect(win);
    p.setBrush(QColor(30, 30, 30));
    // Four wheels sit on one line at 78% of the box height, with a radius of 14% of the height, so
    // they hang below the load and cab.
    const double rad = h * 0.14;
    const double y = r.top() + h * 0.78;
    for (double x : {0.16, 0.34, right ? 0.84 : 0.66, right ? 0.66 : 0.84})
        p.drawEllipse(QPointF(r.left() + w * x, y), rad, rad);
}

// A sheet feeding in at the top, a rounded grey body, an output sheet with ruled lines in front,
// and a green lamp at the right. Pen widths follow the box width.
void printer(QPainter& p, const QRectF& r) {
    const double w = r.width(), h = r.height();
    p.setPen(QPen(kInk, std::max(1.0, w / 30)));
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + w * 0.25, r.top(), w * 0.5, h * 0.4));
    p.setBrush(QColor(110, 115, 125));
    p.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.32, w, h * 0.4), w * 0.06, w * 0.06);
    p.setBrush(kPaper);
    QRectF out(r.left() + w * 0.2, r.top() + h * 0.6, w * 0.6, h * 0.4);
    p.drawRect(out);
    p.setPen(QPen(QColor(90, 90, 200), std::max(1.0, w / 40)));
    // Dividing by 4.0 places the three lines at the quarter points of the output sheet's height.
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(out.left() + w * 0.08, out.top() + out.height() * i / 4.0),
                   QPointF(out.right() - w * 0.08, out.top() + out.height() * i / 4.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 220, 90));
    p.drawEllipse(QPointF(r.right() - w * 0.12, r.top() + h * 0.45), w * 0.04, w * 0.04);
}

// A sheet with its top-right corner cut off. The fold is 30% of the width on both edges, so a
// 20-wide page folds back 6 pixels each way.
void page(QPainter& p, const QRectF& r) {
    const double fold = r.width() * 0.3;
    QPainterPath s;
    s.moveTo(r.topLeft());
    s.lineTo(r.right() - fold, r.top());
    s.lineTo(r.right(), r.top() + fold);
    s.lineTo(r.bottomRight());
    s.lineTo(r.bottomLeft());
    s.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawPath(s);
    // These two lines draw the crease of the folded corner.
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void arrow(QPainter& p, const QRectF& r, int dir, bool bar) {  // dir: 0 left, 1 right, 2 up, 3 down
    // The triangle is built once, pointing right, about r's centre, and the rotation turns it for
    // the other directions. save and restore keep the transform from reaching later drawing.
    p.save();
    p.translate(r.center());
    // Qt rotates clockwise with y growing downward, so -90 points the arrow up and 90 points it
    // down.
    p.rotate(dir == 0 ? 180 : dir == 1 ? 0 : dir == 2 ? -90 : 90);
    const double s = r.width() / 2;
    QPainterPath a;
    a.moveTo(-s * 0.6, -s * 0.55);
    a.lineTo(s * 0.25, 0);
    a.lineTo(-s * 0.6, s * 0.55);
    a.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(40, 130, 60));
    p.drawPath(a);
    // With bar set, a stop bar stands just beyond the tip; top.bmp and bottom.bmp use this form.
    if (bar) p.drawRect(QRectF(s * 0.35, -s * 0.6, s * 0.22, s * 1.2));
    p.restore();
}

// Sets a DejaVu Sans font px pixels high, bold unless asked otherwise, and centres the text in r
// in the given colour.
void label(QPainter& p, const QRectF& r, const QString& text, QColor color, int px, bool bold = true) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

void door(QPainter& p, const QRectF& r, bool open) {
    const double w = r.width(), h = r.height();
    p.setPen(QPen(kInk, std::max(1.0, w / 25)));
    p.setBrush(QColor(120, 72, 40));
    p.drawRect(QRectF(r.left() + w * 0.2, r.top() + h * 0.05, w * 0.55, h * 0.9));
    // Open, the frame keeps its outline but is filled with light. The leaf is then drawn over it
    // as a trapezoid hinged on the frame's left edge.
    if (open) {
        p.setBrush(QColor(250, 230, 150));
        p.drawRect(QRectF(r.left() + w * 0.2, r.top() + h * 0.05, w * 0.55, h * 0.9));
        p.setBrush(QColor(160, 100, 55));
        QPolygonF leaf(
            {QPointF(r.left() + w * 0.2, r.top() + h * 0.05), QPointF(r.left() + w * 0.5, r.top() + h * 0.15),
             QPointF(r.left() + w * 0.5, r.bottom() - h * 0.02), QPointF(r.left() + w * 0.2, r.top() + h * 0.95)});
        p.drawPolygon(leaf);
    }
    p.setBrush(QColor(240, 200, 60));
    // The knob sits near the right of a closed door and moves onto the swung leaf when the door is
    // open.
    p.drawEllipse(QPointF(r.left() + w * (open ? 0.44 : 0.66), r.top() + h * 0.52), w * 0.04, w * 0.04);
}

// A dark body, a green display and a three-by-three grid of keys. The keys step 18% of the width
// across and 17% of the height down.
void calculator(QPainter& p, const QRectF& r) {
    const double w = r.width(), h = r.height();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(70, 75, 85));
    p.drawRoundedRect(r.adjusted(w * 0.15, h * 0.05, -w * 0.15, -h * 0.05), 3, 3);
    p.setBrush(QColor(170, 210, 160));
    p.drawRect(QRectF(r.left() + w * 0.25, r.top() + h * 0.12, w * 0.5, h * 0.2));
    p.setBrush(QColor(230, 230, 230));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(
                QRectF(r.left() + w * (0.25 + col * 0.18), r.top() + h * (0.42 + row * 0.17), w * 0.13, h * 0.12));
}

void folder(QPainter& p, const QRectF& r) {
    const double w = r.width(), h = r.height();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(230, 180, 60));
    // The tab is drawn first; the body starts lower, at 30% of the height, and covers the tab's
    // bottom edge.
    p.drawRect(QRectF(r.left() + w * 0.08, r.top() + h * 0.2, w * 0.35, h * 0.15));
    p.drawRect(QRectF(r.left() + w * 0.08, r.top() + h * 0.3, w * 0.84, h * 0.55));
    // A gear: the settings kept in it.
    p.setBrush(kSteel);
    QPointF c(r.left() + w * 0.5, r.top() + h * 0.58);
    // Eight teeth, one every 45 degrees, each a rectangle above the centre rotated about it. The
    // hub drawn next covers their inner ends.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawRect(QRectF(-w * 0.04, -h * 0.2, w * 0.08, h * 0.08));
        p.restore();
    }
    p.drawEllipse(c, w * 0.14, w * 0.14);
    p.setBrush(QColor(230, 180, 60));
    // A small hole in the folder colour shows through the hub.
    p.drawEllipse(c, w * 0.05, w * 0.05);
}

// The same tooth-and-hub construction as the folder's gear, filling the box with a white centre.
// Only the width is used, so the gear stays round in any box.
void gear(QPainter& p, const QRectF& r) {
    const double w = r.width();
    QPointF c = r.center();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kSteel);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawRect(QRectF(-w * 0.07, -w * 0.45, w * 0.14, w * 0.15));
        p.restore();
    }
    p.drawEllipse(c, w * 0.32, w * 0.32);
    p.setBrush(Qt::white);
    p.drawEllipse(c, w * 0.12, w * 0.12);
}

// A low box with four lamps alternating amber and green. Above it stands either an antenna with
// two arcs or an arrow pointing down into the box.
void modem(QPainter& p, const QRectF& r, bool antenna) {
    const double w = r.width(), h = r.height();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(90, 95, 110));
    p.drawRoundedRect(QRectF(r.left() + w * 0.08, r.top() + h * 0.55, w * 0.84, h * 0.3), 3, 3);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i % 2 ? QColor(80, 220, 90) : QColor(240, 190, 40));
        p.drawEllipse(QPointF(r.left() + w * (0.25 + i * 0.15), r.top() + h * 0.7), w * 0.04, w * 0.04);
    }
    // One blue pen serves both the antenna and the arrow; NoBrush keeps the arcs unfilled.
    p.setPen(QPen(QColor(40, 120, 200), std::max(1.5, w / 16)));
    p.setBrush(Qt::NoBrush);
    if (antenna) {
        p.drawLine(QPointF(r.left() + w * 0.5, r.top() + h * 0.55), QPointF(r.left() + w * 0.5, r.top() + h * 0.25));
        for (int k = 1; k <= 2; ++k) {
            QRectF arc(r.left() + w * (0.5 - 0.14 * k), r.top() + h * (0.25 - 0.12 * k), w * 0.28 * k, h * 0.24 * k);
            // drawArc counts in sixteenths of a degree, so each arc runs from 30 to 150 degrees,
            // the top of its circle. Each arc is twice as wide as the one before it.
            p.drawArc(arc, 30 * 16, 120 * 16);
        }
    } else {
        // An arrow coming in: data pulled from the other site.
        p.drawLine(QPointF(r.left() + w * 0.5, r.top() + h * 0.05), QPointF(r.left() + w * 0.5, r.top() + h * 0.45));
        p.drawLine(QPointF(r.left() + w * 0.35, r.top() + h * 0.3), QPointF(r.left() + w * 0.5, r.top() + h * 0.45));
        p.drawLine(QPointF(r.left() + w * 0.65, r.top() + h * 0.3), QPointF(r.left() + w * 0.5, r.top() + h * 0.45));
    }
}

// The handle is drawn first and the lens over its inner end; all sizes derive from the width
// alone.
void magnifier(QPainter& p, const QRectF& r) {
    const double w = r.width();
    p.setPen(QPen(kInk, w / 10));
    p.drawLine(QPointF(r.left() + w * 0.6, r.top() + w * 0.6), QPointF(r.right() - w * 0.1, r.bottom() - w * 0.1));
    p.setPen(QPen(kInk, w / 14));
    p.setBrush(QColor(200, 230, 250));
    p.drawEllipse(QPointF(r.left() + w * 0.4, r.top() + w * 0.4), w * 0.27, w * 0.27);
}

// Paints the named icon inside a 2-pixel margin. A name matching no branch leaves the image
// exactly as the caller filled it.
void button(QImage& img, const std::string& f) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // For a 32 by 32 image, r is 28 by 28 starting at 2,2.
    const QRectF r(2, 2, img.width() - 4, img.height() - 4);
    if (f == "Process.bmp") {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kSteel);
        p.drawRect(QRectF(r.left(), r.bottom() - r.height() * 0.15, r.width(), r.height() * 0.12));
        // A truck standing on a steel strip near the bottom of r.
        truck(p, QRectF(r.left() + 1, r.top() + r.height() * 0.15, r.width() - 2, r.height() * 0.72), true);
    } else if (f == "Report2.bmp") {
        page(p, r.adjusted(r.width() * 0.15, 0, -r.width() * 0.15, 0));
        p.setPen(Qt::NoPen);
        const QColor bars[3] = {QColor(220, 70, 60), QColor(60, 130, 210), QColor(60, 170, 80)};
        for (int i = 0; i < 3; ++i) {
            double bh = r.height() * (0.2 + 0.15 * i);
            p.setBrush(bars[i]);
            p.drawRect(QRectF(r.left() + r.width() * (0.27 + i * 0.16), r.bottom() - 3 - bh, r.width() * 0.12, bh));
        }
    } else if (f == "Comms.bmp") {
        modem(p, r, true);
    } else if (f == "Modem.bmp") {
        modem(p, r, false);
    } else if (f == "Prjadd.bmp") {
        // Three pages drawn from back to front, each offset 3 pixels from the next, with a green
        // plus sign at the lower right.
        for (int i = 2; i >= 0; --i)
            page(p, QRectF(r.left() + i * 3, r.top() + i * 3, r.width() * 0.62, r.height() * 0.75));
        p.setPen(QPen(QColor(40, 130, 60), r.width() / 9));
        QPointF c(r.right() - r.width() * 0.2, r.bottom() - r.height() * 0.2);
        p.drawLine(c - QPointF(r.width() * 0.16, 0), c + QPointF(r.width() * 0.16, 0));
        p.drawLine(c - QPointF(0, r.width() * 0.16), c + QPointF(0, r.width() * 0.16));
    } else if (f == "Folder.bmp") {
        folder(p, r);
    } else if (f == "Calc.bmp") {
        calculator(p, r);
    } else if (f == "report.bmp") {
        printer(p, r.adjusted(1, 3, -1, -1));
    } else if (f == "newfile.bmp") {
        page(p, r.adjusted(r.width() * 0.12, 0, -r.width() * 0.25, 0));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        for (int i = 1; i <= 4; ++i)
            p.drawLine(QPointF(r.left() + r.width() * 0.22, r.top() + r.height() * (0.25 + i * 0.13)),
                       QPointF(r.left() + r.width() * 0.6, r.top() + r.height() * (0.25 + i * 0.13)));
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(240, 190, 40));
        // The pencil runs from the top-right corner, one pixel past r, down toward the middle of
        // the bottom edge, across the ruled lines.
        QPolygonF pencil({QPointF(r.right() - 2, r.top() + r.height() * 0.25),
                          QPointF(r.right() + 1, r.top() + r.height() * 0.32),
                          QPointF(r.left() + r.width() * 0.62, r.bottom() - 2),
                          QPointF(r.left() + r.width() * 0.58, r.bottom() - 6)});
        p.drawPolygon(pencil);
    } else if (f == "door.bmp") {
        door(p, r, true);
    } else if (f == "truckr.bmp") {
        truck(p, r.adjusted(0, r.height() * 0.15, 0, -r.height() * 0.1), true);
    } else if (f == "truckl.bmp") {
        truck(p, r.adjusted(0, r.height() * 0.15, 0, -r.height() * 0.1), false);
    } else if (f == "prev.bmp") {
        arrow(p, r, 0, false);
    } else if (f == "next.bmp") {
        arrow(p, r, 1, false);
    } else if (f == "top.bmp") {
        arrow(p, r, 2, true);
    } else if (f == "bottom.bmp") {
        arrow(p, r, 3, true);
    } else if (f == "Method1.bmp" || f == "Method2.bmp") {
        truck(p, QRectF(r.left(), r.top() + r.height() * 0.3, r.width() * 0.75, r.height() * 0.55), true);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(255, 230, 90));
        QRectF badge(r.right() - r.width() * 0.45, r.top(), r.width() * 0.45, r.width() * 0.45);
        p.drawEllipse(badge);
        // The digit is 75% of the badge height. At 32 by 32 the badge is 12.6 pixels, so the font
        // is 9 pixels after truncation.
        label(p, badge, f == "Method1.bmp" ? "1" : "2", kInk, static_cast<int>(badge.height() * 0.75));
    } else if (f == "config.bmp") {
        gear(p, r);
    } else if (f == "del.bmp") {
        // A red cross with round caps, each stroke inset 5 pixels from the corners of r.
        p.setPen(QPen(QColor(200, 30, 30), r.width() / 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(r.topLeft() + QPointF(5, 5), r.bottomRight() - QPointF(5, 5));
        p.drawLine(r.topRight() + QPointF(-5, 5), r.bottomLeft() + QPointF(5, -5));
    } else if (f == "inspsma.bmp") {
        magnifier(p, r);
    }
}

// Works in fixed coordinates for the 600 by 400 picture: a sky gradient, grass from row 265 and a
// grey strip over rows 262 to 269. Hills and the office with its roof, window and door sit on the
// left.
void mainPicture(QImage& img) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(120, 180, 235));
    sky.setColorAt(1, QColor(225, 240, 250));
    p.fillRect(img.rect(), sky);
    // Each fill covers the one before, so the grey strip lies over the top rows of the grass.
    p.fillRect(QRect(0, 265, 600, 135), QColor(120, 160, 90));
    p.fillRect(QRect(0, 262, 600, 8), QColor(95, 95, 100));
    // Hills and the weighbridge office.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 190, 130));
    p.drawEllipse(QPointF(60, 290), 180, 70);
    p.drawEllipse(QPointF(560, 300), 200, 80);
    p.setBrush(QColor(236, 226, 200));
    p.setPen(QPen(kInk, 2));
    p.drawRect(QRect(20, 170, 90, 92));
    p.setBrush(QColor(170, 60, 50));
    p.drawPolygon(QPolygonF({QPointF(12, 172), QPointF(65, 135), QPointF(118, 172)}));
    p.setBrush(QColor(200, 230, 250));
    p.drawRect(QRect(35, 195, 30, 25));
    p.setBrush(QColor(120, 72, 40));
    p.drawRect(QRect(75, 210, 22, 52));

    // The weighing region (columns 130-280, rows 130-260): a truck on the weighbridge.
    p.setBrush(kSteel);
    p.drawRect(QRect(132, 246, 146, 14));
    p.setBrush(QColor(90, 90, 95));
    p.drawRect(QRect(126, 256, 8, 10));
    p.drawRect(QRect(276, 256, 8, 10));
    // The truck box ends at row 256. Its wheels, centred near row 237 with a radius of about 12,
    // reach just into the platform that starts at row 246.
    truck(p, QRectF(138, 170, 136, 86), true);
    // The report region (columns 460-570, rows 310-380): a printer with a ticket.
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.drawRoundedRect(QRect(460, 310, 110, 70), 8, 8);
    printer(p, QRectF(478, 314, 74, 62));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(QRect(130, 270, 150, 22), 6, 6);
    label(p, QRectF(130, 270, 150, 22), "WEIGHING", QColor(30, 50, 90), 14);
    label(p, QRectF(455, 382, 120, 16), "REPORT", QColor(30, 50, 90), 13);
    label(p, QRectF(300, 20, 290, 60), "TRUCK SCALE", QColor(20, 40, 90), 34);
    label(p, QRectF(300, 72, 290, 30), "WEIGHBRIDGE TICKETING", QColor(40, 60, 110), 15, false);
}

// A dark blue gradient, a truck on a steel strip at the left, and the greeting at the upper right,
// laid out for 175 by 100.
void welcome(QImage& img) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(40, 90, 150));
    g.setColorAt(1, QColor(20, 50, 90));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(kSteel);
    p.drawRect(QRect(8, 86, 90, 6));
    truck(p, QRectF(10, 44, 86, 44), true);
    label(p, QRectF(96, 10, 78, 40), "WELCOME", Qt::white, 12);
}

// An open door at the left and a two-line farewell beside it on a cream background, laid out for
// 125 by 60.
void goodbye(QImage& img) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(250, 236, 200));
    door(p, QRectF(4, 4, 48, 52), true);
    label(p, QRectF(50, 8, 73, 44), "GOOD\nBYE", QColor(150, 0, 0), 15);
}

}  // namespace

const std::vector<SitePicture>& sitePictures() {
    // Built once on first call. drawSitePicture matches names exactly, case included, so MAIN.BMP
    // and report.bmp are found only as spelled here.
    static const std::vector<SitePicture> all = {
        {"Process.bmp", 32, 32},  {"Report2.bmp", 32, 32}, {"Comms.bmp", 32, 32},  {"Modem.bmp", 32, 32},
        {"Prjadd.bmp", 32, 32},   {"Folder.bmp", 32, 32},  {"Calc.bmp", 32, 32},   {"report.bmp", 32, 32},
        {"newfile.bmp", 32, 32},  {"door.bmp", 32, 32},    {"MAIN.BMP", 600, 400}, {"welcome.bmp", 175, 100},
        {"goodbye.bmp", 125, 60}, {"truckr.bmp", 48, 32},  {"truckl.bmp", 48, 32}, {"prev.bmp", 32, 32},
        {"next.bmp", 32, 32},     {"top.bmp", 32, 32},     {"bottom.bmp", 32, 32}, {"Method1.bmp", 32, 32},
        {"Method2.bmp", 32, 32},  {"config.bmp", 32, 32},  {"del.bmp", 32, 32},    {"inspsma.bmp", 32, 32},
    };
    return all;
}

QImage drawSitePicture(const std::string& file) {
    // A name absent from the table keeps this 32 by 32 default.
    int w = 32, h = 32;
    // The loop does not stop at the first match, so a name listed twice would take the last size.
    for (const auto& sp : sitePictures())
        if (file == sp.file) {
            w = sp.width;
            h = sp.height;
        }
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(212, 208, 200));  // the button face
    if (file == "MAIN.BMP")
        mainPicture(img);
    else if (file == "welcome.bmp")
        welcome(img);
    else if (file == "goodbye.bmp")
        goodbye(img);
    else
        button(img, file);
    return img;
}

void drawSitePictures(const std::string& bitmapsDir) {
    for (const auto& sp : sitePictures()) {
        QImage img = drawSitePicture(sp.file);
        std::string path = bitmapsDir + "/" + sp.file;
        ui::WholeFileDevice out(QString::fromStdString(path));
        // A picture counts as written only when both the BMP encoding and commit succeed.
        // Otherwise abandon() is called and the device's error text is thrown, which stops the
        // remaining pictures.
        if (!img.save(&out, "BMP") || !out.commit()) {
            out.abandon();
            throw std::runtime_error(out.errorText().toStdString());
        }
    }
}

}  // namespace shell
