#include "shell/Program.h"

#include <QScreen>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string_view>

#include "codes/CodeTableScreens.h"
#include "core/Context.h"
#include "scale/AlsaSound.h"
#include "shell/ErrorDialogView.h"
#include "shell/ErrorHandler.h"
#include "shell/ErrorTables.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/NewSite.h"
#include "shell/ShellApplication.h"
#include "shell/SiteArtwork.h"
#include "shell/SitePorts.h"
#include "shell/Startup.h"
#include "shell/UserDialogs.h"
#include "ticket/PrintingCommands.h"     // ticket printing
#include "ticket/ScreenTicketPrinter.h"  // ticket printing
#include "ticket/TicketPdf.h"             // ticket printing
#include "ui/ProcessLauncher.h"
#include "ui/QtUi.h"
#include "ui/ScreenFont.h"
#include "weighing/Process.h"

namespace shell {

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: truckscale [CONFIG]              start on CONFIG (default TRUCK.INI here;\n"
                 "                                        \".ini\" is added to a name without a dot)\n"
                 "       truckscale --new-site DIR [--demo]  create a site in DIR\n"
                 // Ticket printing: a ticket to PDF from the command line.
                 "       truckscale [CONFIG] --ticket TICKET1 --pdf OUT.pdf [--x] [--user CODE]\n"
                 "                                        print a ticket to a PDF file\n");
}

int newSite(const QStringList& args) {
    int at = static_cast<int>(args.indexOf("--new-site"));
    if (at + 1 >= args.size() || args[at + 1].startsWith("--")) {
        usage();
        return 2;
    }
    NewSiteOptions o;
    o.dir = args[at + 1].toStdString();
    o.demo = args.contains("--demo");
    o.siteSource = defaultSiteSource();
    try {
        NewSiteResult r = createSite(o, drawSitePictures);
        std::printf("New %ssite created in %s\n", o.demo ? "demo " : "", r.dir.c_str());
        std::printf("Start it with: truckscale %s\n", r.iniPath.c_str());
        std::printf("First user: %s  password: %s%s\n", r.user.c_str(), r.password.c_str(),
                    o.demo ? "" : "  (shown only now: write it down)");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
        return 1;
    }
}

class NullSound final : public ports::Sound {
public:
    void playFile(const std::string&, bool) override {}
    void tone(int, int) override {}
};

}  // namespace

int runProgram(int argc, char** argv) {
    // A new site's pictures are drawn off the screen: no display is needed for it.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--new-site") qputenv("QT_QPA_PLATFORM", "offscreen");
    // Ticket printing: a ticket to PDF shows no window either, and its stderr carries only
    // its own messages.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--ticket") {
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            ticket::quietQtMessages();
        }
    ShellApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains("--help") || args.contains("-h")) {
        usage();
        return 0;
    }
    if (args.contains("--new-site")) return newSite(args);
    if (ticket::isTicketPdfCommand(args)) return ticket::ticketPdfCommand(args);  // ticket printing
    if (args.size() > 1 || (!args.isEmpty() && args[0].startsWith("--"))) {
        usage();
        return 2;
    }

    ui::QtUi screenUi;
    ports::SystemClock clock;
    // Sounds are off when TRUCKSCALE_NO_SOUND is set (automated runs).
    std::unique_ptr<ports::Sound> sound;
    if (qEnvironmentVariableIsSet("TRUCKSCALE_NO_SOUND")) sound = std::make_unique<NullSound>();
    else sound = std::make_unique<scale::AlsaSound>();
    SitePorts serial;
    ui::ProcessLauncher launcher(screenUi);
    core::Context cx(core::Ports{screenUi, clock, *sound, serial, launcher});
    serial.attach(cx);

    // The error handler comes first, before anything else can fail.
    ERRORSYS(cx);
    QtErrorDialog errorDialog("  TRUCK SCALE SOFTWARE : RUN-TIME ERROR");
    ErrorHandler handler(cx, errorDialog);
    handler.openTables = [&cx] { return openTablesOf(cx); };
    handler.classesInUse = [] {
        QStringList seen;
        std::vector<std::string> out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QString c = w->metaObject()->className();
            if (!seen.contains(c)) {
                seen << c;
                out.push_back(c.toStdString());
            }
        }
        return out;
    };
    app.handler = &handler;

    std::optional<std::string_view> argument;
    std::string arg0 = args.isEmpty() ? std::string() : args[0].toStdString();
    if (!arg0.empty()) argument = arg0;
    const std::string varfile = configPath(argument);

    auto guarded = [&](auto&& step) {
        for (;;) {
            try {
                step();
                return;
            } catch (const xbase::Error& e) {
                if (handler.handle(e).kind != ErrorHandler::Result::Retry) return;
            } catch (const std::exception& e) {
                if (handler.handle(asError(e)).kind != ErrorHandler::Result::Retry) return;
            }
        }
    };

    guarded([&] { readConfiguration(cx, varfile, outputReset(cx)); });
    FontSpec f = screenFont(cx);
    app.setFont(ui::screenFont(f.face, f.width, f.height));

    bool loggedIn = false;
    guarded([&] { loggedIn = PASSENTRY(cx); });
    if (!loggedIn) {
        cx.areas().closeAll();
        return 0;
    }

    MainSession session(cx);
    MainWindow window(cx, session);
    // Ticket printing: the font assignment and the printer setup, whose choices serve the
    // run's later print jobs; the weighing screen's ticket picture prints through them.
    ui::PrinterChoices printerChoices;
    ticket::installPrintingCommands(session, printerChoices, &window);
    ticket::ScreenTicketPrinter ticketPrinter(cx, &printerChoices, &window);
    session.install(Command::Weighing,
                    [&window, &ticketPrinter](core::Context& c) { weighing::PROCESS(c, &window, &ticketPrinter); });
    // The CODE TABLE items open the code table browser; its user editor offers the
    // password and rights dialogs.
    codes::installCodeTables(
        session, &window, [&cx](QWidget* p) { PASSUSER(cx, p); }, [&cx](QWidget* p) { TRUSUSER(cx, p); });
    screenUi.fallbackParent = &window;
    // Maximised; the geometry is set as well for a display without a window manager.
    if (QScreen* sc = QGuiApplication::primaryScreen()) window.setGeometry(sc->availableGeometry());
    window.showMaximized();
    handler.eventLoopRunning = true;
    int rc = app.exec();
    handler.eventLoopRunning = false;
    cx.areas().closeAll();
    return rc;
}

}  // namespace shell
