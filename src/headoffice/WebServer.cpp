/*
 * Serves the head office's API and dashboard over Qt's HTTP server. The event loop copies each API
 * request into an Incoming, checks whether its address is refused for wrong tokens, and queues the
 * work on the thread pool. There, answer() checks the bearer token against the tokens read from
 * the database and calls the endpoint's function on a pooled connection. The dashboard files are
 * read from built-in resources on the event loop itself. stop() closes the listeners and waits
 * until the pool has been idle for a moment.
 */
#include "headoffice/WebServer.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

#include "headoffice/ApiTokens.h"

namespace headoffice {

namespace {

QHttpServerResponse toResponse(const ApiReply& r) {
    QHttpServerResponse out(QByteArray::fromStdString(r.contentType),
                            QByteArray(r.body.data(), static_cast<qsizetype>(r.body.size())),
                            static_cast<QHttpServerResponse::StatusCode>(r.status));
    // JSON replies get their Content-Type replaced with one that names the charset; other types
    // stay as the reply gives them.
    if (r.contentType == "application/json") out.setHeader("Content-Type", "application/json; charset=utf-8");
    out.addHeader("Cache-Control", "no-store");
    out.addHeader("X-Content-Type-Options", "nosniff");
    // A 401 tells the client which scheme to use, as HTTP expects.
    if (r.status == 401) out.addHeader("WWW-Authenticate", "Bearer");
    return out;
}

// Local time, taken once per request, so every query of one answer sees the same day and moment.
ApiClock clockNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return ApiClock{now.toString("yyyy-MM-dd").toStdString(), now.toString("yyyy-MM-dd HH:mm:ss").toStdString()};
}

// The first header whose name matches in any case; an absent header and an empty one both give "".
std::string headerValue(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value.toStdString();
    return {};
}

// The dashboard's files, built into the program.
struct StaticFile {
    const char* path;
    const char* resource;
    const char* type;
};
constexpr StaticFile kFiles[] = {
    {"/", ":/headoffice/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/headoffice/web/app.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/headoffice/web/style.css", "text/css; charset=utf-8"},
};

}  // namespace

// The window runs one minute from the first failure in it. Example: 11 failures, the first 20.4 s
// ago: 39.6 s are left, truncated to 39, plus 1 gives 40. With 10 or fewer failures the address
// may still try; an expired record is erased here.
int FailedTokens::refusedFor(const std::string& address) {
    std::lock_guard lock(m_);
    auto it = byAddress_.find(address);
    if (it == byAddress_.end()) return 0;
    const auto left = it->second.since + std::chrono::minutes(1) - Clock::now();
    if (left <= Clock::duration::zero()) {
        byAddress_.erase(it);
        return 0;
    }
    if (it->second.count <= kAllowed) return 0;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(left).count()) + 1;
}

void FailedTokens::failed(const std::string& address) {
    std::lock_guard lock(m_);
    Record& r = byAddress_[address];
    // A new record or one whose minute is over starts a fresh window, so refusal begins at the
    // 11th failure within a minute of the first.
    if (r.count == 0 || Clock::now() - r.since >= std::chrono::minutes(1)) r = Record{Clock::now(), 0};
    ++r.count;
}

