/*
 * Gives each code table's fixed description by number, plus the upper-casing that the CODE filter
 * uses.
 */
#include "codes/CodeTables.h"

#include <stdexcept>

#include "xbase/Text.h"

namespace codes {

std::string upperCode(std::string_view text) { return xbase::upperAscii(text); }

CodeTable codeTable(int number, std::string_view ctable) {
    // The fifth table is named by the site; its name is shown in upper case, trimmed.
    std::string fifth = upperCode(xbase::trimBlanks(ctable));
    // The CODE column shared by every table except the truck table, which names its own.
    const ui::ListColumn code{"  CODE", "CODE"};
    switch (number) {
        case 1: return {1, "Company", "  COMPANY CODE TABLE", {code, {"  COMPANY", "NAME"}}};
        case 2: return {2, "Product", "  PRODUCT CODE TABLE", {code, {"  PRODUCT", "NAME"}}};
        case 3: return {3, "Cartype", "  TYPE CODE TABLE", {code, {"  TYPE", "NAME"}}};
        case 4:
            return {4,
                    "TruckDT",
                    "  TRUCK CODE TABLE",
                    {{"  TRUCK No.", "CODE", 120},
                     {"  DESCRIPTION", "NAME", 200},
                     {"WEIGHT  ", "WEIGHT", 80, ui::Align::Right}}};
        // Example: CTABLE " depot " gives the title "  DEPOT CODE TABLE" and the NAME heading
        // "DEPOT".
        case 5: return {5, "Subcon", "  " + fifth + " CODE TABLE", {code, {fifth, "NAME"}}};
        case 6: return {6, "Replist", "  REPORT CODE TABLE", {code, {"  REPORT", "NAME"}}};
        case 7: return {7, "Userlist", "  USER CODE TABLE", {code, {"  USER", "NAME"}}};
        default: break;
    }
    // Every number outside 1..7, 0 included, throws with the number in the message, such as "code
    // table 8".
    throw std::out_of_range("code table " + std::to_string(number));
}

}  // namespace codes
