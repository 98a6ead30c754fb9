#pragma once
// The one PostgreSQL server of a head office test program, started at its first use and
// stopped when the program ends, and a fresh database on it for each test.
#include <gtest/gtest.h>

#include <string>

#include "PgServer.h"
#include "headoffice/HeadOfficeSchema.h"
#include "headoffice/Pq.h"

namespace hqtest {

inline testsupport::PgServer& server() {
    static testsupport::PgServer s;
    return s;
}

// In a fixture's SetUp: skips when no server is installed, fails when it would not start.
#define HQ_REQUIRE_SERVER()                                                        \
    do {                                                                           \
        if (!hqtest::server().installed()) GTEST_SKIP() << hqtest::server().why(); \
        ASSERT_TRUE(hqtest::server().running()) << hqtest::server().why();         \
    } while (0)

// A new, empty database; `conninfo(db)` reaches it as the administrator.
inline std::string freshDatabase() {
    static int n = 0;
    const std::string name = "hq_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
    headoffice::PqConnection admin(server().conninfo());
    admin.exec("CREATE DATABASE " + name);
    return name;
}

inline std::string conninfo(const std::string& db, const std::string& user = "postgres") {
    return server().conninfo(user) + " dbname=" + db;
}

// A site's role with a password the password file knows.
inline std::string addSite(headoffice::PqConnection& admin, const std::string& site) {
    const std::string role = headoffice::addSite(admin, site, "pw-" + site);
    server().rememberPassword(role, "pw-" + site);
    return role;
}

}  // namespace hqtest
