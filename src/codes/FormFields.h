#pragma once
// The fields of each code table's editor form, in order: label, field, picture, and the
// rule its leave check applies. The seven forms share one procedure (EditorSession);
// this is what tells them apart.
#include <string>
#include <vector>

namespace core {
class Context;
}

namespace codes {

enum class FieldRule {
    None,
    Code,     // "@!", not empty, no other record with the same code (deleted ones too)
    Name,     // not empty
    Pricing,  // one of "0".."4"
};

struct FormField {
    FormField(std::string label, std::string field, std::string picture = {}, FieldRule rule = FieldRule::None,
              std::string hint = {})
        : label(std::move(label)),
          field(std::move(field)),
          picture(std::move(picture)),
          rule(rule),
          hint(std::move(hint)) {}

    std::string label;  // shown as it is; "" puts the field on the line under the previous one
    std::string field;  // the table's field
    std::string picture;
    FieldRule rule = FieldRule::None;
    std::string hint;  // shown beside the field
    bool readOnly = false;
};

// The form of table `number` (1..7) with the site's CUNIT, FPRCPIC, CTRKHIS and CTABLE.
std::vector<FormField> formFields(int number, const core::Context& cx);

}  // namespace codes
