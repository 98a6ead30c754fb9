/*
 * Builds a throwaway PostgreSQL cluster. It picks the installed server binaries, writes a client
 * password file and an initdb password file, runs initdb with SCRAM authentication, and starts the
 * server with pg_ctl on a Unix socket only. Commands switch to the postgres user when run as root.
 * kill and the destructor stop the server in immediate mode.
 */
#include "PgServer.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"

namespace testsupport {

namespace {

constexpr int kPort = 5432;  // only names the socket file, in the cluster's own folder

std::string findServerBin() {
    namespace fs = std::filesystem;
    std::string best;
    std::error_code ec;
    // Version folders are compared as text, and the greatest one that has both initdb and pg_ctl
    // wins. A missing root folder sets ec and yields no entries instead of throwing, which leaves
    // bin_ empty.
    for (const auto& v : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string bin = v.path().string() + "/bin";
        if (fs::exists(bin + "/initdb") && fs::exists(bin + "/pg_ctl") && bin > best) best = bin;
    }
    return best;
}

}  // namespace

std::string PgServer::asServer(const std::string& command) const {
    // When not root, the command runs as it is.
    if (::geteuid() != 0) return command;
    return "runuser -u postgres -- " + command;
}

PgServer::PgServer() {
    bin_ = findServerBin();
    if (bin_.empty()) {
        why_ = "no PostgreSQL server programs under /usr/lib/postgresql (scripts/install-deps.sh installs them)";
        return;
    }
    data_ = home_.file("data");
    pgpass_ = client_.file("pgpass");
    // libpq ignores a password file readable by group or others, hence the 0600 mode right after
    // writing.
    std::ofstream(pgpass_) << "*:*:*:postgres:admin-secret\n";
    ::chmod(pgpass_.c_str(), 0600);
    ::setenv("PGPASSFILE", pgpass_.c_str(), 1);
    // initdb takes the administrator's password from this file through --pwfile.
    TempDir::write(home_.file("pw"), "admin-secret\n");
    ::chmod(home_.path().c_str(), 0755);
    // The server's user must reach and own the cluster folder, so the folder is opened to others
    // and, when running as root, handed to postgres.
    if (::geteuid() == 0) runCommand("chown -R postgres '" + home_.path() + "'");
    const CommandResult init =
        runCommand(asServer("'" + bin_ + "/initdb' -D '" + data_ + "' -U postgres --pwfile='" + home_.file("pw") +
                            "' -A scram-sha-256 -E UTF8 --no-locale --no-sync --no-instructions") +
                   " 2>&1");
    // 2>&1 folds initdb's errors into the output, so why_ carries them.
    if (init.status != 0) {
        why_ = "initdb failed: " + init.output;
        return;
    }
    running_ = start();
}

bool PgServer::start() {
    // Durability is the operating system's: a killed server keeps what it committed.
    const std::string options = "-k '" + home_.path() + "' -p " + std::to_string(kPort) +
                                " -c listen_addresses='' -c fsync=off -c full_page_writes=off";
    // -w -t 30 makes pg_ctl wait up to 30 s for the server to accept connections, so status 0
    // means it is ready.
    const CommandResult r = runCommand(asServer("'" + bin_ + "/pg_ctl' -D '" + data_ + "' -l '" + home_.file("log") +
                                                "' -w -t 30 -o \"" + options + "\" start") +
                                       " 2>&1");
    running_ = r.status == 0;
    if (!running_) why_ = "the server did not start: " + r.output + TempDir::read(home_.file("log"));
    return running_;
}

int PgServer::pid() const {
    const std::string head = TempDir::read(data_ + "/postmaster.pid");
    // The first line of postmaster.pid is the server's pid, and atoi stops at the newline; a
    // missing file reads as "" and gives 0.
    return head.empty() ? 0 : std::atoi(head.c_str());
}

void PgServer::kill() {
    // Every server process ends at once, without a checkpoint: the next start recovers
    // from the log as after a crash.
    runCommand(asServer("'" + bin_ + "/pg_ctl' -D '" + data_ + "' -m immediate -w stop") + " >/dev/null 2>&1");
    running_ = false;
}

PgServer::~PgServer() {
    // Skipped when no binaries were found or no postmaster.pid exists.
    if (!bin_.empty() && pid() > 0)
        runCommand(asServer("'" + bin_ + "/pg_ctl' -D '" + data_ + "' -m immediate -w stop") + " >/dev/null 2>&1");
}

std::string PgServer::conninfo(const std::string& user) const {
    return "host=" + home_.path() + " port=" + std::to_string(kPort) + " dbname=postgres user=" + user;
}

void PgServer::rememberPassword(const std::string& user, const std::string& password) {
    // Appends a line. libpq uses the first matching line, so a user already in the file keeps the
    // earlier password.
    std::ofstream(pgpass_, std::ios::app) << "*:*:*:" << user << ":" << password << "\n";
}

}  // namespace testsupport
