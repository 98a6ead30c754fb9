/*
 * Parses mode-definition text into a CommDcb: parseModeDefinition strips an optional COMn: prefix,
 * then hands the rest to the keyword parser when it holds any '=' and to the positional parser
 * otherwise. Both parsers share the field parsers, which each trim their text and return nullopt
 * on anything they reject, so a single bad field fails the whole definition. isApplicable then
 * checks combinations the parsers let through.
 */
#include "ports/CommDcb.h"

#include <cctype>
#include <string>

namespace ports {

namespace {

// ASCII case-insensitive equality; texts of different length never match.
bool ieq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strips only spaces and tabs.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<std::uint32_t> parseBaud(std::string_view s) {
    s = trim(s);
    // At most nine digits, so 999,999,999 is the largest value and the uint32 loop cannot
    // overflow.
    if (s.empty() || s.size() > 9) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // The mode syntax lets the first two digits stand for the usual rates.
    switch (v) {
        case 11: return 110;
        case 15: return 150;
        case 30: return 300;
        case 60: return 600;
        case 12: return 1200;
        case 24: return 2400;
        case 48: return 4800;
        case 96: return 9600;
        case 19: return 19200;
        // Other values pass as written, so 9600 stays 9600 and 57600 is taken as is; 0 also passes
        // and is left to isApplicable.
        default: return v;
    }
}

std::optional<char> parseParity(std::string_view s) {
    s = trim(s);
    if (s.size() != 1) return std::nullopt;
    // Case-insensitive; the stored letter is upper case, so "e" gives 'E'.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (c == 'N' || c == 'E' || c == 'O' || c == 'M' || c == 'S') return c;
    return std::nullopt;
}

std::optional<int> parseData(std::string_view s) {
    s = trim(s);
    if (s.size() != 1 || s[0] < '5' || s[0] > '8') return std::nullopt;
    return s[0] - '0';
}

std::optional<StopBits> parseStop(std::string_view s) {
    s = trim(s);
    // Exact text after trimming: "1.0" or "2.0" is refused.
    if (s == "1") return StopBits::One;
    if (s == "1.5") return StopBits::OneAndHalf;
    if (s == "2") return StopBits::Two;
    return std::nullopt;
}

std::optional<bool> parseOnOff(std::string_view s) {
    // No trimming here; the keyword parser's values contain no spaces or tabs.
    if (ieq(s, "on")) return true;
    if (ieq(s, "off")) return false;
    return std::nullopt;
}

std::optional<CommDcb> parsePositional(std::string_view s) {
    std::string_view parts[6];
    size_t count = 0;
    for (;;) {
        size_t comma = s.find(',');
        // Checked before storing, so a seventh field fails at once: "9600,E,7,1,x,y,z" is refused.
        if (count == 6) return std::nullopt;
        parts[count++] = s.substr(0, comma);
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    // Four fields, or five with the flow-control letter; empty fields fail their own parser.
    if (count < 4 || count > 5) return std::nullopt;
    CommDcb dcb;
    auto baud = parseBaud(parts[0]);
    auto parity = parseParity(parts[1]);
    auto data = parseData(parts[2]);
    auto stop = parseStop(parts[3]);
    if (!baud || !parity || !data || !stop) return std::nullopt;
    dcb.baud = *baud;
    dcb.parity = *parity;
    dcb.dataBits = *data;
    dcb.stopBits = *stop;
    if (count == 5) {
        std::string_view f = trim(parts[4]);
        if (ieq(f, "x"))
            dcb.xonXoff = true;
        else if (ieq(f, "p"))
            dcb.rtsCts = true;
        else
            return std::nullopt;
    }
    return dcb;
}

std::optional<CommDcb> parseKeywords(std::string_view s) {
    CommDcb dcb;
    bool sawBaud = false;
    // Items are separated by runs of spaces or tabs; each must be key=value.
    while (!(s = trim(s)).empty()) {
        size_t end = s.find_first_of(" \t");
        std::string_view item = s.substr(0, end);
        s = end == std::string_view::npos ? std::string_view() : s.substr(end);
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        std::string_view key = item.substr(0, eq), val = item.substr(eq + 1);
        if (ieq(key, "baud")) {
            auto b = parseBaud(val);
            if (!b) return std::nullopt;
            dcb.baud = *b;
            sawBaud = true;
        } else if (ieq(key, "parity")) {
            auto p = parseParity(val);
            if (!p) return std::nullopt;
            dcb.parity = *p;
        } else if (ieq(key, "data")) {
            auto d = parseData(val);
            if (!d) return std::nullopt;
            dcb.dataBits = *d;
        } else if (ieq(key, "stop")) {
            auto st = parseStop(val);
            if (!st) return std::nullopt;
            dcb.stopBits = *st;
        } else if (ieq(key, "xon")) {
            auto o = parseOnOff(val);
            if (!o) return std::nullopt;
            dcb.xonXoff = *o;
        } else if (ieq(key, "octs")) {
            auto o = parseOnOff(val);
            if (!o) return std::nullopt;
            dcb.rtsCts = *o;
        } else if (ieq(key, "to") || ieq(key, "odsr") || ieq(key, "idsr")) {
            if (!parseOnOff(val)) return std::nullopt;  // accepted; nothing here uses them
        } else if (ieq(key, "dtr")) {
            // dtr takes on, off or hs; rts below also takes tg.
            if (!parseOnOff(val) && !ieq(val, "hs")) return std::nullopt;
        } else if (ieq(key, "rts")) {
            if (!parseOnOff(val) && !ieq(val, "hs") && !ieq(val, "tg")) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Only baud is required; a repeated key keeps its last value and other fields keep the CommDcb
    // defaults, so "baud=96 data=7" gives 9600, N, 7 data bits, one stop bit.
    if (!sawBaud) return std::nullopt;
    return dcb;
}

}  // namespace

std::optional<CommDcb> parseModeDefinition(std::string_view text) {
    std::string_view s = trim(text);
    // Optional device part: COM + digits + ':'.
    if (s.size() >= 3 && ieq(s.substr(0, 3), "COM")) {
        size_t i = 3;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        // "COM:9600,..." (no digits) and "COM1 9600" (no colon) are refused.
        if (i == 3 || i >= s.size() || s[i] != ':') return std::nullopt;
        s = trim(s.substr(i + 1));
    }
    if (s.empty()) return std::nullopt;
    // Any '=' chooses the keyword form, so a mix like "9600,E,7,1 xon=on" fails there on the item
    // without '='.
    if (s.find('=') != std::string_view::npos) return parseKeywords(s);
    return parsePositional(s);
}

bool isApplicable(const CommDcb& dcb) {
    // A baud of 0 can come from the text "0,N,8,1", which parses.
    if (dcb.baud == 0) return false;
    if (dcb.stopBits == StopBits::OneAndHalf && dcb.dataBits != 5) return false;
    if (dcb.stopBits == StopBits::Two && dcb.dataBits == 5) return false;
    return true;
}

}  // namespace ports
