#pragma once
// The values of the weighing screen, which live in the working variables while the screen
// is open so that condition formulas and ticket scripts can name them: CSAY01..CSAY36,
// CSSAY1..CSSAY3, NSTEP, NPOS, the figures NET..GTOTAL, CSCALEIN and CSCALEOUT.
//
// One table maps each entry field to its working variable and its WDATA field, with its
// kind, width, part of the record (in or out), audit label and decimals and its display
// picture. Showing a record, saving an entry, the audit records of an edit and the ticket
// all read this table, so they cannot disagree about a field.
#include <array>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "xbase/Runtime.h"

namespace weighing {

// The entry step NSTEP, by the system's numbers: browsing, or the entry a button began.
enum class Step : int { Browsing = 0, WeighIn = 1, WeighOut = 2, Edit = 3, OneStep = 4 };

// The entry fields of the screen, in the order of the record's in-part and out-part.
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
    Field::Truck,   Field::Type,     Field::Factor,  Field::Company, Field::VatCase, Field::Product,
    Field::Subcon,  Field::Remark1,  Field::Remark2, Field::Remark3, Field::Price,   Field::Rate,
    Field::VatRate, Field::InNumber, Field::InDate,  Field::InTime,  Field::W1,      Field::OutNumber,
    Field::OutDate, Field::OutTime,  Field::W2,      Field::AdjW1,   Field::AdjW2,   Field::AdjM};

enum class FieldKind { Text, Number, Date };
// The in-part is written at the weigh-in (and by every save); the out-part only on a
// completed record.
enum class RecordPart { In, Out };

struct FieldInfo {
    const char* variable;  // the screen value, "CSAY01"
    const char* column;    // the WDATA field, "TRUCK"
    FieldKind kind;
    int width;  // of a text field (truck 20, codes 10, ...), 0 for numbers and dates
    RecordPart part;
    // The description of the field's audit records: a fixed text, or (when `labelIsVariable`)
    // the working variable holding the site's caption (CTABLE, CREMARK1, CDISC1, ...).
    const char* auditLabel;
    bool labelIsVariable;
    int auditDecimals;  // a number's decimals in its audit record
    // The display picture: a fixed picture, or (when `pictureIsVariable`) the working
    // variable holding it; "" for none.
    const char* picture;
    bool pictureIsVariable;
};

const FieldInfo& fieldInfo(Field f);
inline const char* variableOf(Field f) { return fieldInfo(f).variable; }
inline int textWidthOf(Field f) { return fieldInfo(f).width; }
inline FieldKind kindOf(Field f) { return fieldInfo(f).kind; }
inline RecordPart partOf(Field f) { return fieldInfo(f).part; }
// The fields of one part of the record, in record order.
const std::vector<Field>& fieldsOf(RecordPart part);
// The description of a field's audit records as the site names it.
std::string auditLabelOf(const core::Context& cx, Field f);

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

// The picture a screen value (entry field or figure) is shown with, "" for none.
std::string displayPictureOf(const core::Context& cx, std::string_view variable);

// Creates every value of the screen with its empty value (blank texts of their widths,
// numbers 0, the empty date), and NSTEP 0, NPOS 0.
void createScreenValues(xbase::Runtime& rt);
// Resets them to NIL when the screen closes (the variable table keeps its names).
void removeScreenValues(xbase::Runtime& rt);

}  // namespace weighing
