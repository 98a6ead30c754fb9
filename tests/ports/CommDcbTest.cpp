/*
 * Checks how mode definitions are parsed into a CommDcb, and which parsed settings a serial line
 * is taken to accept. Definitions come either in the COMn:baud,parity,data,stop form with an
 * optional trailing x or p, or in the keyword form. Parsing and the applicability check are
 * separate, so a definition can parse yet fail isApplicable.
 */
#include "ports/CommDcb.h"

#include <gtest/gtest.h>

namespace {

using ports::CommDcb;
using ports::StopBits;

TEST(BuildCommDcb, ModeDefinitions) {
    struct Case {
        const char* text;
        bool valid;
        CommDcb dcb;
    };
    // Two-digit baud figures are read as hundreds, so 96 gives 9600 and 12 gives 1200. Parity and
    // the port name are matched in either case, x sets the first flag and p the second, and the
    // keyword form defaults to N, 8 and 1.
    const Case cases[] = {
        {"COM1:9600,E,7,1", true, {9600, 'E', 7, StopBits::One, false, false}},
        {"COM1:9200,E,7,1", true, {9200, 'E', 7, StopBits::One, false, false}},
        {"com3:19200,n,8,2", true, {19200, 'N', 8, StopBits::Two, false, false}},
        {"COM2: 96,o,8,1", true, {9600, 'O', 8, StopBits::One, false, false}},
        {"COM4:12,M,5,1.5", true, {1200, 'M', 5, StopBits::OneAndHalf, false, false}},
        {"COM1:4800,S,6,1,x", true, {4800, 'S', 6, StopBits::One, true, false}},
        {"COM1:115200,N,8,1,p", true, {115200, 'N', 8, StopBits::One, false, true}},
        {"9600,E,7,1", true, {9600, 'E', 7, StopBits::One, false, false}},
        {"COM1: baud=2400 parity=e data=7 stop=1 xon=on", true, {2400, 'E', 7, StopBits::One, true, false}},
        {"COM1:baud=9600", true, {9600, 'N', 8, StopBits::One, false, false}},
        {"COM1:9600,X,7,1", false, {}},  // no such parity
        {"COM1:9600,E,9,1", false, {}},  // data bits 5 to 8
        {"COM1:9600,E,4,1", false, {}},
        {"COM1:9600,E,7,3", false, {}},  // stop bits 1, 1.5 or 2
        {"COM1:9600,E,7", false, {}},    // stop bits missing
        {"COM1:96A0,E,7,1", false, {}},
        {"COM1:,E,7,1", false, {}},
        {"COM1:9600,E,7,1,q", false, {}},
        {"COM1:9600,E,7,1,x,1", false, {}},
        {"COM1:", false, {}},
        {"", false, {}},
        {"COMX:9600,E,7,1", false, {}},
        {"COM1 9600,E,7,1", false, {}},
        {"COM1:baud=9600 colour=red", false, {}},
        {"COM1:parity=e data=7", false, {}},  // the keyword form needs a baud rate
    };
    for (const Case& c : cases) {
        auto got = ports::parseModeDefinition(c.text);
        EXPECT_EQ(got.has_value(), c.valid) << c.text;
        // Only parses that are meant to succeed are compared, so the empty settings of the invalid
        // cases are never looked at.
        if (got && c.valid) {
            EXPECT_EQ(*got, c.dcb) << c.text;
        }
    }
}

// A zero baud fails; 1.5 stop bits fail with 8 data bits but pass with 5, and 2 stop bits fail
// with 5 data bits.
TEST(BuildCommDcb, WhatALineCanRun) {
    CommDcb ok{9600, 'E', 7, StopBits::One, false, false};
    EXPECT_TRUE(ports::isApplicable(ok));
    CommDcb zero = ok;
    zero.baud = 0;
    EXPECT_FALSE(ports::isApplicable(zero));
    CommDcb halfWith8 = ok;
    halfWith8.dataBits = 8;
    halfWith8.stopBits = StopBits::OneAndHalf;
    EXPECT_FALSE(ports::isApplicable(halfWith8));
    CommDcb twoWith5 = ok;
    twoWith5.dataBits = 5;
    twoWith5.stopBits = StopBits::Two;
    EXPECT_FALSE(ports::isApplicable(twoWith5));
    CommDcb halfWith5 = twoWith5;
    halfWith5.stopBits = StopBits::OneAndHalf;
    EXPECT_TRUE(ports::isApplicable(halfWith5));
}

}  // namespace
