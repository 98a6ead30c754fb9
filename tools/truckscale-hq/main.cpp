// truckscale-hq: makes and keeps the head office database that the sites' shippers fill.
//
//   truckscale-hq --database CONNINFO --init
//       makes the schema `ho` or brings it to the latest version (running it again
//       changes nothing); prints "schema version N".
//   truckscale-hq --database CONNINFO --add-site NAME
//       makes the login role of the site NAME (letters, digits, - and _, at most 20),
//       which may read and write only its own site's rows; prints the role's name. Its
//       password is read from TRUCKSCALE_HQ_SITE_PASSWORD or asked on the terminal.
//
// CONNINFO is a libpq connection string or URI of an administrator; its password comes
// from libpq's own sources (~/.pgpass or PGPASSFILE, PGPASSWORD, client certificates),
// never from the command line. Exit codes: 0 done, 1 failed, 2 wrong usage.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "headoffice/HeadOfficeSchema.h"
#include "headoffice/Pq.h"

namespace {

constexpr const char* kPasswordVariable = "TRUCKSCALE_HQ_SITE_PASSWORD";

int usage() {
    std::fprintf(stderr,
                 "usage: truckscale-hq --database CONNINFO --init\n"
                 "       truckscale-hq --database CONNINFO --add-site NAME\n");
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
    ask("password of the site's role: ", out);
    ask("the same again: ", again);
    if (out != again) {
        std::fprintf(stderr, "truckscale-hq: the two passwords differ\n");
        return false;
    }
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string database, site;
    bool init = false, add = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--database" && i + 1 < argc) {
            database = argv[++i];
        } else if (a == "--init") {
            init = true;
        } else if (a == "--add-site" && i + 1 < argc) {
            add = true;
            site = argv[++i];
        } else {
            return usage();
        }
    }
    if (database.empty() || init == add) return usage();
    if (add && !headoffice::validSiteName(site)) {
        std::fprintf(stderr, "truckscale-hq: site name %s: letters, digits, - and _, at most 20\n", site.c_str());
        return 2;
    }
    try {
        headoffice::PqConnection db(database);
        if (init) {
            headoffice::initSchema(db);
            std::printf("schema version %d\n", headoffice::schemaVersion(db));
            return 0;
        }
        if (headoffice::schemaVersion(db) == 0) {
            std::fprintf(stderr, "truckscale-hq: the database has no head office schema: run --init first\n");
            return 1;
        }
        std::string password;
        if (!sitePassword(password)) return 1;
        std::printf("%s\n", headoffice::addSite(db, site, password).c_str());
        return 0;
    } catch (const headoffice::PqError& e) {
        std::fprintf(stderr, "truckscale-hq: %s\n", e.what());
        return 1;
    }
}
