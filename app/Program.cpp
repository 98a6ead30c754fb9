#include "app/Program.h"

#include <QScreen>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string_view>

#include "app/AuditBackupCommand.h"
#include "app/CommandLine.h"
#include "app/LinkCommand.h"
#include "app/MaintCommand.h"
#include "app/ReportPdfCommand.h"
#include "app/SitePorts.h"
#include "app/TicketPdfCommand.h"
#include "app/Wiring.h"
#include "core/ContextBuilder.h"
#include "core/Login.h"
#include "core/NewSite.h"
#include "core/SiteLocks.h"
#include "maint/FileExport.h"
#include "platform/AlsaSound.h"
#include "scale/LiveWeightView.h"
#include "scale/OutputController.h"
#include "scale/SharedPorts.h"
#include "shell/ErrorDialogView.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/ShellApplication.h"
#include "shell/SiteArtwork.h"
#include "ui/ProcessLauncher.h"
#include "ui/QtUi.h"
#include "ui/ScreenFont.h"
#include "weighing/Export.h"

namespace app {

namespace {

int newSite(const CommandLine& line) {
    core::NewSiteOptions o;
    o.dir = line.values.at(0);
    o.demo = line.has("--demo");
    o.siteSource = core::defaultSiteSource();
    try {
        core::NewSiteResult r = core::createSite(o, shell::drawSitePictures);
        std::printf("New %ssite created in %s\n", o.demo ? "demo " : "", r.dir.c_str());
        std::printf("Start it with: truckscale %s\n", r.iniPath.c_str());
        std::printf("First user: %s  password: %s%s\n", r.user.c_str(), r.password.c_str(),
                    o.demo ? "" : "  (shown only now: write it down)");
        std::printf(
            "Next steps:\n"
            "  1. The indicator: in %s set [Ports] COM1=<device> (/dev/ttyUSB0, or tcp://host:port)\n"
            "     and [Comm] Port#1 to its line and frame; the main window then shows the live\n"
            "     weight (NO SIGNAL or PORT ERROR: check the cable, the device and the settings).\n"
            "  2. Printers: add CUPS queues named TICKET and REPORT, e.g.\n"
            "       lpadmin -p TICKET -E -v <device-uri> -m everywhere\n"
            "     (lpinfo -v lists the devices; README.md has a thermal printer). Until then a\n"
            "     ticket opens in the print preview.\n"
            "  3. Log in as %s, change the password (CODE TABLE > USER TABLE) and add the\n"
            "     clerks with their rights; then the companies, products, types and trucks.\n"
            "  4. [Comm] Exit=1 gives the weight dialog a CANCEL button%s.\n",
            r.iniPath.c_str(), r.user.c_str(), o.demo ? " (set on this demo site)" : "");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
        return 1;
    }
}

// Qt's own notices (a missing runtime folder, ...) are kept off stderr, which carries the
// action's messages only.
void quietQtMessages() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
}

// A command-line action: no window is shown, so no display is needed.
int runAction(int argc, char** argv, const CommandLine& line) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    quietQtMessages();
    QApplication application(argc, argv);
    if (line.action == "--new-site") return newSite(line);
    if (line.action == "--ticket") return ticketPdfCommand(line);
    if (line.action == "--report") return reportPdfCommand(line);
    if (line.action == "--link-host") return linkHostCommand(line);
    if (line.action == "--link-pull") return linkPullCommand(line);
    if (line.action == "--reindex" || line.action == "--backup" || line.action == "--restore")
        return maintCommand(line);
    if (line.action == "--audit-backup") return auditBackupCommand(line);
    std::fprintf(stderr, "truckscale: unknown action %s\n%s", line.action.c_str(), usageText());
    return 2;
}

