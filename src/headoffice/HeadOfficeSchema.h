#pragma once
// The head office database: the schema `ho` with one table per shipped site table, made
// and upgraded in numbered steps, each in one transaction (running it again changes
// nothing); and the sites, each a login role that row-level security lets read and write
// only the rows of its own site.
#include <string>
#include <string_view>
#include <vector>

#include "headoffice/Pq.h"

namespace headoffice {

// The group role every site role belongs to: the rights on the tables are granted to it.
inline constexpr const char* kSiteGroupRole = "ts_ho_site";

// The steps in order; the schema's version is the number of steps applied.
int schemaVersionLatest();
// Applies the steps the database lacks, each in its own transaction under an advisory
// lock (two runs at once apply each step once). Returns the steps applied now.
int initSchema(PqConnection& db);
// The version the database holds (0 without the schema).
int schemaVersion(PqConnection& db);

// A site's name: letters, digits, '-' and '_', 1 to 20 of them.
bool validSiteName(std::string_view name);
// The login role of a site: "ts_site_" + the name in lower case.
std::string siteRole(std::string_view site);

// Makes the site's role with that password, or gives an existing one the password anew;
// the site is recorded with its role. Returns the role's name. PqError when the name is
// taken by a site whose role differs or the server refuses.
std::string addSite(PqConnection& db, std::string_view site, const std::string& password);

}  // namespace headoffice
