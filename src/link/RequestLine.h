#pragma once
// The request line a caller sends once connected (43 characters): user code and
// password (upper case, 6 each), first and last date (dd/mm/yyyy), the selection of nine
// data sets ("1" wanted, blank not), carriage return and line feed.
#include <cstdint>
#include <string>
#include <string_view>

namespace datalink {

inline constexpr std::size_t kSelectionSize = 9;

struct Request {
    std::string user;        // 6 characters
    std::string password;    // 6 characters
    std::int32_t first = 0;  // day numbers; 0 for a date that does not read
    std::int32_t last = 0;
    std::string selection;  // 9 characters

    // Position 1..9 of the selection holds "1".
    bool wants(int position) const;
};

// A code or password as the line carries it: ASCII letters in upper case, cut or
// blank-padded to 6.
std::string requestField(std::string_view typed);

std::string buildRequestLine(const Request& r);
// The host's reading of a received request (columns as they stand; a short line reads
// as blanks where it ends).
Request parseRequestLine(std::string_view line);

// A request line has more than 40 characters (with its line end); a shorter one is
// refused with "<< READ ERROR >>".
inline bool requestLongEnough(std::string_view line) { return line.size() > 40; }

}  // namespace datalink
