/*
 * Runs the ticket-to-PDF command line without windows. It parses every argument before anything is
 * built, returning 2 on misuse. It then builds a context whose questions are answered No, whose
 * messages go to stderr and whose sound is silent, installs the error system and reads the
 * configuration. After that it prints through printTicketCommand into a PdfPrinting, using its
 * exit code. Errors thrown along the way are written to stderr, and the run returns 1 after
 * closing all tables.
 */
#include "ticket/TicketPdf.h"

#include <QtGlobal>
#include <cstdio>
#include <optional>
#include <string>

#include "core/Context.h"
#include "shell/ErrorHandler.h"
#include "shell/SitePorts.h"
#include "shell/Startup.h"
#include "ticket/TicketCommand.h"
#include "ui/ProcessLauncher.h"
#include "ui/QtPrinting.h"
#include "xbase/Cp874.h"

namespace ticket {

namespace {

// The operator is a shell: messages go to stderr, one line each; questions are answered No.
class StderrUi final : public ports::Ui {
public:
    void message(std::string_view, std::string_view text, ports::MsgKind) override {
        // Only the text is written, converted from code page 874 to UTF-8; the title and kind are
        // dropped.
        std::fprintf(stderr, "%s\n", xbase::cp874ToUtf8(text).c_str());
    }
    bool yesNo(std::string_view title, std::string_view text) override {
        message(title, text, ports::MsgKind::Info);
        // Every question is printed and answered No, so a run never waits for input.
        return false;
    }
    void beep() override {}
};

class SilentSound final : public ports::Sound {
public:
    void playFile(const std::string&, bool) override {}
    void tone(int, int) override {}
};

int usage(const char* why) {
    std::fprintf(stderr, "truckscale: %s\nusage: truckscale [CONFIG] --ticket TICKET1 --pdf OUT.pdf [--x] [--user CODE]\n",
                 why);
    // Misuse exits with 2, apart from the 1 returned after a thrown error.
    return 2;
}

}  // namespace

void quietQtMessages() {
    // Only critical and fatal Qt messages reach stderr; warnings, info and debug output are
    // dropped.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
}

int ticketPdfCommand(const QStringList& args) {
    TicketCommand command;
    QString pdf, ini;
    bool haveTicket = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            // The option is the last argument, so it has no value; otherwise the value is consumed
            // by advancing i.
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == "--ticket") {
            if (!value(v)) return usage("--ticket needs the in-ticket number");
            command.ticket = v.toStdString();
            haveTicket = true;
        } else if (a == "--pdf") {
            // An empty file name counts as missing.
            if (!value(pdf) || pdf.isEmpty()) return usage("--pdf needs a file name");
        } else if (a == "--user") {
            if (!value(v)) return usage("--user needs a user code");
            command.user = v.toStdString();
        } else if (a == "--x") {
            command.xFormat = true;
        } else if (a.startsWith("--") || !ini.isEmpty()) {
            return usage(("unexpected argument " + a.toStdString()).c_str());
        } else {
            ini = a;
        }
    }
    // These are checked after the loop, so the options may come in any order.
    if (!haveTicket) return usage("--ticket needs the in-ticket number");
    if (pdf.isEmpty()) return usage("--pdf OUT.pdf is required");

    StderrUi ui;
    ports::SystemClock clock;
    SilentSound sound;
    shell::SitePorts serial;
    ui::ProcessLauncher launcher(ui);
    core::Context cx(core::Ports{ui, clock, sound, serial, launcher});
    serial.attach(cx);
    shell::ERRORSYS(cx);
    std::optional<std::string_view> argument;
    std::string iniArg = ini.toStdString();
    // With no configuration argument, configPath gets nullopt rather than an empty string.
    if (!iniArg.empty()) argument = iniArg;
    ui::PdfPrinting printing(pdf);
    try {
        shell::readConfiguration(cx, shell::configPath(argument), nullptr);
        int rc = printTicketCommand(cx, printing, command);
        // The printer's own error text is added only on failure, and only when it has one.
        if (rc != 0 && !printing.error().isEmpty())
            std::fprintf(stderr, "truckscale: %s\n", printing.error().toLocal8Bit().constData());
        return rc;
    } catch (const xbase::Error& e) {
        std::fprintf(stderr, "%s\n", xbase::cp874ToUtf8(xbase::ERRORMESSAGE(e)).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
    }
    // This is reached only after a caught error; tables opened before it are closed here.
    cx.areas().closeAll();
    return 1;
}

}  // namespace ticket
