#include "ui/PictureLineEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>
#include <vector>

#include "ui/Text.h"

namespace ui {

namespace {

// The picture as a validator: refuses what it does not take, upper-cases where it says,
// and puts a template's fixed characters in their places, the cursor after what was typed.
class PictureValidator : public QValidator {
public:
    PictureValidator(const PictureRules& p, QObject* parent) : QValidator(parent), p_(p) {}
    State validate(QString& input, int& pos) const override {
        std::optional<PictureRules::Fitted> r = p_.fit(cp874(input), static_cast<int>(pos));
        if (!r) return Invalid;
        QString fitted = qtext(r->text);
        if (fitted != input) {
            input = fitted;
            pos = r->cursor;
        }
        return Acceptable;
    }

private:
    const PictureRules& p_;
};

std::vector<QPointer<PictureLineEdit>>& waiting() {
    static std::vector<QPointer<PictureLineEdit>> w;
    return w;
}

}  // namespace

PictureLineEdit::PictureLineEdit(const PictureRules& picture, QWidget* parent) : QLineEdit(parent), picture_(picture) {
    setValidator(new PictureValidator(picture_, this));
    setMaxLength(std::max(picture_.maxChars(), 1) + (picture_.numeric() ? 8 : 0));  // shown numbers have separators
    if (picture_.numeric()) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As wide as what it holds (numbers with their separators), at most 40 characters.
    int chars = std::min(std::max(picture_.maxChars() + (picture_.numeric() ? picture_.maxChars() / 3 : 0), 2), 40);
    setFixedWidth(fontMetrics().horizontalAdvance(QString(chars, QChar('X'))) + 14);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        value_ = picture_.value(cp874(t));
        emit valueEdited();
    });
}

PictureLineEdit::~PictureLineEdit() = default;

void PictureLineEdit::setValue(const xbase::Value& v) {
    value_ = v;
    setText(qtext(hasFocus() ? picture_.editText(v) : picture_.display(v)));
}

xbase::Value PictureLineEdit::value() const { return value_; }

void PictureLineEdit::focusInEvent(QFocusEvent* e) {
    // Numbers are typed plain and shown through the picture afterwards.
    if (picture_.numeric() && !isReadOnly()) setText(qtext(picture_.editText(value_)));
    QLineEdit::focusInEvent(e);
}

void PictureLineEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (picture_.numeric()) setText(qtext(picture_.display(value_)));
    if (enterMoves_) {
        enterMoves_ = false;
        return;
    }
    // Only the operator's own moves are checked: not a box opening over the window, and
    // not the focus coming back to a field whose check failed.
    Qt::FocusReason r = e->reason();
    if (!valid || !(r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
                    r == Qt::ShortcutFocusReason))
        return;
    if (pending_) return;
    pending_ = true;
    waiting().push_back(this);
    QTimer::singleShot(0, this, [this] { runPending(); });
}

void PictureLineEdit::runPending() {
    if (!pending_) return;
    pending_ = false;
    auto& w = waiting();
    w.erase(std::remove(w.begin(), w.end(), QPointer<PictureLineEdit>(this)), w.end());
    QWidget* now = QApplication::focusWidget();
    // Gone to CANCEL (or another control that checks nothing), back here already, or the
    // window is closing: nothing to check.
    if (!isVisible() || now == this || (now && skip_.contains(now)) || (now && now->window() != window())) return;
    check();
}

bool PictureLineEdit::runPendingChecks() {
    bool ok = true;
    std::vector<QPointer<PictureLineEdit>> now = waiting();
    for (const QPointer<PictureLineEdit>& p : now) {
        if (!p || !p->pending_) continue;
        p->pending_ = false;
        if (!p->isVisible()) continue;
        QWidget* focus = QApplication::focusWidget();
        if (focus && p->skip_.contains(focus)) continue;
        ok = p->check() && ok;
    }
    waiting().clear();
    return ok;
}

bool PictureLineEdit::check() {
    if (!valid || valid()) return true;
    // The focus comes back without the move counting as the operator's.
    setFocus(Qt::OtherFocusReason);
    return false;
}

void PictureLineEdit::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // Enter leaves the field for the next one once the check lets it.
        if (check()) {
            enterMoves_ = true;
            if (afterEnter)
                afterEnter();
            else
                focusNextChild();
            if (hasFocus()) enterMoves_ = false;
        }
        e->accept();
        return;
    }
    // A positional template is typed over, as its places are fixed: a key lands on the
    // place at the cursor (a letter or digit past the fixed characters there) instead of
    // pushing the rest along.
    const QString key = e->text();
    if (picture_.positional() && !hasSelectedText() && key.size() == 1 && key[0].isPrint()) {
        const std::string typed = cp874(key);
        int at = cursorPosition();
        while (at < text().size() && picture_.fixedAt(at) && picture_.fixedAt(at) != typed[0] &&
               key[0].isLetterOrNumber())
            ++at;
        if (at < text().size())
            setSelection(at, 1);
        else
            setCursorPosition(at);
    }
    QLineEdit::keyPressEvent(e);
}

}  // namespace ui
