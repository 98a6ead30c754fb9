/*
 * Maps a command to installed programs and starts the first one found, detached from this process.
 * plan splits the first word from the rest, turns "calc" and "notepad" into lists of desktop
 * programs, and resolves the rest as one file path argument. launch looks programs up on the PATH
 * and shows the missingText message when nothing starts.
 */
#include "ui/ProcessLauncher.h"

#include <QProcess>
#include <QStandardPaths>

#include "ports/Paths.h"
#include "ui/Text.h"

namespace ui {

ProcessLauncher::Plan ProcessLauncher::plan(std::string_view command,
                                            const std::function<QString(const QString&)>& findProgram) {
    QString cmd = qtext(command).trimmed();
    // Only the first space-separated word chooses the program; everything after it is the
    // argument.
    QString verb = cmd.section(' ', 0, 0);
    QString rest = cmd.section(' ', 1).trimmed();
    QStringList candidates;
    if (verb.compare("calc", Qt::CaseInsensitive) == 0 || verb.compare("calc.exe", Qt::CaseInsensitive) == 0) {
        candidates = {"gnome-calculator", "galculator", "kcalc", "mate-calc", "qalculate-gtk", "speedcrunch", "xcalc"};
    } else if (verb.compare("notepad", Qt::CaseInsensitive) == 0 ||
               verb.compare("notepad.exe", Qt::CaseInsensitive) == 0) {
        candidates = {"mousepad", "gedit", "kate", "xed", "featherpad"};
        // xdg-open is tried last, and only when there is a file to open.
        if (!rest.isEmpty()) candidates << "xdg-open";
    } else {
        candidates = {verb};
    }
    QStringList args;
    // The rest, spaces and all, becomes one argument, converted to cp874 and resolved as a path.
    if (!rest.isEmpty()) args << QString::fromStdString(ports::resolvePath(cp874(rest)));
    for (const QString& c : candidates) {
        QString path = findProgram(c);
        // Candidates are tried in list order, so the first installed one wins.
        if (!path.isEmpty()) return {path, args};
    }
    return {};
}

std::string ProcessLauncher::missingText(std::string_view command) {
    const QString verb = qtext(command).trimmed().section(' ', 0, 0).toLower();
    if (verb == "calc" || verb == "calc.exe") return "NO CALCULATOR IS INSTALLED (apt-get install gnome-calculator) !";
    if (verb == "notepad" || verb == "notepad.exe") return "NO TEXT EDITOR IS INSTALLED (apt-get install mousepad) !";
    return "NO PROGRAM FOR \"" + std::string(command) + "\" IS INSTALLED !";
}

bool ProcessLauncher::launch(std::string_view command) {
    Plan p = plan(command, [](const QString& name) { return QStandardPaths::findExecutable(name); });
    // A program that is found but fails to start gives the same message as one that is missing.
    if (p.program.isEmpty() || !QProcess::startDetached(p.program, p.arguments)) {
        ui_.message("  TRUCK SCALE SOFTWARE", missingText(command), ports::MsgKind::Info);
        return false;
    }
    return true;
}

}  // namespace ui
