#include "app/Program.h"

#include <QScreen>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string_view>

#include "app/CommandLine.h"
#include "app/SitePorts.h"
#include "app/Wiring.h"
#include "core/ContextBuilder.h"
#include "core/ExitCodes.h"
#include "core/Login.h"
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
#include "ui/ProcessLauncher.h"
#include "ui/QtUi.h"
#include "ui/ScreenFont.h"
#include "weighing/Export.h"

namespace app {

namespace {

// Qt's own notices (a missing runtime folder, ...) are kept off stderr, which carries the
// action's messages only.
void quietQtMessages() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
}

// A command-line action: no window is shown, so no display is needed.
int runWithoutScreens(int argc, char** argv, const CommandLine& line) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    quietQtMessages();
    QApplication application(argc, argv);
    return runAction(line);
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
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.action == "--help") {
        std::fputs(usageText().c_str(), stdout);
        return core::kExitDone;
    }
    if (!line.error.empty()) return usageError(line.error, line.action);
    return line.action.empty() ? runScreens(argc, argv, line) : runWithoutScreens(argc, argv, line);
}

}  // namespace app
