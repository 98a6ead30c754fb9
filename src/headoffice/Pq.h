#pragma once
// A thin layer over libpq, the PostgreSQL client library: a connection, its results, and
// the COPY of rows in text form. Every failure is raised as PqError with the server's (or
// the library's) message; the connection string is passed to libpq as it is, so the
// password comes from libpq's own sources (the password file, PGPASSWORD, certificates).
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace headoffice {

class PqError : public std::runtime_error {
public:
    PqError(const std::string& what, std::string sqlState = {})
        : std::runtime_error(what), sqlState_(std::move(sqlState)) {}
    // The five-character SQLSTATE of a server error ("" for a library or connection failure).
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

class PqResult {
public:
    explicit PqResult(pg_result* r) : r_(r) {}
    ~PqResult();
    PqResult(PqResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PqResult(const PqResult&) = delete;
    PqResult& operator=(const PqResult&) = delete;

    int rows() const;
    int columns() const;
    bool isNull(int row, int col) const;
    // The value as text ("" for NULL).
    std::string_view text(int row, int col) const;
    // The affected row count of an INSERT, UPDATE or DELETE.
    long affected() const;

private:
    pg_result* r_;
};

class PqConnection {
public:
    // Connects; PqError when the server cannot be reached or refuses.
    explicit PqConnection(const std::string& conninfo);
    ~PqConnection();
    PqConnection(const PqConnection&) = delete;
    PqConnection& operator=(const PqConnection&) = delete;

    // Runs one or more statements without parameters.
    void exec(const std::string& sql);
    // Runs one statement with text parameters (nullptr in `nulls`-free form: every value given).
    PqResult query(const std::string& sql, const std::vector<std::string>& params = {});
    // COPY ... FROM STDIN: `copySql` is the COPY statement; `data` the rows in COPY's text
    // format, each ending in a newline.
    void copyIn(const std::string& copySql, std::string_view data);

    // Runs `work` in one transaction: committed when it returns, rolled back when it throws
    // (and the exception passed on).
    void transaction(const std::function<void()>& work);

    // The user the session runs as.
    std::string user() const;
    // A literal or identifier quoted for the server.
    std::string literal(std::string_view s) const;
    std::string identifier(std::string_view s) const;
    // The password as the server stores it (SCRAM), for CREATE/ALTER ROLE without sending it plain.
    std::string encryptedPassword(const std::string& password, const std::string& role) const;

    pg_conn* raw() { return c_; }

private:
    [[noreturn]] void fail(const std::string& what, pg_result* r = nullptr) const;
    pg_conn* c_ = nullptr;
};

// Quotes a text value for COPY's text format: backslash, tab, newline and carriage return
// escaped. Appends to `out`.
void appendCopyText(std::string& out, std::string_view value);
// COPY's NULL in text format.
inline constexpr std::string_view kCopyNull = "\\N";

}  // namespace headoffice
