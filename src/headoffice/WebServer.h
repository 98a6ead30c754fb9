#pragma once
// The head office's web server: the JSON API under /api/v1/ and the dashboard's files at
// /, over HTTP (TLS is a reverse proxy's). Every API request needs a token (Authorization:
// Bearer); a wrong one is answered slowly, and an address that keeps trying is refused for
// a while. The requests are answered on a pool of threads, each with its own database
// connection; the event loop only reads and writes the sockets. One line per request goes
// to the log: method, path, status, time, address; never a token or a password.
#include <QHostAddress>
#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "headoffice/HqApi.h"
#include "headoffice/Pq.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
template <typename T>
class QFuture;

namespace headoffice {

struct WebServerOptions {
    std::string conninfo;  // the database, as a reader
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;  // 0: any free port
    int connections = 8;  // the pool: threads, each with one connection
    std::function<void(const std::string&)> log;
};

// Wrong tokens from one address: each answered after a pause; more than kAllowed in a
// minute, and the address is refused (429) until the minute has passed.
class FailedTokens {
public:
    static constexpr int kAllowed = 10;
    static constexpr std::chrono::milliseconds kPause{250};
    // Seconds the address must still wait (0: it may try).
    int refusedFor(const std::string& address);
    void failed(const std::string& address);

private:
    using Clock = std::chrono::steady_clock;
    struct Record {
        Clock::time_point since;
        int count = 0;
    };
    std::mutex m_;
    std::map<std::string, Record> byAddress_;
};

class WebServer : public QObject {
public:
    explicit WebServer(WebServerOptions options);
    ~WebServer() override;

    // Listens; false with the reason in `why`.
    bool listen(std::string& why);
    quint16 port() const { return port_; }
    // Stops taking connections; `done` runs once the requests in progress are answered.
    void stop(std::function<void()> done);

private:
    enum class Endpoint { Weighings, OnSite, Totals, Sites, Chart };
    struct Incoming {
        Endpoint endpoint;
        std::string method, path, address, authorization;
        ApiParams params;
        std::chrono::steady_clock::time_point started;
    };
    class Pool;

    QFuture<QHttpServerResponse> api(Endpoint e, const QHttpServerRequest& request);
    ApiReply answer(const Incoming& in);
    void log(const Incoming& in, int status);

    WebServerOptions options_;
    std::unique_ptr<QHttpServer> http_;
    QThreadPool threads_;
    std::unique_ptr<Pool> pool_;
    FailedTokens failed_;
    std::mutex logMutex_;
    quint16 port_ = 0;
};

}  // namespace headoffice
