// truckscale-hq: makes and keeps the head office database that the sites' shippers fill,
// and serves it on the web.
//
//   truckscale-hq --database CONNINFO --init
//       makes the schema `ho` or brings it to the latest version (running it again
//       changes nothing); prints "schema version N".
//   truckscale-hq --database CONNINFO --add-site NAME
//       makes the login role of the site NAME (letters, digits, - and _, at most 20),
//       which may read and write only its own site's rows; prints the role's name. Its
//       password is read from TRUCKSCALE_HQ_SITE_PASSWORD or asked on the terminal.
//   truckscale-hq --database CONNINFO --add-reader NAME
//       makes the login role ts_reader_NAME that reads every site's rows and writes
//       nothing, for the web server; its password as a site's.
//   truckscale-hq --database CONNINFO --new-token NAME [--sites A,B]
//       makes an API token for the sites named (every site without --sites) and prints
//       it once, as the last word of the output; the database keeps only its hash.
//   truckscale-hq --database CONNINFO --revoke-token NAME
//       removes the token.
//   truckscale-hq --database CONNINFO --listen [ADDRESS:PORT] [--connections N]
//       serves the JSON API and the dashboard on ADDRESS:PORT (127.0.0.1:8080 when not
//       given; port 0 takes a free one), with N database connections (8); prints
//       "listening on ADDRESS:PORT", logs one line a request on the standard error, and
//       ends on SIGTERM or SIGINT once the requests in progress are answered. CONNINFO
//       is then best a reader's.
//
// CONNINFO is a libpq connection string or URI; its password comes from libpq's own
// sources (~/.pgpass or PGPASSFILE, PGPASSWORD, client certificates), never from the
// command line. Exit codes: 0 done, 1 failed, 2 wrong usage.
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "headoffice/ApiTokens.h"
#include "headoffice/HeadOfficeSchema.h"
#include "headoffice/Pq.h"
#include "headoffice/WebServer.h"

namespace {

constexpr const char* kPasswordVariable = "TRUCKSCALE_HQ_SITE_PASSWORD";

int usage() {
    std::fprintf(stderr,
                 "usage: truckscale-hq --database CONNINFO --init\n"
                 "       truckscale-hq --database CONNINFO --add-site NAME\n"
                 "       truckscale-hq --database CONNINFO --add-reader NAME\n"
                 "       truckscale-hq --database CONNINFO --new-token NAME [--sites A,B]\n"
                 "       truckscale-hq --database CONNINFO --revoke-token NAME\n"
                 "       truckscale-hq --database CONNINFO --listen [ADDRESS:PORT] [--connections N]\n");
    return 2;
}

// The site's password: the environment's, or typed twice on the terminal without echo.
bool sitePassword(std::string& out) {
    if (const char* p = std::getenv(kPasswordVariable)) {
        out = p;
        return !out.empty();
    }
    if (!::isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "truckscale-hq: no terminal to ask the site's password on; set %s\n", kPasswordVariable);
        return false;
    }
    auto ask = [](const char* prompt, std::string& into) {
        std::fprintf(stderr, "%s", prompt);
        termios old{};
        ::tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::getline(std::cin, into);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    };
    std::string again;
    ask("password of the role: ", out);
    ask("the same again: ", again);
    if (out != again) {
        std::fprintf(stderr, "truckscale-hq: the two passwords differ\n");
        return false;
    }
    return !out.empty();
}

// SIGTERM and SIGINT, written to a pipe the event loop watches.
int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

