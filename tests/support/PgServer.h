#pragma once
// A private PostgreSQL server for the head office's tests and benchmarks: a cluster made
// by initdb in a temporary folder, listening only on a Unix socket in that folder, run as
// the `postgres` user when the tests run as root (the server refuses root). Its
// administrator's password and those of the roles a test adds are in a password file of
// the test's own that PGPASSFILE names, so connection strings carry no password.
#include <string>

#include "TempDir.h"

namespace testsupport {

class PgServer {
public:
    // Finds the server programs; makes and starts the cluster when they are there.
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Whether the server programs are installed at all (tests skip only when not).
    bool installed() const { return !bin_.empty(); }
    // False when the server programs are not installed (then why() says so) or the cluster
    // did not start (why() has its log).
    bool running() const { return running_; }
    const std::string& why() const { return why_; }

    // A connection string as the administrator, or as `user` (whose password was given
    // to rememberPassword).
    std::string conninfo(const std::string& user = "postgres") const;
    // Adds a line for `user` to the password file.
    void rememberPassword(const std::string& user, const std::string& password);

    // Stops the server at once, as a crash would (no checkpoint; connections cut), and
    // starts it again on the same files.
    void kill();
    bool start();
    // The server's process id (0 when not running).
    int pid() const;

private:
    std::string asServer(const std::string& command) const;
    TempDir home_{"ts-pg"};     // the cluster and its socket (owned by the server's user)
    TempDir client_{"ts-pgc"};  // the password file (owned by the test's user)
    std::string bin_, data_, pgpass_;
    bool running_ = false;
    std::string why_;
};

}  // namespace testsupport