// The program on its site: the log-in, then the main window until it is closed.
int runScreens(int argc, char** argv, const CommandLine& line) {
    shell::ShellApplication application(argc, argv);
    ui::QtUi screenUi;
    ports::SystemClock clock;
    // Sounds are off when TRUCKSCALE_NO_SOUND is set (automated runs).
    std::unique_ptr<ports::Sound> sound;
    if (qEnvironmentVariableIsSet("TRUCKSCALE_NO_SOUND"))
        sound = std::make_unique<ports::SilentSound>();
    else
        sound = std::make_unique<platform::AlsaSound>();
    SitePorts serial;
    // The context's ports: an opener of the live weight's port has it lent at once.
    scale::SharedPorts sharedSerial(serial);
    ui::ProcessLauncher launcher(screenUi);
    core::ContextSetup setup;  // the error handler comes first; the site is read below, guarded
    setup.attach = [&serial](core::Context& c) { serial.attach(c); };
    std::unique_ptr<core::Context> context =
        core::makeContext(core::Ports{screenUi, clock, *sound, sharedSerial, launcher}, setup);
    core::Context& cx = *context;

    shell::QtErrorDialog errorDialog("  TRUCK SCALE SOFTWARE : RUN-TIME ERROR");
    core::ErrorHandler handler(cx, errorDialog);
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
    application.handler = &handler;

    std::optional<std::string_view> argument;
    if (!line.config.empty()) argument = line.config;
    const std::string varfile = core::configPath(argument);

    auto guarded = [&](auto&& step) {
        for (;;) {
            try {
                step();
                return;
            } catch (const xbase::Error& e) {
                if (handler.handle(e).kind != core::ErrorHandler::Result::Retry) return;
            } catch (const std::exception& e) {
                if (handler.handle(shell::asError(e)).kind != core::ErrorHandler::Result::Retry) return;
            }
        }
    };

    guarded([&] { core::readConfiguration(cx, varfile, scale::outputReset(cx)); });
    // A folder without a site: the read has written TRUCK.INI there all the same; say what
    // is missing and how to make a site before the log-in can only fail.
    if (std::optional<std::string> folder = core::missingSite(cx)) {
        std::fprintf(stderr, "truckscale: no site in %s: it has no Userlist.dbf\n", folder->c_str());
        std::fprintf(stderr,
                     "truckscale: make one with: truckscale --new-site DIR, then start it with: truckscale "
                     "DIR/TRUCK.INI\n");
    } else if (std::optional<std::string> refusal = core::siteLockRefusal(cx)) {
        std::fprintf(stderr, "truckscale: %s\n", refusal->c_str());
        screenUi.message(core::kLocksTitle, *refusal, ports::MsgKind::Stop);
        cx.areas().closeAll();
        return 1;
    }
    core::FontSpec f = core::screenFont(cx);
    application.setFont(ui::screenFont(f.face, f.width, f.height));

    bool loggedIn = false;
    guarded([&] { loggedIn = shell::PASSENTRY(cx); });
    if (!loggedIn) {
        cx.areas().closeAll();
        return 0;
    }

    shell::MainSession session(cx);
    shell::MainWindow window(cx, session);
    ScreenState state(cx, &window);
    // The live weight of the default scale, on the main window and the weighing screen.
    scale::LiveWeight liveWeight(
        scale::ScaleSettings::fromVariables([&cx](std::string_view name) { return cx.variableText(name); }), serial,
        cx.clock);
    sharedSerial.setLive(&liveWeight);
    std::unique_ptr<scale::SharedPorts, void (*)(scale::SharedPorts*)> unshare(
        &sharedSerial, [](scale::SharedPorts* p) { p->setLive(nullptr); });
    scale::LiveWeightFeed liveFeed(liveWeight);
    window.setIndicator(new scale::LiveWeightView(liveFeed, 56, &window));
    state.live = &liveFeed;
    installScreens(session, &window, state);
    screenUi.fallbackParent = &window;
    // Maximised; the geometry is set as well for a display without a window manager.
    if (QScreen* sc = QGuiApplication::primaryScreen()) window.setGeometry(sc->availableGeometry());
    window.showMaximized();
    liveFeed.start();
    handler.eventLoopRunning = true;
    int rc = application.exec();
    handler.eventLoopRunning = false;
    cx.areas().closeAll();
    return rc;
}

}  // namespace

int run(int argc, char** argv) {
    // The weighing saves run the transaction export of the file-maintenance subsystem.
    weighing::installExporter([](core::Context& cx) { maint::FILEEXP(cx); });
    CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.action == "--help") {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (line.error.empty() && line.action.empty() && !line.options.empty())
        line.error = line.options.begin()->first + " goes with an action";
    if (!line.error.empty()) return usageError(line.error);
    return line.action.empty() ? runScreens(argc, argv, line) : runAction(argc, argv, line);
}

}  // namespace app
