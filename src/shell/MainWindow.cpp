/*
 * Builds the Qt main window from MainMenu's data and sends every menu action, button and picture
 * click through MainSession, closing the window when the session answers Close. Any close, from
 * EXIT or from the window frame, reaches closeEvent, which asks FINISH and ignores the close when
 * it says no. The picture, title box and optional indicator sit on the client widget without a
 * layout. placeForScreen positions them from the screen size, and it runs again on every resize
 * and whenever the indicator changes.
 */
#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>

#include "shell/ExitDialog.h"
#include "ui/BitmapFiles.h"
#include "ui/ButtonBar.h"
#include "ui/Colours.h"
#include "ui/Text.h"

namespace shell {

void MainPicture::mousePressEvent(QMouseEvent* e) {
    // Emits y before x, matching MAPSEL's (row, column) order; other mouse buttons produce no
    // signal but still reach QLabel.
    if (e->button() == Qt::LeftButton) emit clickedAt(e->position().toPoint().y(), e->position().toPoint().x());
    QLabel::mousePressEvent(e);
}

MainWindow::MainWindow(core::Context& cx, MainSession& session, QWidget* parent)
    : QMainWindow(parent), cx_(cx), session_(session) {
    const std::string cdrv1 = cx.text("CDRV1");
    setWindowTitle(ui::qtext(mainWindowTitle(cx.text("CHLINE"))));
    QPixmap icon = ui::loadBitmap(cdrv1, "bitmaps\\Process.bmp");
    if (!icon.isNull()) setWindowIcon(QIcon(icon));

    for (const MenuItem& top : BUILDMENU(cx.text("CTABLE"))) {
        if (top.kind == MenuItem::Kind::SubMenu) {
            QMenu* m = menuBar()->addMenu(ui::qtext(top.caption));
            m->menuAction()->setStatusTip(ui::qtext(top.message));
            addMenuItems(m, top.items);
        } else {
            QAction* a = menuBar()->addAction(ui::qtext(top.caption));
            a->setStatusTip(ui::qtext(top.message));
            Command c = top.command;
            // The command is copied into the slot so each action keeps its own value after the
            // loop moves on.
            connect(a, &QAction::triggered, this, [this, c] { runCommand(c); });
        }
    }

    bar_ = new ui::ButtonBar(this);
    bar_->setObjectName("buttonbar");
    for (const ToolButton& b : shell::buttonBar()) {
        Command c = b.command;
        auto* btn = bar_->addPictureButton(ui::loadBitmap(cdrv1, b.picture), ui::qtext(b.tooltip), ui::qtext(b.message),
                                           b.newGroup, [this, c] { runCommand(c); });
        // The tooltip, such as "CALCULATOR", becomes the object name; the size is passed
        // explicitly because a string_view need not end in a null.
        btn->setObjectName(QString::fromUtf8(b.tooltip.data(), static_cast<int>(b.tooltip.size())));
    }
    addToolBar(Qt::TopToolBarArea, bar_);

    client_ = new QWidget(this);
    client_->setObjectName("client");
    client_->setAutoFillBackground(true);
    client_->setStyleSheet(
        "#client { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f5d7c, stop:1 #16324a); }");
    titleBox_ = new QLabel(ui::qtext(mainTitleBox(cx.text("CHLINE"))), client_);
    titleBox_->setAlignment(Qt::AlignCenter);
    titleBox_->setFixedSize(kMainPictureWidth, 24);
    // White (16777215) on dark red (150).
    titleBox_->setStyleSheet(
        QString("background: %1; color: %2;").arg(ui::colourOf(150).name(), ui::colourOf(16777215).name()));
    picture_ = new MainPicture(client_);
    picture_->setFixedSize(kMainPictureWidth, kMainPictureHeight);
    picture_->setCursor(Qt::PointingHandCursor);
    QPixmap main = ui::loadBitmap(cdrv1, "BitMaps\\MAIN.BMP");
    if (!main.isNull()) picture_->setPixmap(main.scaled(kMainPictureWidth, kMainPictureHeight));
    connect(picture_, &MainPicture::clickedAt, this, [this](int row, int column) {
        // close() here runs closeEvent, so EXIT from the picture also asks FINISH first.
        if (session_.click(row, column) == MainSession::Outcome::Close) close();
    });
    setCentralWidget(client_);

    auto* banner = new QLabel(ui::qtext(messageBarBanner()), this);
    // Stretch 1 lets the banner fill the message bar's width.
    statusBar()->addWidget(banner, 1);  // hidden while an item's message shows
}

// Recursive, so nested sub-menus such as FILE BACKUP inside FILE MANAGEMENT get their own menus.
void MainWindow::addMenuItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& it : items) {
        if (it.isSeparator()) {
            menu->addSeparator();
        } else if (it.kind == MenuItem::Kind::SubMenu) {
            QMenu* sub = menu->addMenu(ui::qtext(it.caption));
            sub->menuAction()->setStatusTip(ui::qtext(it.message));
            addMenuItems(sub, it.items);
        } else {
            QAction* a = menu->addAction(ui::qtext(it.caption));
            a->setStatusTip(ui::qtext(it.message));
            Command c = it.command;
            connect(a, &QAction::triggered, this, [this, c] { runCommand(c); });
        }
    }
}

void MainWindow::runCommand(Command c) {
    if (session_.run(c) == MainSession::Outcome::Close) close();
}

void MainWindow::placeForScreen(int width, int height) {
    MainLayout l = mainLayout(width, height);
    // The clamps keep the picture at least at x 0 and y 40, so the title box 40 pixels above it
    // never goes above the client; on a 640 by 400 screen the top works out to 0, becomes 40, and
    // the title sits at 0.
    picture_->move(std::max(0, l.pictureLeft), std::max(40, l.pictureTop));
    titleBox_->move(picture_->x(), picture_->y() - 40);
    if (indicator_) {
        // Left of the title box when there is room, else over the picture's top left.
        const int room = titleBox_->x() - indicator_->width() - 16;
        indicator_->move(room >= 8 ? room : picture_->x() + 8, titleBox_->y());
        indicator_->raise();
    }
}

void MainWindow::setIndicator(QWidget* indicator) {
    // The previous indicator is deleted before the new one is taken; passing null only removes it.
    delete indicator_;
    indicator_ = indicator;
    if (!indicator_) return;
    indicator_->setParent(client_);
    indicator_->adjustSize();
    // Keeps the indicator at least 280 pixels wide, whatever its content asks for.
    indicator_->setFixedSize(std::max(indicator_->width(), 280), indicator_->height());
    indicator_->show();
    // Positions follow the screen's size, not the window's; the window's size is used only when no
    // screen is known.
    QSize s = screen() ? screen()->size() : size();
    placeForScreen(s.width(), s.height());
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    QSize s = screen() ? screen()->size() : size();
    placeForScreen(s.width(), s.height());
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // windowShown plays its sound only on the first show.
    if (!shownOnce_) {
        shownOnce_ = true;
        session_.windowShown();
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // FINISH runs the modal exit confirmation; ignoring the event keeps the window and the program
    // running.
    if (FINISH(cx_, this))
        e->accept();
    else
        e->ignore();
}

}  // namespace shell
