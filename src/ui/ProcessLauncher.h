#pragma once
// Starts the calculator and the text editor in the background. "Calc" runs the first
// installed of the common desktop calculators (gnome-calculator, galculator, kcalc, ...,
// xcalc); "notepad [FILE]" the first installed of mousepad, gedit, kate, xed, featherpad,
// else xdg-open for a file. When none is installed the operator is told what to install.
#include <QStringList>
#include <functional>
#include <string>

#include "ports/Launcher.h"
#include "ports/Ui.h"

namespace ui {

class ProcessLauncher final : public ports::Launcher {
public:
    explicit ProcessLauncher(ports::Ui& ui) : ui_(ui) {}
    bool launch(std::string_view command) override;

    // The program and arguments a command maps to on this machine; empty when none of
    // its programs is installed. `findProgram` gives a program's full path or "".
    struct Plan {
        QString program;
        QStringList arguments;
    };
    static Plan plan(std::string_view command, const std::function<QString(const QString&)>& findProgram);
    // The message when none of a command's programs is installed: what to install.
    static std::string missingText(std::string_view command);

private:
    ports::Ui& ui_;
};

}  // namespace ui
