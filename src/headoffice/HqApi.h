#pragma once
// The head office's read-only JSON API: the questions other programs and the dashboard
// ask of every site's shipped rows, each answered by one database round trip (the JSON
// is made by the server). Headless: the web server maps requests to these, the tests ask
// them directly too.
//
//   weighings  completed weighings selected by their weigh-out date as the weighing report
//              selects them, with their net weight, paged by a cursor over a key that a
//              row keeps for its life (weigh-out date, site, identity), so that rows
//              shipped while a caller pages never make another row come twice
//   on-site    the trucks in process at each site (how many, and the latest `limit` of
//              them, 200 by default), with their time on site
//   totals     count, net weight and amounts of the completed weighings by day, site,
//              product or company
//   sites      each site with its last contact, stale after 10 minutes without one
//   chart      the daily net weight of each site over the last days, drawn as SVG
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "headoffice/Pq.h"

namespace headoffice {

// The sites a caller may see; nullopt: every site.
using SiteScope = std::optional<std::vector<std::string>>;

// A request's query parameters by name.
using ApiParams = std::map<std::string, std::string>;

struct ApiReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// The local date and time the answers count from ("today", time on site), as
// "YYYY-MM-DD" and "YYYY-MM-DD hh:mm:ss".
struct ApiClock {
    std::string today;
    std::string now;
};

// A stale site: no contact for this long.
inline constexpr int kStaleSeconds = 600;

ApiReply apiWeighings(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock);
ApiReply apiOnSite(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock);
ApiReply apiTotals(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock);
ApiReply apiSites(PqConnection& db, const SiteScope& scope);
ApiReply apiChart(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock);

// {"error": message} with that status.
ApiReply apiError(int status, const std::string& message);

}  // namespace headoffice
