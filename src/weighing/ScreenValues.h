#pragma once
// The values of the weighing screen, which live in the working variables while the screen
// is open so that condition formulas and ticket scripts can name them: CSAY01..CSAY36,
// CSSAY1..CSSAY3, NSTEP, NPOS, the figures NET..GTOTAL, CSCALEIN and CSCALEOUT.
#include <array>
#include <string_view>

#include "xbase/Runtime.h"

namespace weighing {

// The entry fields of the screen, each with the working variable behind it.
enum class Field : int {
    Truck,      // CSAY01
    Type,       // CSAY02
    Factor,     // CSAY03
    Company,    // CSAY04
    VatCase,    // CSAY05
    Product,    // CSAY06
    Subcon,     // CSAY07
    Remark1,    // CSAY08
    Remark2,    // CSAY09
    Remark3,    // CSAY10
    Price,      // CSAY16
    Rate,       // CSAY17
    VatRate,    // CSAY18
    InNumber,   // CSAY19
    InDate,     // CSAY20
    InTime,     // CSAY21
    W1,         // CSAY22
    OutNumber,  // CSAY23
    OutDate,    // CSAY24
    OutTime,    // CSAY25
    W2,         // CSAY26
    AdjW1,      // CSAY28
    AdjW2,      // CSAY30
    AdjM,       // CSAY33
};
inline constexpr int kFieldCount = 24;

inline constexpr std::array<Field, kFieldCount> kAllFields = {
    Field::Truck,    Field::Type,    Field::Factor,   Field::Company,   Field::VatCase,
    Field::Product,  Field::Subcon,  Field::Remark1,  Field::Remark2,   Field::Remark3,
    Field::Price,    Field::Rate,    Field::VatRate,  Field::InNumber,  Field::InDate,
    Field::InTime,   Field::W1,      Field::OutNumber, Field::OutDate,  Field::OutTime,
    Field::W2,       Field::AdjW1,   Field::AdjW2,    Field::AdjM};

// "CSAY01" .. for a field.
const char* variableOf(Field f);
// The width of a text field (truck 20, codes 10, ...), 0 for numbers and dates.
int textWidthOf(Field f);
enum class FieldKind { Text, Number, Date };
FieldKind kindOf(Field f);

// Display-only values of the screen.
inline constexpr const char* kTypeName = "CSAY11";
inline constexpr const char* kCompanyName = "CSAY12";
inline constexpr const char* kProductName = "CSAY13";
inline constexpr const char* kSubconName = "CSAY14";
inline constexpr const char* kPosition = "CSAY15";
inline constexpr const char* kNet = "CSAY27";
inline constexpr const char* kUnit = "CSAY29";
inline constexpr const char* kQty = "CSAY31";
inline constexpr const char* kAmount = "CSAY32";
inline constexpr const char* kTotal = "CSAY34";
inline constexpr const char* kAmVat = "CSAY35";
inline constexpr const char* kGTotal = "CSAY36";

// Creates every value of the screen with its empty value (blank texts of their widths,
// numbers 0, the empty date), and NSTEP 0, NPOS 0.
void createScreenValues(xbase::Runtime& rt);
// Resets them to NIL when the screen closes (the variable table keeps its names).
void removeScreenValues(xbase::Runtime& rt);

// A text padded with blanks or cut to `width`.
std::string padded(std::string_view s, std::size_t width);

}  // namespace weighing
