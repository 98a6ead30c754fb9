#pragma once
// The head office of the head-office benchmarks: a private PostgreSQL (started by
// testsupport::PgServer) given the schema and the site "Bench".
#include <cstdio>
#include <string>

#include "PgServer.h"
#include "headoffice/HeadOfficeSchema.h"
#include "headoffice/Pq.h"

namespace bench {

// The site role of "Bench" on `server`, its password remembered; "" (with the reason on
// stderr, after `program`) when the server did not start.
inline std::string benchHeadOffice(testsupport::PgServer& server, const char* program) {
    if (!server.running()) {
        std::fprintf(stderr, "%s: %s\n", program, server.why().c_str());
        return {};
    }
    headoffice::PqConnection admin(server.conninfo());
    headoffice::initSchema(admin);
    const std::string role = headoffice::addSite(admin, "Bench", "bench-pw");
    server.rememberPassword(role, "bench-pw");
    return role;
}

}  // namespace bench
