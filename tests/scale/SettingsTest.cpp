/*
 * Checks how text settings become numbers and settings records. PortSetting::parse splits the
 * comma-separated port string, and textToNumber reads a leading number. normaliseDefaultScale
 * turns any scale field into a valid form, and the `fromVariables` builders read working variables
 * through a VariableLookup function. Missing or malformed text gives 0 or a default rather than an
 * error.
 */
#include "core/Startup.h"
#include "scale/PortSetting.h"
#include "scale/ScaleSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace scale;

TEST(PortSetting, FieldsOfTheSettingString) {
    struct Case {
        const char* text;
        const char* line;
        int start, header, weight;
    };
    const Case cases[] = {
        {"09600,E,7,1,002,005,005", "9600,E,7,1", 2, 5, 5},
        {"19200,E,7,1,002,005,005", "9200,E,7,1", 2, 5, 5},  // the first digit is never passed
        {"04800,N,8,1,013,007,006", "4800,N,8,1", 13, 7, 6},
        {"09600,E,7,1,002,005", "9600,E,7,1", 2, 5, 0},  // cut short: what is missing is 0
        {"09600,E,7", "9600,E,7", 0, 0, 0},
        {"", "", 0, 0, 0},
        {"09600,E,7,1,abc,0x5,  7", "9600,E,7,1", 0, 0, 7},
    };
    for (const Case& c : cases) {
        PortSetting p = PortSetting::parse(c.text);
        EXPECT_EQ(p.lineParams, c.line) << c.text;
        EXPECT_EQ(p.startChar, c.start) << c.text;
        EXPECT_EQ(p.headerLen, c.header) << c.text;
        EXPECT_EQ(p.weightLen, c.weight) << c.text;
    }
}

TEST(PortSetting, TextToNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // A sign must touch the digits, reading stops at the first character that cannot continue a
    // number, and "0x10" stops at the 'x' to give 0.
    const Case cases[] = {{"300", 300}, {"  42abc", 42}, {"-7", -7}, {"+5", 5},   {"- 5", 0},  {"abc", 0}, {"", 0},
                          {"2.5", 2.5}, {"1.2.3", 1.2},  {"--1", 0}, {"0x10", 0}, {".5", 0.5}, {"12-", 12}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(textToNumber(c.text), c.value) << c.text;
}

TEST(ScaleSettings, DefaultScaleIsNormalised) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"112", "112"}, {"5x3", "013"}, {"+55", "+12"}, {"+33", "+33"}, {"951", "011"},
                          {"0", "012"},   {"", "012"},    {"4", "412"},   {"+1", "+12"},  {"2 4", "214"}};
    for (const Case& c : cases) {
        EXPECT_EQ(core::normaliseDefaultScale(c.in), c.out) << c.in;
        // Normalising twice must give the same result, so normalised text is a fixed point.
        EXPECT_EQ(core::normaliseDefaultScale(core::normaliseDefaultScale(c.in)), c.out) << "twice: " << c.in;
    }
}

struct Vars {
    // `std::less<>` lets `find` take a string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> m;
    VariableLookup lookup() const {
        // The lambda captures `this`, so the Vars must outlive the lookup. A missing name gives an
        // empty string.
        return [this](std::string_view n) {
            auto it = m.find(n);
            return it == m.end() ? std::string() : it->second;
        };
    }
};

TEST(ScaleSettings, FilledFromTheWorkingVariables) {
    Vars v;
    v.m = {{"CCPORT1", "19200,N,8,1,002,004,006"},
           {"CCPORT", "+55"},
           {"CSTABLE", "5"},
           {"CZEROW", "1"},
           {"CWREAD", "2"},
           {"CMINUS", "3"},
           {"CTLDST", "4"},
           {"SIGNBIT", "1"},
           {"NINTERV", "250"},
           {"LRW_EXIT", "1"},
           {"CPORTDEV1", "tcp://10.0.0.5:4001"}};
    ScaleSettings s = ScaleSettings::fromVariables(v.lookup());
    EXPECT_EQ(s.portSettings[0], "19200,N,8,1,002,004,006");
    // CCPORT is normalised, so "+55" becomes "+12".
    EXPECT_EQ(s.defaultScale, "+12");
    EXPECT_EQ(s.stable, 5);
    EXPECT_TRUE(s.zeroFirst);
    EXPECT_TRUE(s.operatorAccepts);
    EXPECT_EQ(s.minus, "3");
    EXPECT_EQ(s.statusPos, 4);
    EXPECT_EQ(s.signBit, 1);
    EXPECT_EQ(s.timerMs, 250);
    EXPECT_TRUE(s.cancelButton);
    EXPECT_EQ(s.devices[0], "tcp://10.0.0.5:4001");
    EXPECT_EQ(s.devices[3], "/dev/ttyS3");  // not configured: the default device
}

TEST(ScaleSettings, StableBelowTwoCountsAsTwoAndFlagsFollowTheTextRule) {
    struct Case {
        const char* stable;
        int expected;
    };
    for (Case c :
         {Case{"0", 2}, Case{"1", 2}, Case{"2", 2}, Case{"5", 5}, Case{"abc", 2}, Case{"-4", 2}, Case{"2.5", 3}}) {
        Vars v;
        v.m["CSTABLE"] = c.stable;
        EXPECT_EQ(ScaleSettings::fromVariables(v.lookup()).stable, c.expected) << c.stable;
    }
    Vars v;
    v.m = {{"CZEROW", "0"}, {"CWREAD", "12"}, {"LRW_EXIT", " 1"}, {"NINTERV", "0"}};
    ScaleSettings s = ScaleSettings::fromVariables(v.lookup());
    EXPECT_FALSE(s.zeroFirst);
    EXPECT_FALSE(s.operatorAccepts);  // "12" does not begin with "2"
    EXPECT_FALSE(s.cancelButton);     // " 1" does not begin with "1"
    EXPECT_EQ(s.timerMs, 10);         // a timer of 0 would poll without pause
    v.m["NINTERV"] = "2147483647";    // a cycle of 24 days
    // The timer is kept between 10 and 5000 ms.
    EXPECT_EQ(ScaleSettings::fromVariables(v.lookup()).timerMs, 5000);
}

TEST(OutputSettings, NumbersFromText) {
    Vars v;
    v.m = {{"CIOADDR", "2"}, {"CIOADD1", "001"}, {"CIOADD2", "006"}, {"CIOADD3", "017"},
           {"CIOADD4", "x"}, {"CIOADD5", "8"},   {"CIOADD6", "15"},  {"CIOADDI", "000"}};
    OutputSettings o = OutputSettings::fromVariables(v.lookup());
    EXPECT_EQ(o.ioPort, 2);
    // Leading zeros are read as decimal ("017" is 17), and "x" gives 0.
    EXPECT_EQ(o.patterns, (std::array<int, 6>{1, 6, 17, 0, 8, 15}));
    EXPECT_EQ(o.idlePattern, 0);
}

}  // namespace
