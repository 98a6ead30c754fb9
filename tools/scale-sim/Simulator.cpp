/*
 * Implements the indicator. command() turns one typed line into a change of config or of pending
 * state (injected bytes, the control flag, motion, noise). tick() sends the injected bytes first,
 * then a frame built from weightAt(). receive() splits incoming bytes into lines and answers
 * output commands. All random bytes and noise come from the one generator seeded with cfg.seed.
 */
#include "Simulator.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "FrameEncoder.h"

namespace scalesim {

namespace {

// Takes an optional sign; "" and a lone sign fail. It stops once the value already exceeds
// kMaxWeight / 10, before multiplying again.
bool parseInt(std::string_view s, std::int64_t& out) {
    if (s.empty()) return false;
    std::int64_t v = 0;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        if (v > scale::kMaxWeight / 10) return false;
        v = v * 10 + (s[i] - '0');
    }
    out = neg ? -v : v;
    return true;
}

}  // namespace

// The backslash is escaped too, so a literal "\x" can never be mistaken for an escape; e.g. byte
// 0x02 becomes "\x02".
std::string escapeBytes(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

Simulator::Simulator(SimConfig cfg) : cfg_(std::move(cfg)), rng_(cfg_.seed) {
    // Written as !(rateHz > 0) so that NaN is also replaced by 10.
    if (!(cfg_.rateHz > 0)) cfg_.rateHz = 10;
}

std::string Simulator::command(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::string verb, arg;
    in >> verb;
    // arg is the rest of the line after leading whitespace, and may contain spaces.
    std::getline(in >> std::ws, arg);
    std::int64_t n = 0;
    if (verb.empty()) return "";
    // A bare number sets the weight, e.g. "500" or "-5".
    if (parseInt(verb, n) && arg.empty()) {
        cfg_.weight = n;
        return "ok weight " + std::to_string(n);
    }
    if (verb == "weight" || verb == "w") {
        if (!parseInt(arg, n)) return "error weight needs a whole number";
        cfg_.weight = n;
        return "ok weight " + std::to_string(n);
    }
    if (verb == "negative" || verb == "neg") {
        // Always negative whatever the current sign; a weight of 0 stays 0.
        cfg_.weight = -std::llabs(cfg_.weight);
        return "ok weight " + std::to_string(cfg_.weight);
    }
    if (verb == "positive" || verb == "pos") {
        cfg_.weight = std::llabs(cfg_.weight);
        return "ok weight " + std::to_string(cfg_.weight);
    }
    if (verb == "motion" || verb == "noise") {
        if (!parseInt(arg, n) || n < 0) return "error " + verb + " needs a number 0 or more";
        (verb == "motion" ? motion_ : noise_) = n;
        return "ok " + verb + " " + std::to_string(n);
    }
    if (verb == "stop") {
        cfg_.sending = false;
        return "ok stopped";
    }
    if (verb == "start") {
        cfg_.sending = true;
        return "ok sending";
    }
    if (verb == "garbage") {
        if (!parseInt(arg, n) || n < 0 || n > 100000) return "error garbage needs a count";
        std::uniform_int_distribution<int> byte(0, 255);
        for (std::int64_t i = 0; i < n; ++i) {
            // The start character is drawn again, so garbage can never look like the start of a
            // frame.
            unsigned char b;
            do b = static_cast<unsigned char>(byte(rng_));
            while (b == cfg_.format.start());
            inject_ += static_cast<char>(b);
        }
        return "ok garbage " + std::to_string(n);
    }
    if (verb == "ctrl") {
        ctrlNext_ = true;
        return "ok ctrl";
    }
    if (verb == "raw") {
        std::istringstream hex(arg);
        std::string tok, bytes;
        while (hex >> tok) {
            char* end = nullptr;
            long v = std::strtol(tok.c_str(), &end, 16);
            // Each token must be one or two hex digits, so "0x1" fails; a bad token rejects the
            // whole command before anything is injected.
            if (tok.size() > 2 || *end || v < 0 || v > 255) return "error raw needs hex bytes";
            bytes += static_cast<char>(v);
        }
        inject_ += bytes;
        return "ok raw " + std::to_string(bytes.size());
    }
    if (verb == "rate") {
        char* end = nullptr;
        double hz = std::strtod(arg.c_str(), &end);
        if (arg.empty() || *end || !(hz > 0) || hz > 1000) return "error rate needs 0 < HZ <= 1000";
        cfg_.rateHz = hz;
        // The rate is echoed as typed, not as parsed.
        return "ok rate " + arg;
    }
    if (verb == "controller") {
        if (arg != "on" && arg != "off") return "error controller on|off";
        cfg_.controller = arg == "on";
        return "ok controller " + arg;
    }
    if (verb == "quit" || verb == "exit") {
        quit_ = true;
        return "ok quit";
    }
    return "error unknown command: " + verb;
}

std::int64_t Simulator::weightAt(double t) {
    std::int64_t w = cfg_.weight;
    // A 0.5 Hz sine: +motion at t = 0.5 s, -motion at t = 1.5 s.
    if (motion_ > 0) w += std::llround(motion_ * std::sin(2 * M_PI * 0.5 * t));  // one swing in 2 s
    // The distribution is inclusive, so -noise and +noise can both occur.
    if (noise_ > 0) w += std::uniform_int_distribution<std::int64_t>(-noise_, noise_)(rng_);
    return w;
}

std::string Simulator::tick(double t) {
    std::string out;
    // The swap empties inject_, so each injected byte is sent once, even while stopped.
    out.swap(inject_);
    if (!cfg_.sending) return out;
    out += encodeFrame(weightAt(t), cfg_.format, ctrlNext_);
    // The flag is cleared only when a frame is actually sent; while stopped it waits for the next
    // one.
    ctrlNext_ = false;
    out += cfg_.trailer;
    return out;
}

std::vector<std::string> Simulator::receive(std::string_view bytes, std::string& reply) {
    std::vector<std::string> lines;
    rx_.append(bytes);
    size_t nl;
    while ((nl = rx_.find('\n')) != std::string::npos) {
        std::string line = rx_.substr(0, nl);
        rx_.erase(0, nl + 1);
        // Only one trailing CR is removed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An output command: 0x02 0xFF and four "0"/"1".
        const bool isCommand = line.size() == 6 && line[0] == '\x02' && static_cast<unsigned char>(line[1]) == 0xFF &&
                               line.find_first_not_of("01", 2) == std::string::npos;
        if (isCommand && cfg_.controller) reply += "OK\r\n";
        lines.push_back(line);
    }
    // Keeps only the last 64 KiB of a line that never ends, so rx_ cannot grow without bound.
    if (rx_.size() > 65536) rx_.erase(0, rx_.size() - 65536);  // a line without end
    return lines;
}

}  // namespace scalesim
