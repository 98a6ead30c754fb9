/*
 * Wraps libpq for the head office code. PqConnection opens its session in the constructor, sets
 * the client encoding to UTF8 and silences server notices. It then runs plain statements,
 * parameterised queries and COPY FROM STDIN, checks each result's status, and sends failures
 * through fail, which frees the result, trims the message and throws PqError with any SQLSTATE.
 * PqResult owns one pg_result and clears it when destroyed. transaction brackets work in BEGIN and
 * COMMIT, and rolls back before it rethrows.
 */
#include "headoffice/Pq.h"

#include <libpq-fe.h>

namespace headoffice {

// A moved-from PqResult holds nullptr, so only the current owner clears the result.
PqResult::~PqResult() {
    if (r_) PQclear(r_);
}

int PqResult::rows() const { return PQntuples(r_); }
int PqResult::columns() const { return PQnfields(r_); }
bool PqResult::isNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
// The view points into memory the result owns, so it is valid only while this PqResult lives; its
// length comes from PQgetlength rather than a scan for a terminator.
std::string_view PqResult::text(int row, int col) const {
    return {PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))};
}
long PqResult::affected() const {
    // PQcmdTuples gives the count as text, empty for commands that report none; a null or empty
    // string gives 0, and "3" after an UPDATE gives 3.
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::stol(n) : 0;
}

PqConnection::PqConnection(const std::string& conninfo) {
    c_ = PQconnectdb(conninfo.c_str());
    if (!c_) throw PqError("out of memory connecting to the database");
    if (PQstatus(c_) != CONNECTION_OK) {
        // The message must be copied before PQfinish frees the connection that holds it.
        std::string msg = PQerrorMessage(c_);
        PQfinish(c_);
        c_ = nullptr;
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        throw PqError(msg.empty() ? "cannot connect to the database" : msg);
    }
    // The shipper's texts are UTF-8 whatever the server's default.
    PQsetClientEncoding(c_, "UTF8");
    // The server's notices ("relation ... already exists, skipping") are not for the log.
    PQsetNoticeProcessor(
        c_, [](void*, const char*) {}, nullptr);
}

PqConnection::~PqConnection() {
    if (c_) PQfinish(c_);
}

// The result's own message is preferred and the connection's is used otherwise; `what` is used
// only when both give no text. The result is cleared here so callers can throw without leaking it.
void PqConnection::fail(const std::string& what, pg_result* r) const {
    std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(c_);
    std::string state;
    if (r) {
        if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = s;
        PQclear(r);
    }
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    throw PqError(msg.empty() ? what : msg, state);
}

void PqConnection::exec(const std::string& sql) {
    // PQexec accepts several statements separated by semicolons and reports the status of the last
    // one.
    pg_result* r = PQexec(c_, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail("statement failed", r);
    PQclear(r);
}

PqResult PqConnection::query(const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& p : params) values.push_back(p.c_str());
    // Parameter types are left for the server to infer, and values and results travel as text; no
    // parameter is NULL, because every pointer comes from a std::string.
    pg_result* r =
        PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail("query failed", r);
    // Ownership passes to PqResult, which clears the result when it goes away.
    return PqResult(r);
}

void PqConnection::copyIn(const std::string& copySql, std::string_view data) {
    pg_result* r = PQexec(c_, copySql.c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) fail("COPY failed to start", r);
    PQclear(r);
    // PQputCopyData takes an int length, so data goes out in 1 MiB pieces: 2.5 MiB is sent as 1, 1
    // and 0.5 MiB.
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, data.size() - at);
        if (PQputCopyData(c_, data.data() + at, static_cast<int>(n)) != 1) fail("COPY failed");
    }
    if (PQputCopyEnd(c_, nullptr) != 1) fail("COPY failed");
    // The server reports the COPY's outcome only after PQputCopyEnd, so rows it rejects show up
    // here.
    r = PQgetResult(c_);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        // Drain what remains so the connection can report the next statement's state.
        std::string msg = PQresultErrorMessage(r);
        std::string state;
        if (const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE)) state = s;
        PQclear(r);
        while (pg_result* more = PQgetResult(c_)) PQclear(more);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        throw PqError(msg.empty() ? "COPY failed" : msg, state);
    }
    PQclear(r);
    while (pg_result* more = PQgetResult(c_)) PQclear(more);
}

void PqConnection::transaction(const std::function<void()>& work) {
    exec("BEGIN");
    try {
        work();
        exec("COMMIT");
    } catch (...) {
        // A failed ROLLBACK is swallowed only when it is a PqError, and the original exception is
        // always the one rethrown.
        try {
            exec("ROLLBACK");
        } catch (const PqError&) {
            // The connection is gone: the server has rolled back.
        }
        throw;
    }
}

std::string PqConnection::user() const { return PQuser(c_); }

std::string PqConnection::literal(std::string_view s) const {
    // PQescapeLiteral returns a buffer it allocated, quotes included; it is copied and then freed
    // with PQfreemem.
    char* q = PQescapeLiteral(c_, s.data(), s.size());
    if (!q) fail("cannot quote a literal");
    std::string out(q);
    PQfreemem(q);
    return out;
}

std::string PqConnection::identifier(std::string_view s) const {
    char* q = PQescapeIdentifier(c_, s.data(), s.size());
    if (!q) fail("cannot quote an identifier");
    std::string out(q);
    PQfreemem(q);
    return out;
}

std::string PqConnection::encryptedPassword(const std::string& password, const std::string& role) const {
    // A null algorithm lets libpq ask the server which password encryption it uses.
    char* e = PQencryptPasswordConn(c_, password.c_str(), role.c_str(), nullptr);
    if (!e) fail("cannot encrypt the password");
    std::string out(e);
    PQfreemem(e);
    return out;
}

// Each special character becomes a backslash sequence and every other byte passes through, so a
// value holding a tab reads back with the tab instead of splitting the column.
void appendCopyText(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

}  // namespace headoffice
