// The columnar format's lines: keywords in any letter case, column numbers and kinds, the
// defaults, GROUP resetting the heading and footer, and what a format lacks.
#include <gtest/gtest.h>

#include "reports/ColumnarFormat.h"

namespace reportstest {
namespace {

using reports::ColumnarFormat;
using reports::parseColumnarFormat;

// Each line's first five characters hold the keyword and, for column lines, the kind and a
// two-digit column number; the argument starts at the seventh character. Column 21 and column 00
// add no column here, so four columns remain.
TEST(ColumnarFormatTest, KeywordsAndColumnsAreReadFromTheirColumns) {
    ColumnarFormat f = parseColumnarFormat({
        "index COMPANY+DTOS(DAYOUT)   ",
        "GHEAD 'before the group line'",  // overridden by GROUP below
        "Group COMPANY",
        "HEAD1 'FIRST'",
        "HEAD2",
        "CTx01   TICKET  ",
        "cd201 NET",
        "CP 01 99,999",
        "CSZ01 12",
        "CD302 AMOUNT",
        "CD903 NOTHING",
        "CT 21 BEYOND THE LAST COLUMN",
        "CD100 ZERO",
        "CDx04 HIDDEN",
        "REMARK any other line",
        "CSZ02 abc",
    });
    EXPECT_EQ(*f.index, "COMPANY+DTOS(DAYOUT)");
    EXPECT_EQ(*f.group, "COMPANY");
    EXPECT_EQ(f.ghead, "COMPANY") << "GROUP sets the heading to itself";
    EXPECT_EQ(f.gfoot, "Subtotal");
    EXPECT_FALSE(f.gfootGiven);
    EXPECT_EQ(*f.head1, "'FIRST'");
    EXPECT_EQ(*f.head2, "") << "a HEAD2 line without argument";
    EXPECT_EQ(f.columnCount, 4);
    // The line has three blanks after "01"; read from the seventh character the argument is "
    // TICKET  ", and only its trailing blanks are cut.
    EXPECT_EQ(*f.columns[0].heading, "  TICKET") << "the argument keeps its leading blanks";
    EXPECT_EQ(f.columns[0].content, "NET");
    // The kind is the third character of "cd201", so '2'.
    EXPECT_EQ(f.columns[0].kind, '2');
    EXPECT_EQ(f.columns[0].picture, "99,999");
    EXPECT_EQ(f.columns[0].width, 12);
    EXPECT_EQ(f.columns[1].kind, '3');
    // Column 2 has no CP line and keeps the default picture.
    EXPECT_EQ(f.columns[1].picture, "999,999,999,999.99");
    EXPECT_EQ(f.columns[1].width, 0) << "CSZ of no number";
    // Column 4, of kind 'x', is not printed either, yet its content is still read.
    EXPECT_FALSE(f.columns[2].printed()) << "kind 9 prints nothing";
    EXPECT_FALSE(f.columns[3].printed());
    EXPECT_EQ(f.columns[3].content, "HIDDEN");
    EXPECT_FALSE(f.columns[1].heading);
}

// A later GROUP line puts the footer back to "Subtotal" and gfootGiven back to false, so only
// GFOOT and GHEAD lines after the last GROUP line count.
TEST(ColumnarFormatTest, FooterAndHeadingCountOnlyAfterTheLastGroupLine) {
    ColumnarFormat f = parseColumnarFormat({"GFOOT Before", "GROUP A", "GHEAD 'H'", "GFOOT After"});
    EXPECT_EQ(f.ghead, "'H'");
    EXPECT_EQ(f.gfoot, "After");
    EXPECT_TRUE(f.gfootGiven);
    f = parseColumnarFormat({"GROUP A", "GFOOT After", "GROUP B"});
    EXPECT_EQ(f.gfoot, "Subtotal");
    EXPECT_FALSE(f.gfootGiven);
}

// missingLine names the first line a format lacks, or gives an empty string. The cases show INDEX
// checked before GROUP, then a CT for each printed column. CD is named when there are no column
// lines, and GFOOT only for a summary.
TEST(ColumnarFormatTest, TheFirstMissingLineIsNamed) {
    const std::vector<std::string> complete = {"INDEX A", "GROUP A", "CT 01 X", "CD101 A",
                                               "CT 02 Y", "CD402 B", "CD303 C", "CT 03 Z"};
    struct Case {
        std::vector<std::string> lines;
        bool summary;
        std::string missing;
    };
    // Drops every copy of the given line from the complete format.
    auto without = [&](const std::string& line) {
        std::vector<std::string> l;
        for (const auto& x : complete)
            if (x != line) l.push_back(x);
        return l;
    };
    std::vector<std::string> withFoot = complete;
    withFoot.push_back("GFOOT A");
    const Case cases[] = {
        {complete, false, ""},
        {without("INDEX A"), false, "INDEX"},
        {without("GROUP A"), false, "GROUP"},
        {without("CT 01 X"), false, "CT01"},
        {without("CT 03 Z"), false, "CT03"},
        {without("CT 02 Y"), false, ""},  // column 2 prints nothing: it needs no heading
        {{"INDEX A", "GROUP A"}, false, "CD"},
        {complete, true, "GFOOT"},
        {withFoot, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::missingLine(parseColumnarFormat(c.lines), c.summary), c.missing)
            << ::testing::PrintToString(c.lines);
}

}  // namespace
}  // namespace reportstest
