/*
 * Builds the fixed-layout weighing screen and keeps it in step with a WeighingSession, which owns
 * every value, check and rule; the dialog only shows and forwards. Each field, label and button is
 * made once in the constructor and filed by its Field, display variable or Button, and refresh()
 * copies the session's state into all of them. Every button, key and list pick goes through act():
 * under the busy_ guard it runs the focused field's check or keeps its typed text, runs the
 * action, then refreshes, moves the focus where the session asks and shows the session's notice.
 * The event filter handles leaving a field by Tab, Enter or the mouse the same way, and lets the
 * screen's keys through from any widget.
 */
#include "weighing/WeighingDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "scale/LiveWeightView.h"
#include "ui/BitmapFiles.h"
#include "ui/RecordListView.h"
#include "ui/Text.h"
#include "weighing/KeyMap.h"

namespace weighing {

namespace {

// Marks the view busy for the length of a scope, exceptions included (the program's error
// handler reports an error raised by a check and the screen carries on).
class Busy {
public:
    // The flag is cleared on every way out of the scope, an exception included, so a failed check
    // cannot leave busy_ true and the whole screen deaf to keys and clicks.
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
};

const QString kHeading = "background: rgb(255,0,0); color: white;";
const QString kRowLabel = "background: rgb(0,255,0); color: black;";
const QString kOpenField = "QLineEdit { background: rgb(255,200,200); color: black; }";
const QString kPlainField = "QLineEdit { background: white; color: black; }";
constexpr int kH = 20;  // height of a line
constexpr int kFormWidth = 605, kFormHeight = 440;
constexpr int kSideWidth = 340;         // the live weight and the trucks on site
constexpr int kBarHeight = 22;          // the message bar
// The notice timer is single-shot: after this many milliseconds the bar goes back to kKeyHints in
// its plain style.
constexpr int kNoticeMs = 6000;         // how long a save's message stands
constexpr int kOnSiteRefreshMs = 5000;  // the trucks on site read again
const char* const kKeyHints =
    " F2 2 STEP   F3 1 STEP   F5 WEIGHT   F6 TARE   F9 SAVE   F8 TICKET   F7 SEARCH   F12 TRUCKS ON SITE   Esc "
    "CANCEL";

// Fields whose typed text is turned to upper case as it is typed (see makeField).
bool isCodeOrUpper(Field f) {
    return f == Field::Truck || f == Field::Type || f == Field::Company || f == Field::Product || f == Field::Subcon ||
           f == Field::VatCase;
}

}  // namespace

WeighingDialog::WeighingDialog(WeighingSession& session, QWidget* parent, scale::LiveWeightFeed* live)
    : QDialog(parent), s_(session) {
    core::Context& cx = s_.context();
    setWindowTitle(ui::qtext(kScreenTitle + cx.text("CHLINE")));
    // With these constants the dialog is 605+340+12 = 957 by 440+22+4 = 466 pixels; the side panel
    // starts at x = 611, so it ends 6 pixels short of the right edge.
    setFixedSize(kFormWidth + kSideWidth + 12, kFormHeight + kBarHeight + 4);
    form_ = new QWidget(this);
    form_->setGeometry(0, 0, kFormWidth, kFormHeight);

    // Band 1: the truck number, "C", RECORD and the status.
    makeLabel("TRUCK No.", 8, 8, 70);
    makeField(Field::Truck, 80, 8, 170);
    makeButton(Button::InProcess, "C", "IN PROCESS TRUCK", 252, 8, 46);
    makeLabel("RECORD", 300, 8, 62, "background: rgb(0,0,255); color: white;", Qt::AlignCenter);
    // position_ and status_ start empty and are filled by refresh() from the session.
    position_ = makeLabel("", 364, 8, 100, "background: white; color: black;", Qt::AlignCenter);
    status_ = makeLabel("", 468, 8, 128, "background: rgb(255,255,0); color: black;", Qt::AlignCenter);

    // Bands 2 to 5: the codes with their names; the factor and the tax case.
    const int codeY[] = {36, 60, 84, 108};
    const Field codes[] = {Field::Type, Field::Company, Field::Product, Field::Subcon};
    const char* names[] = {kTypeName, kCompanyName, kProductName, kSubconName};
    std::string table = cx.text("CTABLE");
    // Each byte is upper-cased as unsigned char, so bytes above 127 in the text stay within the
    // range std::toupper accepts.
    for (char& c : table) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const QString captions[] = {"TYPE", "COMPANY", "PRODUCT", ui::qtext(table)};
    // Each code row: caption at x 8, code field 80 to 180, and its name shown from 184 to 514.
    for (int i = 0; i < 4; ++i) {
        makeLabel(captions[i], 8, codeY[i], 70);
        makeField(codes[i], 80, codeY[i], 100);
        makeDisplay(names[i], 184, codeY[i], 330);
    }
    // The factor and the tax case sit at the right end of the first two code rows.
    makeField(Field::Factor, 518, codeY[0], 24, Qt::AlignCenter);
    makeField(Field::VatCase, 518, codeY[1], 24, Qt::AlignCenter);

    // Bands 6 to 8: remarks; price, rate, tax rate; the direction picture.
    const Field remarks[] = {Field::Remark1, Field::Remark2, Field::Remark3};
    const char* remarkVars[] = {"CREMARK1", "CREMARK2", "CREMARK3"};
    for (int i = 0; i < 3; ++i) {
        // Remark rows fall at y = 136, 160 and 184 (136 + 24 × i), beside the price, rate and tax
        // rate rows.
        makeLabel(ui::qtext(cx.text(remarkVars[i])), 8, 136 + 24 * i, 70);
        makeField(remarks[i], 80, 136 + 24 * i, 170);
    }
    // The price and rate captions are left empty here; refresh() sets them from the session each
    // time.
    priceCaption_ = makeLabel("", 258, 136, 90);
    makeField(Field::Price, 350, 136, 110, Qt::AlignRight);
    rateCaption_ = makeLabel("", 258, 160, 90);
    makeField(Field::Rate, 350, 160, 110, Qt::AlignRight);
    makeLabel("TAX RATE", 258, 184, 90);
    makeField(Field::VatRate, 350, 184, 110, Qt::AlignRight);
    direction_ = new QToolButton(form_);
    direction_->setGeometry(480, 140, 100, 64);
    direction_->setToolTip("TRUCK DIRECTION");
    direction_->setFocusPolicy(Qt::NoFocus);
    direction_->setAutoRaise(true);
    // The picture is a button: a click turns the session's direction and redraws the truck.
    connect(direction_, &QToolButton::clicked, this, [this] {
        s_.TRKDIR();
        updateDirection();
    });
    updateDirection();

    // Bands 9 to 11: the in and out rows.
    const int colX[] = {8, 60, 172, 274, 356};
    const int colW[] = {50, 110, 100, 80, 110};
    const char* headings[] = {"ITEM", "NUMBER", "DATE", "TIME", "WEIGHT"};
    for (int i = 0; i < 5; ++i) makeLabel(headings[i], colX[i], 214, colW[i], kHeading, Qt::AlignCenter);
    makeLabel("IN", colX[0], 238, colW[0], kRowLabel, Qt::AlignCenter);
    makeLabel("OUT", colX[0], 262, colW[0], kRowLabel, Qt::AlignCenter);
    const Field inRow[] = {Field::InNumber, Field::InDate, Field::InTime, Field::W1};
    const Field outRow[] = {Field::OutNumber, Field::OutDate, Field::OutTime, Field::W2};
    for (int i = 0; i < 4; ++i) {
        // colX and colW are shifted by one because column 0 holds the IN and OUT captions.
        makeField(inRow[i], colX[i + 1], 238, colW[i + 1], Qt::AlignCenter);
        makeField(outRow[i], colX[i + 1], 262, colW[i + 1], Qt::AlignCenter);
    }
    makeButton(Button::ReadIn, "W", "READ WEIGHT", 472, 238, 44);
    makeButton(Button::TareIn, "T", "HISTORY WEIGHT", 518, 238, 44);
    makeButton(Button::ReadOut, "W", "READ WEIGHT", 472, 262, 44);
    makeButton(Button::TareOut, "T", "HISTORY WEIGHT", 518, 262, 44);

    // Bands 12 to 16: the twelve picture buttons, the figures, SAVE and CANCEL.
    struct Pic {
        Button b;
        const char* bitmap;
        const char* tip;
    };
    const Pic pics[] = {{Button::Prev, "prev.bmp", "PREVIOUS RECORD"},
                        {Button::Next, "next.bmp", "NEXT RECORD"},
                        {Button::Top, "top.bmp", "FIRST RECORD"},
                        {Button::Bottom, "bottom.bmp", "LAST RECORD"},
                        {Button::TwoStep, "Method1.bmp", "2 STEP WEIGHING"},
                        {Button::OneStep, "Method2.bmp", "1 STEP WEIGHING"},
                        {Button::Edit, "config.bmp", "EDITING"},
                        {Button::Delete, "del.bmp", "DELETING"},
                        {Button::Search, "inspsma.bmp", "SEARCHING"},
                        {Button::Print, "report.bmp", "TICKET PRINTING"},
                        {Button::Calc, "calc.bmp", "CALCULATOR"},
                        {Button::Exit, "door.bmp", "EXIT"}};
    // Four pictures to a row, 40 pixels apart: i = 5 lands at x = 48, y = 336, giving three rows
    // of four.
    for (int i = 0; i < 12; ++i)
        makePicture(pics[i].b, pics[i].bitmap, pics[i].tip, 8 + (i % 4) * 40, 296 + (i / 4) * 40);
    const int figY[] = {292, 316, 340, 364, 388};
    makeLabel("AMOUNT", 170, figY[0], 84);
    makeDisplay(kAmount, 256, figY[0], 100);
    makeLabel(ui::qtext(cx.text("CDISC3")), 170, figY[1], 84);
    makeField(Field::AdjM, 256, figY[1], 100, Qt::AlignRight);
    makeLabel("TOTAL", 170, figY[2], 84);
    makeDisplay(kTotal, 256, figY[2], 100);
    makeLabel("TAX", 170, figY[3], 84);
    makeDisplay(kAmVat, 256, figY[3], 100);
    makeLabel("GRANDTOTAL", 170, figY[4], 84);
    makeDisplay(kGTotal, 256, figY[4], 100);
    makeLabel("NET WEIGHT", 362, figY[0], 96);
    makeDisplay(kNet, 460, figY[0], 136);
    makeLabel(ui::qtext(cx.text("CDISC1")), 362, figY[1], 96);
    makeField(Field::AdjW1, 460, figY[1], 136, Qt::AlignRight);
    makeLabel("QUANTITY", 362, figY[2], 96);
    makeDisplay(kUnit, 460, figY[2], 136);
    makeLabel(ui::qtext(cx.text("CDISC2")), 362, figY[3], 96);
    makeField(Field::AdjW2, 460, figY[3], 136, Qt::AlignRight);
    makeLabel("TOTAL WEIGHT", 362, figY[4], 96);
    makeDisplay(kQty, 460, figY[4], 136);
    makeButton(Button::Save, "SAVE", "SAVE", 428, 414, 80);
    makeButton(Button::Cancel, "CANCEL", "CANCEL", 512, 414, 88);

    // The net weight takes the focus after a weight; it is shown, never typed.
    netFocus_ = new QLineEdit(form_);
    // A zero-sized, read-only line edit: invisible, but it can hold the focus, so Enter pressed
    // after a weight reaches eventFilter and saves.
    netFocus_->setGeometry(0, 0, 0, 0);
    netFocus_->setReadOnly(true);
    netFocus_->installEventFilter(this);
    button(Button::Save)->installEventFilter(this);

    buildSidePanel(live);
    messageBar_ = new QLabel(this);
    messageBar_->setObjectName("messagebar");
    messageBar_->setGeometry(0, kFormHeight + 4, width(), kBarHeight);
    messageBar_->setFrameShape(QFrame::Panel);
    messageBar_->setFrameShadow(QFrame::Sunken);
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    // When a notice has stood its time, the bar loses the notice's green style and shows the key
    // hints again.
    connect(noticeTimer_, &QTimer::timeout, this, [this] {
        messageBar_->setStyleSheet({});
        messageBar_->setText(kKeyHints);
    });
    messageBar_->setText(kKeyHints);

    // The keys of the buttons and of the screen; Escape is the dialog's own (reject).
    std::vector<std::string> keys = {kAltTicketKey, kSideListKey};
    for (const ButtonKeys& k : buttonKeys())
        for (const char* key : {k.key, k.alt})
            if (*key && std::string_view(key) != kCancelKey && std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.emplace_back(key);
    for (const std::string& key : keys) {
        auto* sc = new QShortcut(QKeySequence(QString::fromStdString(key)), this);
        // Without auto-repeat a held key fires its action once, not once per repeat.
        sc->setAutoRepeat(false);
        connect(sc, &QShortcut::activated, this, [this, key] { pressKey(key.c_str()); });
        // The sequences are kept so eventFilter can recognise them in ShortcutOverride events.
        screenKeys_.push_back(sc->key());
    }
    // A line edit keeps Ctrl+Home and Ctrl+End for itself (the start and end of its text):
    // the screen's keys go to the screen from whatever widget has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);

    // During a long session step the screen still repaints, but user input is held back, so no
    // second action can start inside the first.
    s_.processEvents = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    refresh();
}

void WeighingDialog::buildSidePanel(scale::LiveWeightFeed* live) {
    const int x = kFormWidth + 6;
    int y = 4;
    if (live) {
        // With a live weight the view takes 118 pixels and the caption moves down to y = 128;
        // without one the caption sits at y = 4.
        liveView_ = new scale::LiveWeightView(*live, 44, this);
        liveView_->setGeometry(x, y, kSideWidth, 118);
        y += 124;
    }
    auto* caption = new QLabel("TRUCKS ON SITE  [F12, Enter]", this);
    caption->setGeometry(x, y, kSideWidth, kH);
    caption->setStyleSheet(kHeading);
    caption->setAlignment(Qt::AlignCenter);
    y += kH + 2;
    ui::RecordList* list = s_.onSiteList();
    // No on-site list: the caption stands alone and onSite_ stays null, which pressKey() and
    // refresh() check.
    if (!list) return;
    onSite_ = new ui::RecordListView(*list, this);
    onSite_->setGeometry(x, y, kSideWidth, kFormHeight - y);
    onSite_->setToolTip("TRUCKS ON SITE: Enter takes the truck up for its weigh-out");
    caption->setBuddy(onSite_->table());
    // Taking a truck from the list runs no field check and drops whatever was being typed.
    auto pick = [this] {
        act(
            false, [this] { s_.pickOnSite(); }, false);
    };
    connect(onSite_, &ui::RecordListView::activated, this, pick);
    connect(onSite_, &ui::RecordListView::doubleClicked, this, pick);
}

void WeighingDialog::pressKey(const char* key) {
    // Keys arriving while an action or a check runs are ignored, not queued.
    if (busy_) return;
    const std::string_view k(key);
    if (k == kAltTicketKey) {
        if (s_.enabled(Button::Print)) act(true, [this] { s_.printTicket(TicketFormat::X); });
        return;
    }
    if (k == kSideListKey) {
        if (onSite_) onSite_->table()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (k == kCancelKey) {
        reject();
        return;
    }
    std::optional<Button> b = buttonForKey(k, [this](Button x) { return s_.enabled(x); });
    // Other keys become a click on the enabled button they map to, so they go through the same
    // act() call as the mouse.
    if (b) button(*b)->click();
}

// The session's notice is taken once; a second notice before the timer runs out restarts the full
// six seconds.
void WeighingDialog::showNotice() {
    std::optional<std::string> notice = s_.takeNotice();
    if (!notice) return;
    messageBar_->setText(ui::qtext(*notice));
    messageBar_->setStyleSheet("background: rgb(0,140,0); color: white; font-weight: bold;");
    noticeTimer_->start(kNoticeMs);
}

QLineEdit* WeighingDialog::makeField(Field f, int x, int y, int w, Qt::Alignment align) {
    auto* e = new QLineEdit(form_);
    e->setGeometry(x, y, w, kH);
    e->setAlignment(align | Qt::AlignVCenter);
    int width = textWidthOf(f);
    // A width of 0 or less leaves the line edit's own length limit.
    if (width > 0) e->setMaxLength(width);
    if (isCodeOrUpper(f))
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            int pos = e->cursorPosition();
            // setText() clears the modified flag and puts the cursor at the end; both are restored
            // so pushText() still sees the text as typed and the caret stays put.
            e->setText(t.toUpper());
            e->setModified(true);  // still the operator's text
            e->setCursorPosition(pos);
        });
    e->installEventFilter(this);
    fields_[static_cast<std::size_t>(f)] = e;
    return e;
}

QLabel* WeighingDialog::makeLabel(const QString& text, int x, int y, int w, const QString& style, Qt::Alignment align) {
    auto* l = new QLabel(text, form_);
    l->setGeometry(x, y, w, kH);
    l->setAlignment(align);
    // Without a style the label keeps the widget's normal background.
    if (!style.isEmpty()) {
        l->setAutoFillBackground(true);
        l->setStyleSheet(style);
    }
    return l;
}

QLabel* WeighingDialog::makeDisplay(const char* variable, int x, int y, int w) {
    // The names are compared as text, not by their number: "CSAY3" also sorts after "CSAY27" and
    // would be right-aligned.
    const bool figure = std::string_view(variable) >= "CSAY27";
    QLabel* l = makeLabel("", x, y, w, "background: white; color: black; border: 1px solid gray;",
                          (figure ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    displays_[variable] = l;
    return l;
}

QLabel* WeighingDialog::display(const char* variable) const {
    auto it = displays_.find(variable);
    // Null for a variable that has no label on this screen.
    return it == displays_.end() ? nullptr : it->second;
}

QAbstractButton* WeighingDialog::makePicture(Button b, const char* bitmap, const char* tip, int x, int y) {
    auto* t = new QToolButton(form_);
    t->setGeometry(x, y, 36, 36);
    QPixmap pm = ui::loadBitmap(s_.context().text("CDRV1"), std::string("bitmaps\\") + bitmap);
    if (pm.isNull()) {
        // Without its bitmap the button shows the first four letters of its tip, e.g. "PREV" for
        // "PREVIOUS RECORD".
        t->setText(QString(tip).left(4));
    } else {
        // The picture with its key under it.
        t->setIcon(QIcon(pm));
        t->setIconSize(QSize(22, 22));
        t->setText(ui::qtext(keyCaption(b)));
        t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QFont small = t->font();
        small.setPixelSize(9);
        t->setFont(small);
    }
    t->setToolTip(ui::qtext(tipWithKeys(tip, b)));
    t->setFocusPolicy(Qt::NoFocus);
    buttons_[static_cast<std::size_t>(b)] = t;
    auto run = [this, b] {
        switch (b) {
            case Button::Prev: s_.PROPREV(); break;
            case Button::Next: s_.PRONEXT(); break;
            case Button::Top: s_.PROTOP(); break;
            case Button::Bottom: s_.PROBOTTOM(); break;
            case Button::TwoStep: s_.PROADD(Step::WeighOut); break;
            case Button::OneStep: s_.PROADD(Step::OneStep); break;
            case Button::Edit: s_.PROEDIT(); break;
            case Button::Delete: s_.PRODEL(); break;
            case Button::Search: s_.PROCSEEK(); break;
            case Button::Print: s_.printTicket(TicketFormat::First); break;
            case Button::Calc: s_.calculator(); break;
            case Button::Exit:
                // EXIT closes only when the session allows it; otherwise the click does nothing
                // beyond the refresh in act().
                if (s_.mayClose()) accept();
                break;
            default: break;
        }
    };
    // Every picture button first runs the focused field's check and acts only when it passes.
    connect(t, &QToolButton::clicked, this, [this, run] { act(true, run); });
    if (b == Button::Print) {
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right click on the ticket button prints format X, as the alternative ticket key does,
        // and only while the button is enabled.
        connect(t, &QToolButton::customContextMenuRequested, this, [this, t] {
            if (t->isEnabled()) act(true, [this] { s_.printTicket(TicketFormat::X); });
        });
    }
    return t;
}

QPushButton* WeighingDialog::makeButton(Button b, const QString& text, const QString& tip, int x, int y, int w) {
    auto* p = new QPushButton(text, form_);
    // SAVE and CANCEL are 24 pixels high, the row buttons 22.
    p->setGeometry(x, y, w, b == Button::Save || b == Button::Cancel ? 24 : kH + 2);
    p->setToolTip(ui::qtext(tipWithKeys(tip.toStdString(), b)));
    if (std::string key = keyCaption(b); !key.empty()) p->setText(text + "  " + ui::qtext(key));
    p->setAutoDefault(false);
    p->setFocusPolicy(Qt::NoFocus);
    buttons_[static_cast<std::size_t>(b)] = p;
    // A button with no case below keeps an empty function, and act() returns at once for it.
    std::function<void()> run;
    bool checkFirst = false;
    switch (b) {
        case Button::InProcess: run = [this] { s_.GTARE(); }; break;
        case Button::ReadIn: run = [this] { s_.READW(1); }; break;
        case Button::ReadOut: run = [this] { s_.READW(2); }; break;
        case Button::TareIn: run = [this] { s_.GETTARE(1); }; break;
        case Button::TareOut: run = [this] { s_.GETTARE(2); }; break;
        case Button::Cancel: run = [this] { s_.cancel(); }; break;
        case Button::Save:
            run = [this] { s_.PROGETU(); };
            // Only SAVE checks the focused field before acting; the other buttons keep its typed
            // text unchecked.
            checkFirst = true;
            break;
        default: break;
    }
    // CANCEL ends the entry: what was typed last is dropped with the rest.
    connect(p, &QPushButton::clicked, this, [this, run, checkFirst, b] { act(checkFirst, run, b != Button::Cancel); });
    return p;
}

// A widget that is not a field gives Field::Truck with *ok false, so callers must test ok before
// using the result.
Field WeighingDialog::fieldOf(QObject* o, bool* ok) const {
    for (Field f : kAllFields)
        if (fields_[static_cast<std::size_t>(f)] == o) {
            *ok = true;
            return f;
        }
    *ok = false;
    return Field::Truck;
}

bool WeighingDialog::pushText(Field f) {
    QLineEdit* e = field(f);
    // Only what the operator typed: a field shown through its picture (a price rounded
    // to two decimals) and left alone keeps the value it holds.
    if (!s_.fieldOpen(f) || !e->isModified()) return true;
    // The flag is cleared before handing over, so the same text is not pushed a second time; false
    // means the session refused the text.
    e->setModified(false);
    return s_.setFieldText(f, ui::cp874(e->text()));
}

bool WeighingDialog::leaveFocusedField() {
    bool ok = false;
    Field f = fieldOf(focusWidget(), &ok);
    // Nothing to check when the focus is not in a field, the field is closed, or the screen is
    // only browsing.
    if (!ok || !s_.fieldOpen(f) || s_.step() == Step::Browsing) return true;
    bool passed = pushText(f) && s_.fieldExit(f);
    if (!passed) {
        // On a failed check the screen shows the session's values again and the focus returns to
        // the field.
        refresh();
        field(f)->setFocus();
    }
    return passed;
}

void WeighingDialog::act(bool checkFirst, const std::function<void()>& action, bool keepTyped) {
    // Re-entry while busy is refused, so an action cannot start from inside another one or inside
    // a check.
    if (busy_ || !action) return;
    {
        Busy busy(busy_);
        bool go = true;
        if (checkFirst) {
            go = leaveFocusedField();
        } else if (keepTyped) {
            bool ok = false;
            Field f = fieldOf(focusWidget(), &ok);
            if (ok) pushText(f);  // what was typed stays, unchecked
        }
        if (go) action();
    }
    refresh();
    applyFocus();
    showNotice();
}

bool WeighingDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Not offered to the widget: the shortcut map then gives the key to the screen.
        const QKeySequence pressed(static_cast<QKeyEvent*>(e)->keyCombination());
        if (std::find(screenKeys_.begin(), screenKeys_.end(), pressed) != screenKeys_.end()) return true;
    }
    // Focus lost while busy (a message box raised by a check or action) runs no check.
    if (e->type() == QEvent::FocusOut && !busy_) {
        auto* fe = static_cast<QFocusEvent*>(e);
        bool ok = false;
        Field f = fieldOf(watched, &ok);
        const Qt::FocusReason r = fe->reason();
        // Leaving for another field of the screen runs the field's check; a message box
        // or a list taking the window's focus does not.
        bool toField = false;
        fieldOf(QApplication::focusWidget(), &toField);
        if (ok && toField && s_.fieldOpen(f) && s_.step() != Step::Browsing && r != Qt::ActiveWindowFocusReason &&
            r != Qt::PopupFocusReason) {
            bool passed = false;
            {
                Busy busy(busy_);
                passed = pushText(f) && s_.fieldExit(f);
            }
            refresh();
            if (!passed) {
                QLineEdit* back = field(f);
                // The focus is given back on the next pass of the event loop, after the focus
                // change now under way has finished.
                QTimer::singleShot(0, back, [back] { back->setFocus(); });
            } else {
                applyFocus();
            }
        }
    }
    if (e->type() == QEvent::KeyPress && !busy_) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        // After a weight (the net weight has the focus) or a tare (SAVE has it), Enter saves.
        if ((watched == netFocus_ || watched == button(Button::Save)) &&
            (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (s_.enabled(Button::Save)) act(true, [this] { s_.PROGETU(); });
            return true;
        }
        bool ok = false;
        Field f = fieldOf(watched, &ok);
        if (ok && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Leaving a field by the keyboard: its check, then the next open field (Enter
            // moves on as Tab does).
            Busy busy(busy_);
            bool passed = true;
            // A closed field, or browsing, moves on without a check.
            if (s_.fieldOpen(f) && s_.step() != Step::Browsing) passed = pushText(f) && s_.fieldExit(f);
            refresh();
            if (passed) {
                // A focus the session asked for wins; otherwise the next open field, or the
                // previous one on Backtab.
                if (!applyFocus()) focusNeighbour(f, key != Qt::Key_Backtab);
            } else {
                field(f)->setFocus();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

bool WeighingDialog::applyFocus() {
    // The session's focus request is taken, so it is applied once.
    std::optional<FocusTarget> t = s_.takeFocus();
    if (!t) return false;
    if (t->kind == FocusTarget::NetWeight || t->kind == FocusTarget::SaveButton) {
        QWidget* to = t->kind == FocusTarget::NetWeight ? static_cast<QWidget*>(netFocus_) : button(Button::Save);
        to->setFocus();
        // A reading dialog that has just closed gives the window back its focus once the
        // window is active again, to the field that had it before: the target is set again
        // then, so that Enter saves.
        QPointer<QWidget> later(to);
        QTimer::singleShot(0, this, [this, later] {
            if (later && !busy_ && later->isEnabled()) {
                activateWindow();
                later->setFocus(Qt::OtherFocusReason);
            }
        });
        return true;
    }
    // The field asked for, or the next open one after it.
    bool after = false;
    // The search starts at the asked field and does not wrap: when it and every field after it are
    // closed, nothing gets the focus and false is returned.
    for (Field f : kAllFields) {
        if (f == t->field) after = true;
        if (after && s_.fieldOpen(f)) {
            field(f)->setFocus();
            field(f)->selectAll();
            return true;
        }
    }
    return false;
}

void WeighingDialog::focusNeighbour(Field from, bool forward) {
    const int n = kFieldCount;
    int at = static_cast<int>(from);
    for (int i = 1; i <= n; ++i) {
        // A field's enum value is taken as its position in kAllFields; the double modulo wraps
        // both ways, e.g. backward from position 0 gives n − 1. The field itself is tried last, at
        // i = n.
        Field f = kAllFields[static_cast<std::size_t>(((forward ? at + i : at - i) % n + n) % n)];
        if (s_.fieldOpen(f)) {
            field(f)->setFocus();
            field(f)->selectAll();
            return;
        }
    }
}

void WeighingDialog::updateDirection() {
    // Direction 0 shows the truck facing right; any other value facing left.
    const char* bmp = s_.direction() == 0 ? "truckr.bmp" : "truckl.bmp";
    QPixmap pm = ui::loadBitmap(s_.context().text("CDRV1"), std::string("bitmaps\\") + bmp);
    direction_->setIcon(QIcon(pm));
    direction_->setIconSize(QSize(96, 64));
}

void WeighingDialog::refresh() {
    for (Field f : kAllFields) {
        QLineEdit* e = field(f);
        const bool open = s_.fieldOpen(f);
        e->setReadOnly(!open);
        // Closed fields cannot be typed into or tabbed to.
        e->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
        e->setStyleSheet(s_.fieldHighlighted(f) ? kOpenField : kPlainField);
        QString text = ui::qtext(s_.displayText(f));
        if (kindOf(f) == FieldKind::Text && f != Field::Factor && f != Field::VatCase)
            while (text.endsWith(' ')) text.chop(1);
        // setText() runs only when the text differs, so a field left alone keeps its cursor and
        // its modified flag.
        if (e->text() != text) e->setText(text);
    }
    for (auto& [var, label] : displays_) label->setText(ui::qtext(s_.displayText(var)).trimmed());
    for (int i = 0; i < kButtonCount; ++i)
        if (buttons_[static_cast<std::size_t>(i)])
            buttons_[static_cast<std::size_t>(i)]->setEnabled(s_.enabled(static_cast<Button>(i)));
    position_->setText(ui::qtext(s_.context().text(kPosition)));
    status_->setText(ui::qtext(s_.statusCaption()));
    priceCaption_->setText(ui::qtext(s_.priceCaption()));
    rateCaption_->setText(ui::qtext(s_.rateCaption()));
    // The trucks on site are read again on every refresh, when the list exists.
    if (onSite_) s_.refreshOnSite();
}

void WeighingDialog::reject() {
    // Closing is allowed: Escape closes the screen.
    if (s_.mayClose()) {
        QDialog::reject();
        return;
    }
    // Escape during an entry: the question, then CANCEL.
    if (s_.enabled(Button::Cancel))
        act(
            false, [this] { s_.cancelAsked(); }, false);
}

void WeighingDialog::closeEvent(QCloseEvent* e) {
    // The window's close button is refused as long as the session does not allow closing.
    if (s_.mayClose())
        QDialog::closeEvent(e);
    else
        e->ignore();
}

}  // namespace weighing
