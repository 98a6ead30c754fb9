#pragma once
// The editor form of a code table: one line per field (a field without a label under the
// previous one), the field's picture, a hint beside the type's pricing, and the buttons
// SAVE, CANCEL and, on the user form, PASSWORD and TRUSTEE. The fields' leave checks are
// the session's; SAVE runs every field's check; CANCEL checks nothing.
#include <QDialog>
#include <QList>

#include "codes/EditorSession.h"

class QPushButton;

namespace ui {
class PictureLineEdit;
}

namespace codes {

class EditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditorDialog(EditorSession& session, QWidget* parent = nullptr);

    ui::PictureLineEdit* field(int i) const { return fields_.at(i); }
    QPushButton* button(const QString& caption) const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save();

    EditorSession& session_;
    QList<ui::PictureLineEdit*> fields_;
    QList<QPushButton*> buttons_;
};

}  // namespace codes
