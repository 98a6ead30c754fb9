#pragma once
// A value of the expression language: NIL, text (C), number (N), date (D), logical (L) or
// array (A).
//
// Texts are bytes in code page 874, as on disk and in scripts. Numbers are either an
// integer or a double and carry the display width of their integer part and a count of
// decimals, fixed when the value is made (a field N10.3, a literal 1.50, the result of
// 1/3), so that STR(), TRANSFORM() and plain display show what the reference runtime
// shows. Dates are Julian day numbers; 0 is the empty date. An array is a reference to
// elements kept elsewhere (Runtime::newArray keeps them for the runtime's life), numbered
// from 1: as in the reference runtime, a copy of an array value is the same array, and a
// value stays as small and cheap to copy as the others.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xbase {

enum class Type : std::uint8_t { Nil, Char, Number, Date, Logical, Array };

class Value {
public:
    Value() = default;  // NIL

    // A text given as a temporary is moved in once (moving a short text copies it).
    static Value text(std::string&& bytes) { return Value(Type::Char, std::move(bytes)); }
    static Value text(const std::string& bytes) { return Value(Type::Char, std::string(bytes)); }
    static Value text(std::string_view bytes) { return Value(Type::Char, std::string(bytes)); }
    static Value text(const char* bytes) { return Value(Type::Char, std::string(bytes)); }

    // An integer with the runtime's default width for its value.
    static Value integer(std::int64_t n);
    // An integer with an explicit width (a field N6, YEAR() with width 5, ...).
    static Value integer(std::int64_t n, int width) {
        Value v;
        v.type_ = Type::Number;
        v.isInt_ = true;
        v.i_ = n;
        v.width_ = static_cast<std::int16_t>(width);
        v.dec_ = 0;
        return v;
    }
    // A double with the runtime's default width for its value.
    // Makes this value a whole number in place, as integer(n, width) would (for readers
    // that fill the same value over and over).
    void setInteger(std::int64_t n, int width) {
        type_ = Type::Number;
        isInt_ = true;
        i_ = n;
        width_ = static_cast<std::int16_t>(width);
        dec_ = 0;
        s_.clear();
    }
    // Makes this value a date in place, as date(jdn) would.
    void setDate(std::int32_t jdn) {
        type_ = Type::Date;
        isInt_ = false;
        i_ = jdn;
        width_ = 0;
        dec_ = 0;
        s_.clear();
    }
    static Value number(double d, int decimals);
    // A double with an explicit width of the integer part and decimals.
    static Value number(double d, int width, int decimals) {
        Value v;
        v.type_ = Type::Number;
        v.isInt_ = false;
        v.d_ = d;
        v.width_ = static_cast<std::int16_t>(width);
        v.dec_ = static_cast<std::int16_t>(decimals);
        return v;
    }
    static Value date(std::int32_t jdn) {
        Value v;
        v.type_ = Type::Date;
        v.i_ = jdn;
        return v;
    }
    static Value logical(bool b) {
        Value v;
        v.type_ = Type::Logical;
        v.i_ = b ? 1 : 0;
        return v;
    }
    // The array of these elements, which must outlive every copy of the value.
    static Value array(std::vector<Value>* elements) {
        Value v;
        v.type_ = Type::Array;
        v.a_ = elements;
        return v;
    }

    Type type() const { return type_; }
    // 'U', 'C', 'N', 'D' or 'L', as VALTYPE() gives it.
    char typeLetter() const;
    bool isNil() const { return type_ == Type::Nil; }
    bool isText() const { return type_ == Type::Char; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isDate() const { return type_ == Type::Date; }
    bool isLogical() const { return type_ == Type::Logical; }
    bool isArray() const { return type_ == Type::Array; }

    // Text bytes (only for Char).
    const std::string& str() const { return s_; }
    std::string& str() { return s_; }
    // The text of a character value; "" for a value of any other type.
    std::string textOrEmpty() const { return isText() ? s_ : std::string(); }

    // Numbers.
    bool isInteger() const { return isInt_; }
    std::int64_t intValue() const { return isInt_ ? i_ : static_cast<std::int64_t>(d_); }
    double num() const { return isInt_ ? static_cast<double>(i_) : d_; }
    int width() const { return width_; }
    int decimals() const { return dec_; }

    // Dates: Julian day number, 0 for the empty date.
    std::int32_t jdn() const { return static_cast<std::int32_t>(i_); }
    bool isEmptyDate() const { return type_ == Type::Date && i_ == 0; }

    bool logical() const { return i_ != 0; }

    // Arrays: the elements, shared by every copy of the value (only for Array).
    std::vector<Value>& elements() const { return *a_; }
    std::size_t length() const { return a_->size(); }
    bool sameArray(const Value& other) const { return a_ == other.a_; }

private:
    Value(Type t, std::string&& s) : type_(t), s_(std::move(s)) {}

    Type type_ = Type::Nil;
    bool isInt_ = false;
    std::int16_t width_ = 0;
    std::int16_t dec_ = 0;
    union {
        std::int64_t i_ = 0;
        double d_;
        std::vector<Value>* a_;
    };
    std::string s_;
};

}  // namespace xbase
