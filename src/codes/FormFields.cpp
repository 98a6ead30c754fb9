/*
 * Builds each code table's form field list, in display order, from the table number and site
 * settings. Tables 1 to 3 and 5 to 7 share the "CODE" field with its code rule; table 4 labels it
 * "TRUCK No.". Most tables also share REMARK. Labels, pictures, read-only state and a hint depend
 * on CUNIT, FPRCPIC, CTRKHIS and CTABLE.
 */
#include "codes/FormFields.h"

#include <stdexcept>

#include "codes/CodeTables.h"
#include "core/Context.h"
#include "xbase/Text.h"

namespace codes {

namespace {

// Settings are blank-trimmed, so " 1 " compares equal to "1".
std::string setting(const core::Context& cx, const char* name) {
    return std::string(xbase::trimBlanks(cx.variableText(name)));
}

}  // namespace

std::vector<FormField> formFields(int number, const core::Context& cx) {
    const FormField code{"CODE", "CODE", "@!", FieldRule::Code};
    const FormField remark{"REMARK", "REMARKS"};
    const std::string unit = setting(cx, "CUNIT");
    switch (number) {
        case 1:
            return {code,
                    {"COMPANY", "NAME", "", FieldRule::Name},
                    {"ADDRESS", "ADDR1"},
                    {"", "ADDR2"},
                    {"PLACE", "PLACE1"},
                    {"", "PLACE2"},
                    remark};
        case 2: {
            // The four price fields all take the site's FPRCPIC picture.
            const std::string price = setting(cx, "FPRCPIC");
            return {code,
                    {"PRODUCT", "NAME", "", FieldRule::Name},
                    {"Kg./" + unit, "RATE", "99,999.999"},
                    {"PRICE/Kg.", "PRICE_K", price},
                    {"PRICE/TON", "PRICE_T", price},
                    {"PRICE/" + unit, "PRICE_Q", price},
                    {"PRICE/TRIP", "PRICE_C", price},
                    remark};
        }
        case 3:
            return {code,
                    {"TYPE", "NAME", "", FieldRule::Name},
                    {"NUMBER", "QIN", "9999999999"},
                    {"TICKET No.", "QOUT", "9999999999"},
                    {"PRICING", "FACTOR", "9", FieldRule::Pricing, "(0=FREE,1=Kg.,2=TON,3=" + unit + ",4=TRIP)"},
                    remark};
        case 4: {
            FormField weight{"WEIGHT", "WEIGHT", "999999"};
            // WEIGHT can be edited only when CTRKHIS is exactly "1" after trimming.
            weight.readOnly = setting(cx, "CTRKHIS") != "1";
            return {{"TRUCK No.", "CODE", "@!", FieldRule::Code},
                    {"DESCRIPTION", "NAME", "", FieldRule::Name},
                    {"DRIVER", "DRIVER"},
                    weight,
                    remark};
        }
        case 5:
            return {code,
                    {upperCode(setting(cx, "CTABLE")), "NAME", "", FieldRule::Name},
                    {"DESCRIPTION", "DESCRIP"},
                    remark};
        case 6: return {code, {"REPORT", "NAME", "", FieldRule::Name}};
        case 7: return {code, {"USER", "NAME", "", FieldRule::Name}, remark};
        default: break;
    }
    // Any number outside 1..7 throws.
    throw std::out_of_range("code table " + std::to_string(number));
}

}  // namespace codes
