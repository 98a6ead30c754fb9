#pragma once
// The list window of POPCODE: the CODE filter and SEARCH fields with SEEK on top, the
// record list, and OK, ADD, EDIT, DELETE, TOP, BOTTOM with the record count below. Every
// click and key goes to the BrowserSession; the window shows what it holds.
//
// Keys: Enter on the list runs CSELECT (while the session has it bound); Enter in the
// CODE field applies the filter and goes to the list; Enter in the SEARCH field searches
// like SEEK; Escape and the close box close without accepting.
#include <QDialog>

#include "codes/BrowserSession.h"

class QLabel;
class QPushButton;

namespace ui {
class PictureLineEdit;
class RecordListView;
}  // namespace ui

namespace codes {

class BrowserWindow : public QDialog {
    Q_OBJECT
public:
    explicit BrowserWindow(BrowserSession& session, QWidget* parent = nullptr);

    ui::PictureLineEdit* codeField() const { return code_; }
    ui::PictureLineEdit* searchField() const { return search_; }
    ui::RecordListView* list() const { return list_; }
    QLabel* countLabel() const { return count_; }
    // A button by its caption ("OK", "ADD", ..., "SEEK").
    QPushButton* button(const QString& caption) const;

    void reject() override;

private:
    // Runs an action of the session, then shows its state and closes when it says so.
    template <typename F>
    void run(F action);
    void showState();

    BrowserSession& session_;
    ui::PictureLineEdit* code_;
    ui::PictureLineEdit* search_;
    ui::RecordListView* list_;
    QLabel* count_;
    QList<QPushButton*> buttons_;
};

}  // namespace codes
