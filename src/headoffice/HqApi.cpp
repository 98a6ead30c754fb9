/*
 * Answers the head office API's read requests from the ho tables: weighings, trucks on site,
 * totals, sites and an SVG chart. Each handler checks its parameters first and answers bad ones
 * through apiError. It then builds one SQL text whose values go through Args as $n parameters and
 * whose site limit comes from scopeCondition on the token's SiteScope. The server builds most JSON
 * bodies itself with json_build_object and json_agg. apiWeighings and apiTotals run under guarded,
 * which turns the server's data errors into 400 replies.
 */
#include "headoffice/HqApi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>

namespace headoffice {

namespace {

// Default page size of apiWeighings, and the most a request may ask of apiWeighings or apiOnSite.
constexpr int kDefaultLimit = 100;
constexpr int kMaxLimit = 1000;

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", c);
                    out += b;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string xmlText(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The statement's parameters, each added where the text needs it ("$n").
struct Args {
    std::vector<std::string> values;
    // The first add returns "$1" and the second "$2". values then goes to db.query as the
    // parameter list, so its order must match the numbers written into the text.
    std::string add(std::string v) {
        values.push_back(std::move(v));
        return "$" + std::to_string(values.size());
    }
};

// The caller's sites as a condition on `column`.
std::string scopeCondition(const SiteScope& scope, Args& a, const std::string& column) {
    // nullopt covers every site; an empty list gives "{}" and so matches no row. jsonString's
    // quoting also fits an array literal, which takes backslash escapes inside double quotes:
    // sites A and B give the parameter {"A","B"}.
    if (!scope) return "TRUE";
    std::string array = "{";
    for (const std::string& s : *scope) array += (array.size() > 1 ? "," : "") + jsonString(s);
    array += "}";
    return column + " = ANY(" + a.add(array) + "::text[])";
}

// A parameter given as an empty string counts as missing and takes the fallback.
std::string param(const ApiParams& p, const std::string& name, const std::string& fallback = {}) {
    auto it = p.find(name);
    return it == p.end() || it->second.empty() ? fallback : it->second;
}

// Checks only the shape. A date like 2024-02-30 passes here and fails at the server's ::date cast,
// which guarded turns into 400.
bool isDate(const std::string& s) {
    static const std::regex date(R"(\d{4}-\d{2}-\d{2})");
    return std::regex_match(s, date);
}

// The date range of a request (today for an end not given), or the error reply.
std::optional<ApiReply> dateRange(const ApiParams& p, const ApiClock& clock, std::string& from, std::string& to) {
    // A from after to is not refused; BETWEEN then matches nothing and the reply is empty.
    from = param(p, "from", clock.today);
    to = param(p, "to", clock.today);
    if (!isDate(from) || !isDate(to)) return apiError(400, "from and to are dates YYYY-MM-DD");
    return std::nullopt;
}

// A site asked for: one the caller may see, or the error reply.
std::optional<ApiReply> siteAsked(const ApiParams& p, const SiteScope& scope, std::string& site) {
    site = param(p, "site");
    // With no site asked, every site of the scope counts. Otherwise the site must be in the
    // token's list, when the token has one.
    if (site.empty()) return std::nullopt;
    if (scope && std::find(scope->begin(), scope->end(), site) == scope->end())
        return apiError(403, "the token does not cover the site " + site);
    return std::nullopt;
}

// The completed weighings whose weigh-out moment lies within the dates from 00:00:00 to
// 24:00:00, compared as the report compares DTOS(DAYOUT)+TMOUT: as text, byte by byte.
std::string completedWithin(Args& a, const std::string& from, const std::string& to) {
    // The dates limit dayout, and the time test only bites on the first and last day. tmout is
    // padded to 8 with spaces and compared under the C collation, so a missing or empty tmout
    // sorts below "00:00:00". Such a weighing is left out on the first day and kept on the last.
    const std::string f = a.add(from), t = a.add(to);
    return "w.stat = '2' AND NOT w.deleted AND w.dayout BETWEEN " + f + "::date AND " + t +
           "::date"
           " AND (w.dayout > " +
           f + "::date OR rpad(coalesce(w.tmout, ''), 8) COLLATE \"C\" >= '00:00:00')" + " AND (w.dayout < " + t +
           "::date OR rpad(coalesce(w.tmout, ''), 8) COLLATE \"C\" <= '24:00:00')";
}

// Escapes LIKE's wildcards and its default escape character, then wraps the text in % so it
// matches anywhere: "a_b" becomes "%a\_b%".
std::string likePattern(const std::string& q) {
    std::string out = "%";
    for (char c : q) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

// A code's name at the row's site (the first record of the code that is not deleted).
std::string nameJoin(const std::string& table, const std::string& column, const std::string& alias) {
    // LEFT JOIN keeps a weighing whose code has no live record; its name is then NULL.
    return " LEFT JOIN LATERAL (SELECT name FROM ho." + table + " c WHERE c.site = w.site AND c.code = w." + column +
           " AND NOT c.deleted ORDER BY c.dup LIMIT 1) " + alias + " ON true";
}

ApiReply guarded(const std::function<ApiReply()>& work) {
    // Only SQLSTATE class 22, the data exceptions, becomes 400; any other error reaches the caller
    // unchanged.
    try {
        return work();
    } catch (const PqError& e) {
        // A value the server could not take (a date like 2024-02-30, a cursor not of ours).
        if (e.sqlState().rfind("22", 0) == 0) return apiError(400, "a parameter is not valid");
        throw;
    }
}

}  // namespace

ApiReply apiError(int status, const std::string& message) {
    return ApiReply{status, "{\"error\":" + jsonString(message) + "}"};
}

ApiReply apiWeighings(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock) {
    std::string from, to, site;
    if (auto e = dateRange(p, clock, from, to)) return *e;
    if (auto e = siteAsked(p, scope, site)) return *e;
    // limit must be 1 to 4 digits and then 1 to kMaxLimit; the regex keeps stoi from throwing on
    // text or overflow.
    const std::string limitText = param(p, "limit", std::to_string(kDefaultLimit));
    if (!std::regex_match(limitText, std::regex(R"(\d{1,4})")) || std::stoi(limitText) < 1 ||
        std::stoi(limitText) > kMaxLimit)
        return apiError(400, "limit is 1 to " + std::to_string(kMaxLimit));
    const int limit = std::stoi(limitText);
    const std::string order = param(p, "order", "asc");
    if (order != "asc" && order != "desc") return apiError(400, "order is asc or desc");
    const bool desc = order == "desc";
    return guarded([&] {
        Args a;
        std::string where = completedWithin(a, from, to) + " AND " + scopeCondition(scope, a, "w.site");
        if (!site.empty()) where += " AND w.site = " + a.add(site);
        const std::string after = param(p, "after");
        if (!after.empty()) {
            // The cursor is base64url without padding. translate restores + and /, and rpad adds
            // '=' up to a multiple of four, so a 10-character cursor becomes 12. The result is
            // read as UTF-8 JSON. Bad base64, UTF-8 or JSON raise a class 22 error and so a 400.
            PqResult c = db.query(
                "SELECT c->>0, c->>1, c->>2, c->>3, json_typeof(c) = 'array' AND json_array_length(c) = 4 FROM "
                "(SELECT convert_from(decode(rpad(translate($1, '-_', '+/'), (length($1) + 3) / 4 * 4, '='), "
                "'base64'), 'UTF8')::json AS c) x",
                {after});
            // Column 4 is true only for a JSON array of four elements, and a null element is
            // refused too. The row comparison added next continues strictly after (asc) or before
            // (desc) the last row sent, in ORDER BY's column order, so pages neither repeat nor
            // skip rows.
            if (c.text(0, 4) != "t" || c.isNull(0, 0) || c.isNull(0, 1) || c.isNull(0, 2) || c.isNull(0, 3))
                return apiError(400, "after is not a cursor of this API");
            where += std::string(" AND (w.dayout, w.site, w.ident, w.dup) ") + (desc ? "<" : ">") + " (" +
                     a.add(std::string(c.text(0, 0))) + "::date, " + a.add(std::string(c.text(0, 1))) + ", " +
                     a.add(std::string(c.text(0, 2))) + ", " + a.add(std::string(c.text(0, 3))) + "::integer)";
        }
        const std::string q = param(p, "q");
        if (!q.empty()) {
            // One parameter serves all six ILIKE tests; cn.name and pn.name come from the name
            // joins in the query below.
            const std::string like = a.add(likePattern(q));
            where += " AND (w.truck ILIKE " + like + " OR w.ticket1 ILIKE " + like + " OR w.ticket2 ILIKE " + like +
                     " OR cn.name ILIKE " + like + " OR pn.name ILIKE " + like + " OR w.site ILIKE " + like + ")";
        }
        const std::string dir = desc ? " DESC" : "";
        // Each row yields its JSON object and its cursor: the base64 of [dayout, site, ident, dup]
        // with + and / made - and _, and padding and line breaks dropped. One row more than limit
        // is fetched to tell whether another page follows.
        PqResult r = db.query(
            "SELECT json_build_object('site', w.site, 'ticket', w.ticket1, 'ticket_out', w.ticket2, 'truck', w.truck,"
            " 'date_in', w.dayin, 'time_in', w.tmin, 'date_out', w.dayout, 'time_out', w.tmout, 'w1', w.w1,"
            " 'w2', w.w2, 'net_kg', w.net_kg, 'company', w.company, 'company_name', cn.name, 'product', w.product,"
            " 'product_name', pn.name, 'cartype', w.cartype, 'remark1', w.remark1, 'amount', w.amount::text,"
            " 'total', w.gtotal::text)::text,"
            " translate(encode(convert_to(json_build_array(w.dayout, w.site, w.ident, w.dup)::text, 'UTF8'),"
            " 'base64'), E'+/=\\n', '-_')"
            " FROM ho.wdata w" +
                nameJoin("company", "company", "cn") + nameJoin("product", "product", "pn") + " WHERE " + where +
                " ORDER BY w.dayout" + dir + ", w.site" + dir + ", w.ident" + dir + ", w.dup" + dir + " LIMIT " +
                std::to_string(limit + 1),
            a.values);
        // from and to passed isDate, so they go into the body without escaping.
        std::string body = "{\"from\":\"" + from + "\",\"to\":\"" + to + "\",\"weighings\":[";
        const int n = std::min(r.rows(), limit);
        for (int i = 0; i < n; ++i) {
            if (i) body += ',';
            body += r.text(i, 0);
        }
        body += "],\"next\":";
        // With more rows than limit, next is the cursor of the last row sent and the extra row is
        // not sent. With limit 100 and 101 rows back, rows 0 to 99 go out and next comes from row
        // 99.
        body += r.rows() > limit ? jsonString(r.text(limit - 1, 1)) : std::string("null");
        body += "}";
        return ApiReply{200, std::move(body)};
    });
}

ApiReply apiOnSite(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock) {
    // Here limit caps the trucks listed per site and may be 0, which still gives counts. After the
    // regex the text holds only digits and goes into the SQL as it stands.
    const std::string limitText = param(p, "limit", "200");
    if (!std::regex_match(limitText, std::regex(R"(\d{1,4})")) || std::stoi(limitText) > kMaxLimit)
        return apiError(400, "limit is 0 to " + std::to_string(kMaxLimit));
    Args a;
    // One $n stands for now in both the reply and seconds_on_site, so the two agree.
    const std::string now = a.add(clock.now);
    const std::string where = scopeCondition(scope, a, "s.site");
    // Every site of the scope appears, with count 0 and an empty list when no truck is in process.
    // seconds_on_site is NULL when dayin is missing or tmin is not a valid HH:MM:SS. This runs
    // outside guarded, so a clock.now the server cannot cast comes back as PqError.
    PqResult r = db.query(
        "SELECT json_build_object('now', " + now +
            "::text, 'sites', coalesce(json_agg(json_build_object('site', q.site, 'count', q.count,"
            " 'trucks', q.trucks) ORDER BY q.site), '[]'))::text FROM"
            " (SELECT s.site, (SELECT count(*) FROM ho.wdata w WHERE w.site = s.site AND w.stat = '1' AND NOT"
            " w.deleted) AS count, (SELECT coalesce(json_agg(json_build_object('truck', w.truck, 'ticket', w.ticket1,"
            " 'date_in', w.dayin, 'time_in', w.tmin, 'w1', w.w1, 'company', w.company, 'product', w.product,"
            " 'seconds_on_site', CASE WHEN w.dayin IS NOT NULL AND w.tmin ~ "
            "'^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$'"
            " THEN floor(extract(epoch FROM " +
            now +
            "::timestamp - (w.dayin + w.tmin::time)))::bigint END) ORDER BY w.dayin DESC, w.tmin DESC, w.ident DESC),"
            " '[]') FROM (SELECT * FROM ho.wdata w WHERE w.site = s.site AND w.stat = '1' AND NOT w.deleted"
            " ORDER BY w.dayin DESC, w.tmin DESC, w.ident DESC LIMIT " +
            limitText +
            ") w) AS trucks"
            " FROM ho.sites s WHERE " +
            where + ") q",
        a.values);
    return ApiReply{200, std::string(r.text(0, 0))};
}

ApiReply apiTotals(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock) {
    std::string from, to, site;
    if (auto e = dateRange(p, clock, from, to)) return *e;
    if (auto e = siteAsked(p, scope, site)) return *e;
    // For day and site, the rows of kind 's' are read. For product and company, the kind is the
    // first letter ('p' or 'c') and the same word names the table that gives names.
    const std::string by = param(p, "by", "site");
    std::string key, names, kind = "s";
    if (by == "day") {
        key = "w.dayout::text";
    } else if (by == "site") {
        key = "w.site";
    } else if (by == "product" || by == "company") {
        key = "w.key";
        kind = by.substr(0, 1);
        names = by;
    } else {
        return apiError(400, "by is day, site, product or company");
    }
    return guarded([&] {
        Args a;
        // The day totals of the completed weighings; on the first and the last day of the
        // range without those whose time of weighing out the range leaves out.
        const std::string f = a.add(from), t = a.add(to);
        // On the first day only rows with edge >= 0 count, and on the last day only those with
        // edge <= 0. When from equals to, both tests hold and only edge 0 remains.
        std::string where = "w.kind = '" + kind + "' AND w.dayout BETWEEN " + f + "::date AND " + t +
                            "::date AND (w.dayout > " + f + "::date OR w.edge >= 0) AND (w.dayout < " + t +
                            "::date OR w.edge <= 0) AND " + scopeCondition(scope, a, "w.site");
        if (!site.empty()) where += " AND w.site = " + a.add(site);
        // The name is the first live record of the code among the caller's sites, ordered by site
        // then dup; for day and site no name is looked up.
        const std::string name =
            names.empty() ? std::string("NULL::text")
                          : "(SELECT c.name FROM ho." + names + " c WHERE c.code = g.key AND NOT c.deleted AND " +
                                scopeCondition(scope, a, "c.site") + " ORDER BY c.site, c.dup LIMIT 1)";
        // Groups whose counts sum to 0 are dropped, and the overall figures add up the groups that
        // remain.
        PqResult r = db.query(
            "SELECT json_build_object('from', " + a.add(from) + "::text, 'to', " + a.add(to) + "::text, 'by', " +
                a.add(by) + "::text, 'rows', coalesce(json_agg(json_build_object('key', g.key, 'name', " + name +
                ", 'count', g.n, 'net_kg', g.net, 'amount', g.amount::text, 'total', g.total::text) ORDER BY g.key),"
                " '[]'), 'count', coalesce(sum(g.n), 0), 'net_kg', coalesce(sum(g.net), 0), 'amount',"
                " coalesce(sum(g.amount), 0)::text, 'total', coalesce(sum(g.total), 0)::text)::text FROM"
                " (SELECT " +
                key +
                " AS key, sum(w.n) AS n, sum(w.net) AS net, sum(w.amount) AS amount, sum(w.gtotal) AS total"
                " FROM ho.wdata_daily w WHERE " +
                where + " GROUP BY 1 HAVING sum(w.n) <> 0) g",
            a.values);
        return ApiReply{200, std::string(r.text(0, 0))};
    });
}

ApiReply apiSites(PqConnection& db, const SiteScope& scope) {
    Args a;
    const std::string where = scopeCondition(scope, a, "s.site");
    // seconds_since_contact is NULL for a site never heard from, and such a site is always stale.
    // Otherwise a site is stale when its last contact is older than kStaleSeconds.
    PqResult r = db.query(
        "SELECT json_build_object('sites', coalesce(json_agg(json_build_object('site', s.site, 'added_at', s.added_at,"
        " 'last_contact', s.last_contact, 'seconds_since_contact', floor(extract(epoch FROM now() -"
        " s.last_contact))::bigint, 'stale', s.last_contact IS NULL OR s.last_contact < now() - interval '" +
            std::to_string(kStaleSeconds) + " seconds') ORDER BY s.site), '[]'))::text FROM ho.sites s WHERE " + where,
        a.values);
    return ApiReply{200, std::string(r.text(0, 0))};
}

ApiReply apiChart(PqConnection& db, const SiteScope& scope, const ApiParams& p, const ApiClock& clock) {
    const std::string daysText = param(p, "days", "30");
    // At least 2 days keeps xOf's division by days - 1 from being zero.
    if (!std::regex_match(daysText, std::regex(R"(\d{1,3})")) || std::stoi(daysText) < 2 || std::stoi(daysText) > 366)
        return apiError(400, "days is 2 to 366");
    const int days = std::stoi(daysText);
    // This runs outside guarded and clock.today is cast to a date on the server, so its shape is
    // checked here.
    if (!isDate(clock.today)) return apiError(500, "no date");
    Args a;
    const std::string to = a.add(clock.today);
    // For 30 days this is ($1::date - 29), so the range is 30 days ending today.
    const std::string from = "(" + to + "::date - " + std::to_string(days - 1) + ")";
    // Every site the caller sees, each with its net weight per day (0 on a day without).
    PqResult r =
        db.query("SELECT s.site, d.day::date - " + from +
                     ", coalesce((SELECT sum(w.net) FROM ho.wdata_daily w WHERE w.kind = 's' AND w.site = s.site AND"
                     " w.dayout = d.day::date), 0)::float8, to_char(d.day, 'DD/MM') FROM ho.sites s CROSS JOIN"
                     " generate_series(" +
                     from + ", " + to + "::date, interval '1 day') d(day) WHERE " + scopeCondition(scope, a, "s.site") +
                     " ORDER BY 1, 2",
                 a.values);
    // Rows come ordered by site and then day index, so each new site name starts a fresh row of
    // days zeros. The cross join gives every site a row for every day, 0 where none was weighed.
    std::vector<std::string> sites, labels(static_cast<std::size_t>(days));
    std::vector<std::vector<double>> values;
    double top = 0;
    for (int i = 0; i < r.rows(); ++i) {
        const std::string site(r.text(i, 0));
        if (sites.empty() || sites.back() != site) {
            sites.push_back(site);
            values.emplace_back(static_cast<std::size_t>(days), 0.0);
        }
        const int day = std::stoi(std::string(r.text(i, 1)));
        if (day < 0 || day >= days) continue;
        // The summed net is divided by 1000 to give the tonnes the title names.
        const double tonnes = std::stod(std::string(r.text(i, 2))) / 1000;
        values.back()[static_cast<std::size_t>(day)] = tonnes;
        labels[static_cast<std::size_t>(day)] = r.text(i, 3);
        top = std::max(top, tonnes);
    }
    // A top of the scale that reads well: 1, 2, 2.5 or 5 times a power of ten.
    double scale = 1;
    if (top > 0) {
        // For top 37, power is 10; 10, 20 and 25 fall short, so scale is 50. Top 0.3 gives 0.5,
        // and with no weight at all scale stays 1.
        const double power = std::pow(10, std::floor(std::log10(top)));
        for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
            if (power * m >= top) {
                scale = power * m;
                break;
            }
    }
    constexpr double kW = 720, kH = 300, kLeft = 56, kRight = 12, kTop = 16, kBottom = 64;
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    static const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                     "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};
    char b[160];
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 720 300\" role=\"img\" data-days=\"" +
                      std::to_string(days) +
                      "\" font-family=\"sans-serif\" font-size=\"11\"><title>Net weight per day, tonnes</title>";
    // Five grid lines run from the plot's bottom (0) to its top (scale), each labelled with its
    // value; plotH is 220, so they lie 55 apart.
    for (int g = 0; g <= 4; ++g) {
        const double y = kTop + plotH - plotH * g / 4;
        std::snprintf(b, sizeof b,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%g</text>",
                      kLeft, y, kW - kRight, y, kLeft - 4, y + 4, scale * g / 4);
        svg += b;
    }
    // Day 0 sits at the plot's left edge and day days-1 at its right, 652 units on.
    auto xOf = [&](int day) { return kLeft + plotW * day / (days - 1); };
    // About six date labels appear; for 30 days, every fifth day from day 0.
    for (int day = 0; day < days; day += std::max(1, days / 6)) {
        std::snprintf(b, sizeof b, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", xOf(day), kTop + plotH + 16);
        svg += b + xmlText(labels[static_cast<std::size_t>(day)]) + "</text>";
    }
    for (std::size_t s = 0; s < sites.size(); ++s) {
        // Colours repeat after ten sites.
        const char* colour = kColours[s % std::size(kColours)];
        svg += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + std::string(colour) + "\" data-site=\"" +
               xmlText(sites[s]) + "\" points=\"";
        for (int day = 0; day < days; ++day) {
            std::snprintf(b, sizeof b, "%s%.1f,%.1f", day ? " " : "", xOf(day),
                          kTop + plotH - plotH * values[s][static_cast<std::size_t>(day)] / scale);
            svg += b;
        }
        svg += "\"/>";
        // The legend holds five sites a row, 130 apart from x 56, each row 14 below the last
        // starting at y 278.
        const double lx = kLeft + static_cast<double>(s % 5) * 130, ly = kH - 22 + static_cast<double>(s / 5) * 14;
        std::snprintf(b, sizeof b, "<rect x=\"%.1f\" y=\"%.1f\" width=\"10\" height=\"10\" fill=\"%s\"/>", lx, ly - 9,
                      colour);
        svg += b;
        std::snprintf(b, sizeof b, "<text x=\"%.1f\" y=\"%.1f\">", lx + 14, ly);
        svg += b + xmlText(sites[s]) + "</text>";
    }
    svg += "</svg>";
    return ApiReply{200, std::move(svg), "image/svg+xml"};
}

}  // namespace headoffice