// The database connections: one a thread, made when first needed, dropped when it fails.
class WebServer::Pool {
public:
    explicit Pool(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    // Reuses an idle connection when there is one; a new one is made outside the lock, so a slow
    // connect does not hold up other threads.
    std::unique_ptr<PqConnection> take() {
        {
            std::lock_guard lock(m_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
        }
        auto c = std::make_unique<PqConnection>(conninfo_);
        // The answers are short queries whose estimates over a large table can pass the
        // server's threshold for compiling them, which then costs half a second each.
        c->exec("SET jit = off");
        return c;
    }
    // Called only after a request succeeds; a connection whose use threw is destroyed with its
    // unique_ptr instead.
    void give(std::unique_ptr<PqConnection> c) {
        std::lock_guard lock(m_);
        idle_.push_back(std::move(c));
    }

private:
    std::string conninfo_;
    std::mutex m_;
    std::vector<std::unique_ptr<PqConnection>> idle_;
};

WebServer::WebServer(WebServerOptions options)
    : options_(std::move(options)),
      http_(std::make_unique<QHttpServer>()),
      pool_(std::make_unique<Pool>(options_.conninfo)) {
    // At least one thread. An expiry of -1 keeps idle threads alive, so they are not ended and
    // started again.
    threads_.setMaxThreadCount(std::max(1, options_.connections));
    threads_.setExpiryTimeout(-1);
    const std::pair<const char*, Endpoint> routes[] = {{"/api/v1/weighings", Endpoint::Weighings},
                                                       {"/api/v1/on-site", Endpoint::OnSite},
                                                       {"/api/v1/totals", Endpoint::Totals},
                                                       {"/api/v1/sites", Endpoint::Sites},
                                                       {"/api/v1/chart.svg", Endpoint::Chart}};
    for (const auto& [path, endpoint] : routes) {
        // A plain copy to capture, since a structured binding cannot be captured by a lambda
        // before C++20.
        const Endpoint e = endpoint;
        http_->route(QString::fromLatin1(path), QHttpServerRequest::Method::Get,
                     [this, e](const QHttpServerRequest& request) { return api(e, request); });
    }
    // Static files are answered on the event loop without a token or a database connection.
    for (const StaticFile& f : kFiles) {
        http_->route(
            QString::fromLatin1(f.path), QHttpServerRequest::Method::Get, [this, f](const QHttpServerRequest& request) {
                QFile file(QString::fromLatin1(f.resource));
                file.open(QIODevice::ReadOnly);
                QHttpServerResponse r(QByteArray(f.type), file.readAll());
                r.addHeader("Cache-Control", "no-cache");
                r.addHeader("X-Content-Type-Options", "nosniff");
                r.addHeader("Content-Security-Policy", "default-src 'self'; style-src 'self'; img-src 'self' data:");
                // log() reads only the method, path, address and start time, so the endpoint given
                // here has no effect.
                Incoming in{Endpoint::Sites,
                            "GET",
                            f.path,
                            request.remoteAddress().toString().toStdString(),
                            {},
                            {},
                            std::chrono::steady_clock::now()};
                log(in, 200);
                return r;
            });
    }
    // Unknown paths get a JSON 404 like the API's errors, and are logged with an empty method.
    http_->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const ApiReply r = apiError(404, "no such page");
        responder.write(QByteArray::fromStdString(r.body), "application/json; charset=utf-8",
                        QHttpServerResponder::StatusCode::NotFound);
        Incoming in{Endpoint::Sites,
                    "",
                    request.url().path().toStdString(),
                    request.remoteAddress().toString().toStdString(),
                    {},
                    {},
                    std::chrono::steady_clock::now()};
        log(in, 404);
    });
}

WebServer::~WebServer() {
    // Queued tasks use this object's members, so they must finish before anything is destroyed.
    threads_.waitForDone();
    http_.reset();
}

bool WebServer::listen(std::string& why) {
    // listen() returns the bound port, or 0 on failure; a configured port of 0 yields the free
    // port chosen.
    port_ = http_->listen(options_.address, options_.port);
    if (port_ == 0) {
        why = "cannot listen on " + options_.address.toString().toStdString() + ":" + std::to_string(options_.port);
        return false;
    }
    return true;
}

void WebServer::stop(std::function<void()> done) {
    for (QTcpServer* s : http_->servers()) s->close();
    // The answers being made are written once made: wait until none is left for a moment.
    auto* timer = new QTimer(this);
    auto quiet = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, quiet, done] {
        *quiet = threads_.activeThreadCount() == 0 ? *quiet + 1 : 0;
        if (*quiet < 3) return;
        timer->stop();
        timer->deleteLater();
        done();
    });
    timer->start(20);
}

