#pragma once
// The weighing screen's two list dialogs over the shared record list, each shown over
// `parent_` (the screen once it exists): the trucks in process behind "C" and the search
// dialog. The session builds the lists (weighing/WeighingLists.h); these only show them.
#include <QDialog>

#include "weighing/WeighingPorts.h"

class QLabel;
class QPushButton;

namespace ui {
class PictureLineEdit;
class RecordListView;
}  // namespace ui

namespace weighing {

// "  TRUCK IN PROCESS": the list and SELECT; SELECT, a double click or Enter chooses the
// highlighted row.
class InProcessDialog final : public QDialog {
    Q_OBJECT
public:
    InProcessDialog(ui::RecordList& list, QWidget* parent = nullptr);
    ui::RecordListView* list() const { return list_; }
    QPushButton* selectButton() const { return select_; }

private:
    void choose();
    ui::RecordListView* list_;
    QPushButton* select_;
};

// "  TRUCK WEIGHING DATA": the list, SELECT, TOP, BOTTOM and the text field whose leaving
// runs the find-next. SELECT, a double click or Enter on the list closes it.
class SearchListDialog final : public QDialog {
    Q_OBJECT
public:
    SearchListDialog(WeighingSession& session, ui::RecordList& list, QWidget* parent = nullptr);
    ui::RecordListView* list() const { return list_; }
    ui::PictureLineEdit* textField() const { return text_; }
    // "SEARCH", the text field's label (Alt+S goes to the field).
    QLabel* textLabel() const { return textLabel_; }
    // "SELECT", "TOP" or "BOTTOM".
    QPushButton* button(const QString& caption) const;

private:
    ui::RecordListView* list_;
    QLabel* textLabel_ = nullptr;
    ui::PictureLineEdit* text_;
    QList<QPushButton*> buttons_;
};

class QtInProcessPicker final : public InProcessPicker {
public:
    explicit QtInProcessPicker(QWidget* parent) : parent_(parent) {}
    bool pick(ui::RecordList& list) override;
    QWidget* parent_;
};

class QtSearchDialog final : public SearchDialog {
public:
    explicit QtSearchDialog(QWidget* parent) : parent_(parent) {}
    void run(WeighingSession& session, ui::RecordList& list) override;
    QWidget* parent_;
};

}  // namespace weighing
