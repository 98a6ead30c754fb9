/*
 * Shows a RecordList in a table view that never scrolls itself, next to a separate scroll bar.
 * eventFilter turns keys, clicks and the wheel into the list's moves, and bar actions do the same.
 * The list's changed callback runs redraw(), which resets the model, selects the current line and
 * sets the bar from the estimated position. fitRows() sizes the list to the lines the viewport
 * holds on each resize and show.
 */
#include "ui/RecordListView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QWheelEvent>
#include <cmath>

#include "ui/Colours.h"
#include "ui/PictureLineEdit.h"

namespace ui {

namespace {

// The bar's value maps the list's 0..1 position: 0.25 is 250.
constexpr int kBarRange = 1000;

// A highlighted deleted record keeps its red text on the green.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QVariant fg = index.data(Qt::ForegroundRole);
        // The palette would make every highlighted text black; taking the row's own foreground
        // keeps a deleted row red.
        if (fg.isValid()) option->palette.setBrush(QPalette::HighlightedText, fg.value<QBrush>());
    }
};

}  // namespace

RecordListView::RecordListView(RecordList& window, QWidget* parent)
    : QWidget(parent),
      window_(window),
      model_(new RecordListModel(window, this)),
      table_(new QTableView(this)),
      bar_(new QScrollBar(Qt::Vertical, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_, 1);
    layout->addWidget(bar_);

    table_->setModel(model_);
    table_->setItemDelegate(new RowDelegate(table_));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setShowGrid(true);
    table_->setWordWrap(false);
    table_->setCornerButtonEnabled(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height, the font height plus 6, which linesThatFit() divides the viewport
    // height by.
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* h = table_->horizontalHeader();
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setStretchLastSection(true);
    h->setStyleSheet(
        "QHeaderView::section { background-color: rgb(255,0,0); color: white; padding: 2px 3px;"
        " border: 0px; border-right: 1px solid rgb(128,128,128); border-bottom: 1px solid rgb(128,128,128); }");

    QPalette p = table_->palette();
    p.setColor(QPalette::Base, colourOf(kListBackground));
    p.setColor(QPalette::AlternateBase, colourOf(kListBackground));
    p.setColor(QPalette::Highlight, colourOf(kListHighlight));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    table_->setPalette(p);

    // Key presses arrive on the table and mouse and wheel events on its viewport, so both are
    // filtered.
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    setFocusProxy(table_);

    bar_->setRange(0, kBarRange);
    // Step sizes hardly matter: onScrollAction sets the slider position itself after each step
    // action.
    bar_->setSingleStep(10);
    bar_->setPageStep(100);
    connect(bar_, &QScrollBar::actionTriggered, this, &RecordListView::onScrollAction);
    // After a drag the bar jumps to the estimated place of the record it landed on.
    connect(bar_, &QScrollBar::sliderReleased, this, &RecordListView::redraw);

    applyColumnWidths();
    // The destructor clears this callback so that the list never calls back into a destroyed view.
    window_.changed = [this] { redraw(); };
}

RecordListView::~RecordListView() { window_.changed = nullptr; }

void RecordListView::applyColumnWidths() {
    // Codes are mostly capitals and digits: a column gets room for that many of them.
    const int charWidth = fontMetrics().horizontalAdvance(QString(10, QChar('X'))) / 10;
    const auto& cols = window_.columns();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        int w = cols[static_cast<std::size_t>(i)].width;
        if (w <= 0) {
            int chars =
                std::max(window_.sourceChars(i), static_cast<int>(cols[static_cast<std::size_t>(i)].heading.size()));
            // Example: ten X glyphs 90 px wide give 9 px per character; 8 characters give 9 * 8 +
            // 12 = 84 px. Counts are clamped between 4 and 60.
            w = charWidth * std::clamp(chars, 4, 60) + 12;
        }
        table_->horizontalHeader()->resizeSection(i, w);
    }
}

int RecordListView::linesThatFit() const {
    int rowH = table_->verticalHeader()->defaultSectionSize();
    int h = table_->viewport()->height();
    // Example: a viewport of 230 px with rows of 23 px gives 10 lines. A zero row height is
    // guarded against, and there is always at least one line.
    return std::max(1, h / std::max(1, rowH));
}

