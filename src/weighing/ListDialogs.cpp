#include "weighing/ListDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Text.h"
#include "ui/UpperCaseEdit.h"
#include "weighing/RecordBrowse.h"
#include "weighing/ScreenValues.h"
#include "weighing/WeighingSession.h"
#include "xbase/Dates.h"
#include "xbase/Numbers.h"
#include "xbase/Text.h"

namespace weighing {

namespace {

QString fieldText(store::Table& t, const char* name) {
    xbase::Value v = t.get(name);
    return ui::qtext(v.isText() ? v.str() : std::string());
}

// The columns of both weighing lists; the truck column's width differs.
std::vector<RecordBrowse::Column> weighingColumns(int truckWidth) {
    const auto centre = Qt::AlignCenter;
    return {
        {" NUMBER", 100, [](store::Table& t) { return fieldText(t, "TICKET1"); }, centre},
        {" TRUCK No.", truckWidth, [](store::Table& t) { return fieldText(t, "TRUCK"); }},
        {" DATE", 80, [](store::Table& t) { return QString::fromStdString(xbase::dtoc(t.get("DAYIN").jdn(), "dd/mm/yyyy")); }, centre},
        {" TIME", 60, [](store::Table& t) { return fieldText(t, "TMIN"); }, centre},
        {"WEIGHT ", 100, [](store::Table& t) { return QString::fromStdString(xbase::formatNumber(t.get("W1"), 6, 0)); },
         Qt::AlignRight | Qt::AlignVCenter},
    };
}

QPushButton* button(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

std::optional<std::uint32_t> QtInProcessPicker::pick(store::Table& w) {
    QDialog d(parent_);
    d.setWindowTitle("  TRUCK IN PROCESS");
    d.setFixedSize(488, 400);
    auto* list = new RecordBrowse(w, weighingColumns(150), [](store::Table& t) { return t.get("STAT").str() == "1"; }, &d);
    auto* select = button("SELECT", "PLEASE SELECT TRUCK IN PROCESS", &d);
    auto* layout = new QVBoxLayout(&d);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->addWidget(list);
    layout->addWidget(select, 0, Qt::AlignLeft);
    std::optional<std::uint32_t> chosen;
    auto take = [&] {
        if (!list->hasCurrent()) return;
        chosen = w.recno();
        d.accept();
    };
    QObject::connect(select, &QPushButton::clicked, &d, take);
    QObject::connect(list, &RecordBrowse::activated, &d, take);
    list->setFocus();
    d.exec();
    return chosen;
}

void QtSearchDialog::run(WeighingSession& session) {
    store::Table& w = session.wdata();
    QDialog d(parent_);
    d.setWindowTitle(ui::qtext(kSearchTitle));
    d.setFixedSize(488, 400);
    auto* list = new RecordBrowse(w, weighingColumns(140), {}, &d);
    auto* select = button("SELECT", "SELECT THIS RECORD", &d);
    auto* top = button("TOP", "GO TO TOP OF FILE", &d);
    auto* bottom = button("BOTTOM", "GO TO BOTTOM OF FILE", &d);
    auto* text = new QLineEdit(&d);
    text->setMaxLength(20);
    auto* row = new QHBoxLayout;
    for (QWidget* b : {static_cast<QWidget*>(select), static_cast<QWidget*>(top), static_cast<QWidget*>(bottom)}) row->addWidget(b);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(&d);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->addWidget(list);
    layout->addLayout(row);
    QObject::connect(select, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(list, &RecordBrowse::activated, &d, &QDialog::accept);
    QObject::connect(top, &QPushButton::clicked, &d, [list] { list->goTop(); });
    QObject::connect(bottom, &QPushButton::clicked, &d, [list] { list->goBottom(); });
    QObject::connect(text, &QLineEdit::editingFinished, &d, [&session, list, text] {
        std::string t = ui::cp874(text->text());
        session.PROCSEEKS(xbase::trimBlanks(t));
        list->refill();
    });
    list->setFocus();
    d.exec();
}

std::optional<std::string> QtCodePicker::pick(int tableNo, std::string_view typed) {
    static const char* const kAlias[] = {"", "Company", "Product", "Cartype", "TruckDT", "Subcon"};
    if (tableNo < 1 || tableNo > 5) return std::nullopt;
    int area = cx_.areas().areaOf(kAlias[tableNo]);
    store::Table* t = area ? cx_.areas().table(area) : nullptr;
    if (!t) return std::nullopt;
    std::string upper = cx_.text("CTABLE");
    for (char& c : upper) c = xbase::upperAscii(c);
    QString title, nameHeading;
    switch (tableNo) {
        case 1: title = "  COMPANY CODE TABLE"; nameHeading = "  COMPANY"; break;
        case 2: title = "  PRODUCT CODE TABLE"; nameHeading = "  PRODUCT"; break;
        case 3: title = "  TYPE CODE TABLE"; nameHeading = "  TYPE"; break;
        default: title = ui::qtext("  " + upper + " CODE TABLE"); nameHeading = ui::qtext(upper); break;
    }
    // Positioned on the typed text as a prefix, or on the first code.
    std::string prefix(xbase::trimBlanks(xbase::upperAscii(typed)));
    if (prefix.empty() || !t->seek(xbase::Value::text(prefix)) || t->eof()) {
        t->goTop();
        prefix.clear();
    }
    QDialog d(parent_);
    d.setWindowTitle(title);
    d.resize(480, 400);
    auto* list = new RecordBrowse(*t, {{"  CODE", 100, [](store::Table& r) { return fieldText(r, "CODE"); }},
                                       {nameHeading, 330, [](store::Table& r) { return fieldText(r, "NAME"); }}},
                                  {}, &d);
    auto* code = new ui::UpperCaseEdit(20, false, &d);
    code->setText(ui::qtext(prefix));
    auto* ok = button("OK", "SELECT THIS CODE", &d);
    auto* top = button("TOP", "GO TO TOP OF FILE", &d);
    auto* bottom = button("BOTTOM", "GO TO BOTTOM OF FILE", &d);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel("CODE", &d));
    head->addWidget(code, 1);
    auto* foot = new QHBoxLayout;
    for (QPushButton* b : {ok, top, bottom}) foot->addWidget(b);
    foot->addStretch(1);
    auto* layout = new QVBoxLayout(&d);
    layout->addLayout(head);
    layout->addWidget(list);
    layout->addLayout(foot);
    std::optional<std::string> chosen;
    auto take = [&] {
        if (!list->hasCurrent()) return;
        xbase::Value v = t->get("CODE");
        chosen = v.isText() ? v.str() : std::string();
        d.accept();
    };
    QObject::connect(ok, &QPushButton::clicked, &d, take);
    QObject::connect(list, &RecordBrowse::activated, &d, take);
    QObject::connect(top, &QPushButton::clicked, &d, [list] { list->goTop(); });
    QObject::connect(bottom, &QPushButton::clicked, &d, [list] { list->goBottom(); });
    QObject::connect(code, &QLineEdit::editingFinished, &d, [&] {
        std::string p(xbase::trimBlanks(ui::cp874(code->text())));
        std::uint32_t back = t->recno();
        if (p.empty())
            t->goTop();
        else if (!t->seek(xbase::Value::text(p)) || t->eof())
            t->goTo(back);
        list->refill();
    });
    list->setFocus();
    d.exec();
    return chosen;
}

}  // namespace weighing