void WebServer::log(const Incoming& in, int status) {
    if (!options_.log) return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - in.started).count();
    char b[64];
    std::snprintf(b, sizeof b, " %d %.1f ms ", status, ms);
    std::lock_guard lock(logMutex_);
    options_.log(in.method + " " + in.path + b + in.address);
}

QFuture<QHttpServerResponse> WebServer::api(Endpoint e, const QHttpServerRequest& request) {
    // Everything the pool thread needs is copied here, so the queued task reads nothing from
    // request.
    Incoming in;
    in.endpoint = e;
    in.method = "GET";
    in.path = request.url().path().toStdString();
    in.address = request.remoteAddress().toString().toStdString();
    // Behind a reverse proxy on this machine the caller is the address it appended last.
    const std::string forwarded = headerValue(request, "X-Forwarded-For");
    if (request.remoteAddress().isLoopback() && !forwarded.empty()) {
        const QString last = QString::fromStdString(forwarded).split(',').last().trimmed();
        if (!QHostAddress(last).isNull()) in.address = last.toStdString();
    }
    in.authorization = headerValue(request, "Authorization");
    in.started = std::chrono::steady_clock::now();
    for (const auto& [k, v] : request.query().queryItems(QUrl::FullyDecoded))
        in.params[k.toStdString()] = v.toStdString();
    // Checked before queueing; a refused request still goes through the pool so it is logged and
    // answered the same way.
    const int refused = failed_.refusedFor(in.address);
    return QtConcurrent::run(&threads_, [this, in = std::move(in), refused]() {
        ApiReply r;
        if (refused > 0) {
            r = apiError(429, "too many wrong tokens from this address: try again later");
        } else {
            try {
                r = answer(in);
            } catch (const std::exception& ex) {
                r = apiError(503, "the database cannot answer now");
                if (options_.log) {
                    std::lock_guard lock(logMutex_);
                    options_.log(std::string("database: ") + ex.what());
                }
            }
        }
        log(in, r.status);
        QHttpServerResponse response = toResponse(r);
        // The seconds refusedFor() gave, so the client knows when to try again.
        if (refused > 0) response.addHeader("Retry-After", QByteArray::number(refused));
        return response;
    });
}

ApiReply WebServer::answer(const Incoming& in) {
    static const std::string kBearer = "Bearer ";
    // Needs "Bearer " in any case plus at least one more character; trailing spaces are trimmed,
    // so "bearer abc  " presents "abc".
    if (in.authorization.size() <= kBearer.size() ||
        QByteArray::fromStdString(in.authorization.substr(0, kBearer.size())).compare("bearer ", Qt::CaseInsensitive) !=
            0)
        return apiError(401, "a token is needed (Authorization: Bearer)");
    std::string presented = in.authorization.substr(kBearer.size());
    while (!presented.empty() && presented.back() == ' ') presented.pop_back();

    std::unique_ptr<PqConnection> db = pool_->take();
    // A connection that failed is not given back: the next request makes a new one.
    const std::vector<ApiToken> tokens = loadApiTokens(*db);
    const ApiToken* token = matchApiToken(tokens, presented);
    if (!token) {
        pool_->give(std::move(db));
        // Counted before the pause; the 250 ms sleep holds this pool thread, not the event loop.
        failed_.failed(in.address);
        QThread::msleep(static_cast<unsigned long>(FailedTokens::kPause.count()));
        return apiError(401, "the token is not valid");
    }
    // The token's sites bound what each endpoint may return.
    const SiteScope scope = token->sites;
    const ApiClock clock = clockNow();
    ApiReply r;
    switch (in.endpoint) {
        case Endpoint::Weighings: r = apiWeighings(*db, scope, in.params, clock); break;
        case Endpoint::OnSite: r = apiOnSite(*db, scope, in.params, clock); break;
        case Endpoint::Totals: r = apiTotals(*db, scope, in.params, clock); break;
        case Endpoint::Sites: r = apiSites(*db, scope); break;
        case Endpoint::Chart: r = apiChart(*db, scope, in.params, clock); break;
    }
    pool_->give(std::move(db));
    return r;
}

}  // namespace headoffice
