/*
 * Builds a modal Qt form over an EditorSession, with one grid row per form field (label,
 * picture-driven line edit, optional hint) and a centred row of buttons. Each edit writes its
 * value back into session_.values as it changes, so the session always sees what the operator has
 * typed. Fields with a rule also get a leave check that runs the session's leave(). SAVE copies
 * every field into the session and closes only when the session's SAVE agrees. CANCEL, Escape and
 * the close box mark the session cancelled before the dialog rejects.
 */
#include "codes/EditorDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/PictureLineEdit.h"
#include "ui/Text.h"

namespace codes {

EditorDialog::EditorDialog(EditorSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(session.title()));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    layout->addLayout(grid);

    const auto& form = session.fields();
    // Grid row i, fields_[i] and session_.values[i] all belong to form field i, and save() relies
    // on that shared index. A field with no label leaves column 0 of its row empty.
    for (int i = 0; i < static_cast<int>(form.size()); ++i) {
        const FormField& f = form[static_cast<std::size_t>(i)];
        if (!f.label.empty()) grid->addWidget(new QLabel(ui::qtext(f.label), this), i, 0);
        auto* edit = new ui::PictureLineEdit(
            ui::PictureRules(f.picture, session.type(i), session.width(i), session.decimals(i)), this);
        edit->setObjectName(QString::fromStdString(f.field));
        edit->setValue(session.values[static_cast<std::size_t>(i)]);
        // A read-only field takes no focus, so tabbing skips it, and it gets the window colour as
        // its background to look inert.
        if (f.readOnly) {
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            QPalette p = edit->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            edit->setPalette(p);
        }
        if (f.hint.empty()) {
            grid->addWidget(edit, i, 1, Qt::AlignLeft);
        } else {
            // The hint stands right beside its field.
            auto* cell = new QHBoxLayout;
            cell->addWidget(edit);
            cell->addWidget(new QLabel(ui::qtext(f.hint), this));
            cell->addStretch(1);
            grid->addLayout(cell, i, 1);
        }
        // The index is captured by value, so each lambda keeps writing to its own slot of values.
        connect(edit, &ui::PictureLineEdit::valueEdited, this,
                [this, i, edit] { session_.values[static_cast<std::size_t>(i)] = edit->value(); });
        if (f.rule != FieldRule::None) {
            // The value is copied in first because leave() reads values[i]. On success it is shown
            // again because leave() may have rewritten it: a code comes back upper-cased and
            // blank-padded to the field width.
            edit->valid = [this, i, edit] {
                session_.values[static_cast<std::size_t>(i)] = edit->value();
                bool ok = session_.leave(i);
                // The code comes back upper-cased.
                if (ok) edit->setValue(session_.values[static_cast<std::size_t>(i)]);
                return ok;
            };
        }
        fields_ << edit;
    }
    // The empty third column takes all spare width, so labels and fields keep their natural width
    // on the left.
    grid->setColumnStretch(2, 1);

    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    // button() finds buttons by these exact captions, so the connections below depend on them.
    QStringList captions{"SAVE"};
    if (session.userButtons())
        captions << "PASSWORD"
                 << "TRUSTEE";
    captions << "CANCEL";
    for (const QString& c : captions) {
        auto* b = new QPushButton(c, this);
        // With no default button, Enter in a field presses nothing.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
        row->addWidget(b);
        buttons_ << b;
        // SAVE checks for itself; CANCEL and the user dialogs check nothing.
        for (ui::PictureLineEdit* e : fields_) e->skipCheckFor(b);
    }
    row->addStretch(1);

    connect(button("SAVE"), &QPushButton::clicked, this, &EditorDialog::save);
    // This calls QDialog::reject directly, not the override below, so CANCEL is sent once.
    connect(button("CANCEL"), &QPushButton::clicked, this, [this] {
        session_.CANCEL();
        QDialog::reject();
    });
    if (QPushButton* p = button("PASSWORD")) connect(p, &QPushButton::clicked, this, [this] { session_.PASSWORD(); });
    if (QPushButton* t = button("TRUSTEE")) connect(t, &QPushButton::clicked, this, [this] { session_.TRUSTEE(); });
}

void EditorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The operator starts in the first field that can be edited (the code).
    for (ui::PictureLineEdit* e : fields_) {
        if (!e->isReadOnly()) {
            e->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// Linear search by caption; returns nullptr when there is no such button, as for PASSWORD when
// userButtons() is false.
QPushButton* EditorDialog::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

void EditorDialog::save() {
    // A check still waiting for the focus to settle speaks first; then SAVE checks every
    // field and puts the focus in the first one it refuses.
    if (!ui::PictureLineEdit::runPendingChecks()) return;
    // Every edit goes in by index before SAVE checks, including fields whose valueEdited never
    // fired.
    for (int i = 0; i < fields_.size(); ++i) session_.values[static_cast<std::size_t>(i)] = fields_[i]->value();
    if (!session_.SAVE()) {
        if (session_.failedField() >= 0) {
            // The refused field shows its value as leave() left it, for example the upper-cased
            // code, and takes the focus.
            ui::PictureLineEdit* e = fields_[session_.failedField()];
            e->setValue(session_.values[static_cast<std::size_t>(session_.failedField())]);
            e->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    accept();
}

void EditorDialog::reject() {
    // Escape and the close box are a CANCEL.
    if (!session_.closing()) session_.CANCEL();
    QDialog::reject();
}

}  // namespace codes