void RecordListView::fitRows() {
    int n = linesThatFit();
    // The list is read again only when the line count changes, not on every resize.
    if (n != window_.rows()) {
        window_.setRows(n);
        window_.refresh();
    }
}

void RecordListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRows();
}

void RecordListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitRows();
    // Shown even when the line count did not change, so the first display is drawn.
    redraw();
}

void RecordListView::redraw() {
    model_->reload();
    int row = window_.rowPos();
    // rowPos() is -1 when the table is past its end; nothing is selected then.
    if (row >= 0) {
        QModelIndex at = model_->index(row, 0);
        table_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Everything fits: nothing to scroll. Otherwise the bar shows the estimated place,
    // except while the operator drags it.
    const bool all = static_cast<int>(window_.visible().size()) < window_.rows();
    // `all` means fewer rows than lines, so the whole scope is on screen. The bar is disabled
    // then, except on a one-line list.
    bar_->setEnabled(!all || window_.rows() <= 1);
    if (!bar_->isSliderDown()) {
        // Blocked so that setting the value is not taken as an operator's action.
        QSignalBlocker block(bar_);
        bar_->setValue(all ? 0 : static_cast<int>(std::lround(window_.position() * kBarRange)));
    }
    emit moved();
}

void RecordListView::onScrollAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: window_.down(); break;
        case QAbstractSlider::SliderSingleStepSub: window_.up(); break;
        case QAbstractSlider::SliderPageStepAdd: window_.pageDown(); break;
        case QAbstractSlider::SliderPageStepSub: window_.pageUp(); break;
        case QAbstractSlider::SliderToMinimum: window_.top(); break;
        case QAbstractSlider::SliderToMaximum: window_.bottom(); break;
        case QAbstractSlider::SliderMove:
            window_.toPosition(static_cast<double>(bar_->sliderPosition()) / kBarRange);
            return;  // the bar stays where the operator holds it
        default: return;
    }
    // After a step, page or end action the slider shows the new estimated place, or 0 when the
    // table is past its end.
    bar_->setSliderPosition(window_.pastEnd() ? 0 : static_cast<int>(std::lround(window_.position() * kBarRange)));
}

bool RecordListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
            case Qt::Key_Up: window_.up(); return true;
            case Qt::Key_Down: window_.down(); return true;
            case Qt::Key_PageUp: window_.pageUp(); return true;
            case Qt::Key_PageDown: window_.pageDown(); return true;
            case Qt::Key_Home: window_.top(); return true;
            case Qt::Key_End: window_.bottom(); return true;
            case Qt::Key_Return:
            // Other keys fall through to the table's own handling.
            case Qt::Key_Enter: emit activated(); return true;
            default: return false;
        }
    }
    if (watched != table_->viewport()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            // Other buttons are swallowed so that the view never changes its own selection.
            if (m->button() != Qt::LeftButton) return true;
            // A field left for the list settles its check before the click picks a row.
            PictureLineEdit::runPendingChecks();
            table_->setFocus(Qt::MouseFocusReason);
            // rowAt gives -1 below the last row, and such clicks do nothing.
            int row = table_->rowAt(static_cast<int>(m->position().y()));
            if (row < 0) return true;
            window_.select(row);
            if (event->type() == QEvent::MouseButtonDblClick) emit doubleClicked();
            return true;
        }
        case QEvent::MouseMove:
        // Swallowed so that dragging or releasing never selects rows in the view itself.
        case QEvent::MouseButtonRelease: return true;
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(event);
            // `wheelRest_` carries what is left over, so small touchpad deltas add up; a standard
            // notch of 120 makes three moves of 40.
            wheelRest_ += w->angleDelta().y();
            // Three rows per notch of the wheel.
            while (wheelRest_ >= 40) {
                wheelRest_ -= 40;
                window_.up();
            }
            while (wheelRest_ <= -40) {
                wheelRest_ += 40;
                window_.down();
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace ui
