#pragma once
// The main window: title, menu bar, button bar, the main picture with its title box and
// clickable regions, and the message bar. Every command goes through the main session,
// which tests the right first; closing asks FINISH. The indicator area beside the picture
// holds the live weight that the program puts there.
#include <QLabel>
#include <QMainWindow>
#include <QMenu>

#include "shell/MainMenu.h"
#include "shell/MainSession.h"

namespace ui {
class ButtonBar;
}

namespace shell {

// The main picture: a click reports its row and column from the picture's corner.
class MainPicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clickedAt(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(core::Context& cx, MainSession& session, QWidget* parent = nullptr);

    // Runs a command as the menu and the buttons do.
    void runCommand(Command c);
    ui::ButtonBar* buttonBar() const { return bar_; }
    MainPicture* picture() const { return picture_; }
    QLabel* titleBox() const { return titleBox_; }
    // Places the title box, the picture and the indicator for a screen of this size.
    void placeForScreen(int width, int height);
    // Puts a widget (the live weight) in the indicator area; the window takes it.
    void setIndicator(QWidget* indicator);
    QWidget* indicator() const { return indicator_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void addMenuItems(QMenu* menu, const std::vector<MenuItem>& items);

    core::Context& cx_;
    MainSession& session_;
    ui::ButtonBar* bar_ = nullptr;
    QWidget* client_ = nullptr;
    MainPicture* picture_ = nullptr;
    QLabel* titleBox_ = nullptr;
    QWidget* indicator_ = nullptr;
    bool shownOnce_ = false;
};

}  // namespace shell
