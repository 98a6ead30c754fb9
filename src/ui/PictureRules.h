#pragma once
// What an edit field's picture allows, without the widget: the pictures the system's
// forms use on text and number fields, applied as the operator types.
//
//   "@!"               text, letters turned to upper case, up to the field's width
//   "!"                one character, upper case (a template: one place per character)
//   "9", "999999"      digits (a text field keeps them as text; blanks are allowed)
//   "99,999.999"       a number with that many digits before and after the point; the
//   "999,999.99"       commas are shown, never typed (TRANSFORM draws them)
//   ""                 text up to the field's width; numbers as the field holds them
//
// Template places: 9 and # a digit, ! any character upper-cased, A a letter, N a letter
// or digit, X, L and Y any character. Blanks are always allowed, as xBase fields allow
// them: an empty field is a valid state.
//
// Any other template character is fixed: it stands in the text where the template has it
// ("99/99/9999", "99999,!,9,9,999,999,999"). Typed where a fixed character stands, a
// letter or digit steps over it (the fixed character is put in first: 09600E7 becomes
// 09600,E,7) and any other character is taken as the fixed one; the fixed character
// typed early, on a place before it, moves past it: what was typed since the last fixed
// character is right-aligned to it, digit places filled with 0 and others with blanks
// (1/3/2024 becomes 01/03/2024). A template of digit places with one point ("99.99") is
// a number kept as text: the point may be typed after any of the places before it ("7.00",
// "12.5"), and a digit where the point stands steps over it (700 becomes 70.0).
//
// A number never takes more digits before the point than the field can store (an N10.3
// field: six), whatever the picture says, so what the operator types always fits.
#include <optional>
#include <string>
#include <string_view>

#include "xbase/Settings.h"
#include "xbase/Value.h"

namespace ui {

class PictureRules {
public:
    // `type` is the field's type letter ('C' text, 'N' number; others are shown only).
    PictureRules(std::string_view picture, char type, int width, int decimals);

    bool numeric() const { return type_ == 'N'; }
    // Characters the operator may type.
    int maxChars() const { return maxChars_; }
    // Digits before and after the point a number may take.
    int intDigits() const { return intDigits_; }
    int decimals() const { return decimals_; }

    // The typed text as the picture lets it stand: letters upper-cased where the picture
    // says so, or nothing when a character is not allowed where it is or the text is too
    // long. Numbers may stand half-typed ("", "-", "12.").
    std::optional<std::string> accept(std::string_view typed) const;
    // The same for a text being edited with the cursor after `cursor` characters of it:
    // the text as it stands and where the cursor goes in it (after the same typed
    // characters, and after a fixed character put in before it).
    struct Fitted {
        std::string text;
        int cursor = 0;
    };
    std::optional<Fitted> fit(std::string_view typed, int cursor) const;
    // A text template with fixed characters in fixed places (not a number kept as text):
    // the field types over what stands rather than pushing it along.
    bool positional() const { return type_ == 'C' && fixedChars_ && pointAt_ < 0; }
    // The fixed character of a positional template at `place`, or 0.
    char fixedAt(int place) const;

    // What the field shows when the operator is not in it: numbers through the picture
    // (TRANSFORM), texts without trailing blanks.
    std::string display(const xbase::Value& v) const;
    // What the field holds while the operator edits it: numbers plain ("1234.5"), without
    // the picture's separators.
    std::string editText(const xbase::Value& v) const;
    // The edited text back as a value of the field's type (numbers with the field's
    // width and decimals; an empty number is 0).
    xbase::Value value(std::string_view text) const;

private:
    std::optional<Fitted> fitTemplate(std::string_view typed, int cursor) const;
    std::optional<Fitted> fitNumberText(std::string_view typed, int cursor) const;
    bool placeTakes(char place, char c) const;

    char type_;
    int width_;
    int fieldDec_;
    bool upperAll_ = false;
    std::string template_;
    bool fixedChars_ = false;  // the template has fixed characters
    int pointAt_ = -1;         // a number kept as text: where its point stands
    int maxChars_ = 0;
    int intDigits_ = 0;
    int decimals_ = 0;
    std::string transformPicture_;
    xbase::Settings settings_;
};

}  // namespace ui