int serve(int argc, char** argv, const std::string& database, const std::string& listen, int connections) {
    headoffice::WebServerOptions o;
    o.conninfo = database;
    o.connections = connections;
    const std::size_t colon = listen.rfind(':');
    bool portOk = false;
    const int port = colon == std::string::npos ? -1 : QString::fromStdString(listen.substr(colon + 1)).toInt(&portOk);
    QString host = QString::fromStdString(colon == std::string::npos ? listen : listen.substr(0, colon));
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
    if (!portOk || port < 0 || port > 65535 || !o.address.setAddress(host)) {
        std::fprintf(stderr, "truckscale-hq: --listen ADDRESS:PORT, as 127.0.0.1:8080\n");
        return 2;
    }
    o.port = static_cast<quint16>(port);
    o.log = [](const std::string& line) {
        const std::string stamp = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
        std::fprintf(stderr, "%s %s\n", stamp.c_str(), line.c_str());
    };
    {
        // The database is reached before the port is taken: a wrong CONNINFO is said at once.
        try {
            headoffice::PqConnection db(database);
            if (headoffice::schemaVersion(db) < headoffice::schemaVersionLatest()) {
                std::fprintf(stderr, "truckscale-hq: the head office schema is not the latest: run --init\n");
                return 1;
            }
        } catch (const headoffice::PqError& e) {
            std::fprintf(stderr, "truckscale-hq: %s\n", e.what());
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return 1;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    headoffice::WebServer server(o);
    std::string why;
    if (!server.listen(why)) {
        std::fprintf(stderr, "truckscale-hq: %s\n", why.c_str());
        return 1;
    }
    std::printf("listening on %s:%u\n", o.address.toString().toStdString().c_str(), server.port());
    std::fflush(stdout);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        notifier.setEnabled(false);
        server.stop([] { QCoreApplication::quit(); });
    });
    app.exec();
    std::fprintf(stderr, "truckscale-hq: stopped\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string database, site, token, listen = "127.0.0.1:8080";
    headoffice::SiteScope sites;
    int connections = 8;
    enum class Task { None, Init, AddSite, AddReader, NewToken, RevokeToken, Listen } task = Task::None;
    int tasks = 0;
    auto set = [&](Task t) {
        task = t;
        ++tasks;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--database" && i + 1 < argc) {
            database = argv[++i];
        } else if (a == "--init") {
            set(Task::Init);
        } else if ((a == "--add-site" || a == "--add-reader") && i + 1 < argc) {
            set(a == "--add-site" ? Task::AddSite : Task::AddReader);
            site = argv[++i];
        } else if ((a == "--new-token" || a == "--revoke-token") && i + 1 < argc) {
            set(a == "--new-token" ? Task::NewToken : Task::RevokeToken);
            token = argv[++i];
        } else if (a == "--sites" && i + 1 < argc) {
            sites.emplace();
            for (const QString& s : QString::fromLocal8Bit(argv[++i]).split(',', Qt::SkipEmptyParts)) {
                if (!headoffice::validSiteName(s.toStdString())) return usage();
                sites->push_back(s.toStdString());
            }
            if (sites->empty()) return usage();
        } else if (a == "--listen") {
            set(Task::Listen);
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) listen = argv[++i];
        } else if (a == "--connections" && i + 1 < argc) {
            connections = std::atoi(argv[++i]);
            if (connections < 1 || connections > 256) return usage();
        } else {
            return usage();
        }
    }
    if (database.empty() || tasks != 1 || (sites && task != Task::NewToken)) return usage();
    if ((task == Task::AddSite || task == Task::AddReader) && !headoffice::validSiteName(site)) {
        std::fprintf(stderr, "truckscale-hq: %s name %s: letters, digits, - and _, at most 20\n",
                     task == Task::AddSite ? "site" : "reader", site.c_str());
        return 2;
    }
    if ((task == Task::NewToken || task == Task::RevokeToken) && !headoffice::validTokenName(token)) {
        std::fprintf(stderr, "truckscale-hq: token name %s: letters, digits, -, _ and ., at most 40\n", token.c_str());
        return 2;
    }
    if (task == Task::Listen) return serve(argc, argv, database, listen, connections);
    try {
        headoffice::PqConnection db(database);
        if (task == Task::Init) {
            headoffice::initSchema(db);
            std::printf("schema version %d\n", headoffice::schemaVersion(db));
            return 0;
        }
        if (headoffice::schemaVersion(db) < headoffice::schemaVersionLatest()) {
            std::fprintf(stderr,
                         "truckscale-hq: the database has no head office schema of this version: run --init first\n");
            return 1;
        }
        if (task == Task::NewToken) {
            const std::string hex = headoffice::newApiToken(db, token, sites);
            std::string list = "every site";
            if (sites) {
                list = "the sites";
                for (const std::string& s : *sites) list += " " + s;
            }
            std::printf("token %s for %s (shown only now): %s\n", token.c_str(), list.c_str(), hex.c_str());
            return 0;
        }
        if (task == Task::RevokeToken) {
            if (!headoffice::revokeApiToken(db, token)) {
                std::fprintf(stderr, "truckscale-hq: no token named %s\n", token.c_str());
                return 1;
            }
            std::printf("token %s revoked\n", token.c_str());
            return 0;
        }
        std::string password;
        if (!sitePassword(password)) return 1;
        const std::string role =
            task == Task::AddSite ? headoffice::addSite(db, site, password) : headoffice::addReader(db, site, password);
        std::printf("%s\n", role.c_str());
        return 0;
    } catch (const headoffice::PqError& e) {
        std::fprintf(stderr, "truckscale-hq: %s\n", e.what());
        return 1;
    }
}
