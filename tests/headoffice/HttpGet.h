#pragma once
// The head office's web server in a test: the program started on a free port with its log
// on a file, and a plain HTTP/1.1 GET over loopback, one request a connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace hqtest {

// truckscale-hq --listen 127.0.0.1:0, its port read from its first line (0: it did not start).
struct Served {
    std::unique_ptr<testsupport::ChildProcess> process;
    int port = 0;
    std::string log;
};

inline Served serve(const std::string& program, const std::string& conninfo, const std::string& logFile) {
    Served s;
    s.log = logFile;
    s.process = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
        "/bin/sh", "-c",
        "exec '" + program + "' --database '" + conninfo + "' --listen 127.0.0.1:0 2>'" + logFile + "'"});
    const std::string line = s.process->waitFor("listening on ", 20);
    if (!line.empty()) s.port = std::stoi(line.substr(line.rfind(':') + 1));
    return s;
}

struct HttpReply {
    int status = 0;  // 0: no answer
    std::string headers, body;
};

inline HttpReply httpGet(int port, const std::string& target, const std::string& token = {},
                         const std::string& extraHeaders = {}) {
    HttpReply r;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return r;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return r;
    }
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
    req += extraHeaders + "\r\n";
    for (std::size_t at = 0; at < req.size();) {
        const ssize_t n = ::send(fd, req.data() + at, req.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    std::string all;
    char buf[65536];
    // Until the server closes, or the body of the length it said is in.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
        all.append(buf, static_cast<std::size_t>(n));
        const std::size_t head = all.find("\r\n\r\n");
        if (head == std::string::npos) continue;
        std::string lower = all.substr(0, head);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t cl = lower.find("content-length:");
        if (cl != std::string::npos && all.size() >= head + 4 + std::stoul(lower.substr(cl + 15))) break;
    }
    ::close(fd);
    const std::size_t end = all.find("\r\n\r\n");
    if (all.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return r;
    r.status = std::stoi(all.substr(9, 3));
    r.headers = all.substr(0, end);
    r.body = all.substr(end + 4);
    // A chunked body, as the server may send one: the chunks joined.
    if (r.headers.find("chunked") != std::string::npos) {
        std::string joined;
        for (std::size_t at = 0;;) {
            const std::size_t eol = r.body.find("\r\n", at);
            if (eol == std::string::npos) break;
            const std::size_t size = std::stoul(r.body.substr(at, eol - at), nullptr, 16);
            if (size == 0) break;
            joined += r.body.substr(eol + 2, size);
            at = eol + 2 + size + 2;
        }
        r.body = joined;
    }
    return r;
}

}  // namespace hqtest
