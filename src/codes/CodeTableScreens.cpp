#include "codes/CodeTableScreens.h"

#include <QPointer>

#include "codes/PopCode.h"
#include "shell/Commands.h"

namespace codes {

void installCodeTables(shell::MainSession& session, QWidget* parent, QtPicker::Dialog password,
                       QtPicker::Dialog rights) {
    using shell::Command;
    QPointer<QWidget> over(parent);
    for (Command c : {Command::CompanyTable, Command::ProductTable, Command::TypeTable, Command::TruckTable,
                      Command::FifthTable, Command::ReportTable, Command::UserTable}) {
        const int table = shell::codeTableOf(c);
        session.install(c, [over, password, rights, table](core::Context& cx) {
            QtPicker picker(over.data(), password, rights);
            POPCODE(cx, picker, 1, table);
        });
    }
}

}  // namespace codes
