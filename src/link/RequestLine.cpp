/*
 * Builds and reads the fixed-column request line: user and password six columns each, two
 * ten-column dates, then nine selection characters. Building pads each part to its width; parsing
 * cuts the same columns (from 0, 6, 12, 22 and 32) and pads a short tail with blanks.
 */
#include "link/RequestLine.h"

#include "link/RecordLayout.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace datalink {

namespace {
constexpr std::string_view kDateFormat = "dd/mm/yyyy";

// A start past the end gives n blanks: on a 20-character line, columns(line, 22, 10) is ten
// blanks.
std::string columns(std::string_view line, std::size_t from, std::size_t n) {
    return xbase::padTo(from < line.size() ? line.substr(from, n) : std::string_view(), n);
}
}  // namespace

// Positions below 1 or past the selection's length, such as 0 or 10, are false rather than out of
// range.
bool Request::wants(int position) const {
    return position >= 1 && static_cast<std::size_t>(position) <= selection.size() &&
           selection[static_cast<std::size_t>(position - 1)] == '1';
}

std::string requestField(std::string_view typed) { return xbase::padTo(xbase::upperAscii(typed), 6); }

std::string buildRequestLine(const Request& r) {
    std::string line = requestField(r.user) + requestField(r.password);
    xbase::appendDtoc(line, r.first, kDateFormat);
    xbase::appendDtoc(line, r.last, kDateFormat);
    line += xbase::padTo(r.selection, kSelectionSize);
    line += kLineEnd;
    return line;
}

Request parseRequestLine(std::string_view line) {
    Request r;
    r.user = columns(line, 0, 6);
    r.password = columns(line, 6, 6);
    r.first = xbase::ctod(columns(line, 12, 10), kDateFormat, 1900);
    r.last = xbase::ctod(columns(line, 22, 10), kDateFormat, 1900);
    r.selection = columns(line, 32, kSelectionSize);
    return r;
}

}  // namespace datalink
