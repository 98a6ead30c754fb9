#pragma once
// The columnar report format: fixed-column lines whose first five columns hold a keyword
// (any letter case) and whose argument runs from column 7 to the end of the line.
//
//   INDEX expr   sort key of the report data (required)
//   GROUP expr   group key (required); also sets GHEAD to it and GFOOT to "Subtotal"
//   GHEAD expr   group heading            GFOOT text/expr  group footer words / label
//   HEAD1 expr   third title line         HEAD2 expr       fourth title line
//   CT?nn text   heading of column nn (01-20)
//   CDknn expr   content of column nn, of kind k: 1 plain, 2 picture, 3 picture and
//                totalled, anything else not printed
//   CP?nn pic    picture of column nn     CSZnn n          width of column nn
//
// A line that matches no keyword, or names a column outside 01-20, is ignored.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

inline constexpr int kMaxColumns = 20;
inline constexpr const char* kDefaultPicture = "999,999,999,999.99";
inline constexpr int kDefaultColumnWidth = 10;

struct FormatColumn {
    std::optional<std::string> heading;  // CT
    std::string content;                 // CD; "" prints nothing
    char kind = '1';
    std::string picture = kDefaultPicture;
    int width = kDefaultColumnWidth;
    bool printed() const { return kind == '1' || kind == '2' || kind == '3'; }
};

struct ColumnarFormat {
    std::optional<std::string> index, group;
    std::string ghead;
    std::string gfoot = "Subtotal";
    bool gfootGiven = false;  // a GFOOT line after the last GROUP line
    std::optional<std::string> head1, head2;
    std::array<FormatColumn, kMaxColumns> columns;
    int columnCount = 0;  // the highest column number on a CD line
};

// Applies one line of the format.
void applyFormatLine(ColumnarFormat& f, std::string_view line);
ColumnarFormat parseColumnarFormat(const std::vector<std::string>& lines);

// The first line a format lacks to be produced ("INDEX", "GROUP", "CD", "CT03", and for a
// summary report "GFOOT"), or "" when it has all it needs.
std::string missingLine(const ColumnarFormat& f, bool summary);

}  // namespace reports
