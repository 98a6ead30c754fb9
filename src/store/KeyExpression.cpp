/*
 * Compiles the simple key forms into a list of slices, each giving a field's offset and width in
 * the record and how its bytes become key bytes, and builds keys from them straight off the record
 * buffer. compileSimpleKey scans the text with Scanner, resolves each term through fieldRef and
 * KeyOwner, and hands the slices to SliceKey. compileKey tries it before any general KeyCompiler
 * and throws when neither succeeds. numberKey and valueToKey write the same numeric, date and text
 * bytes for a value being sought, so a seek key compares like a stored one.
 */
#include "store/KeyExpression.h"

#include <strings.h>
#include <cctype>
#include <cstring>

#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/Schemas.h"
#include "store/StoreError.h"

namespace store {

namespace {

enum class Op { Copy, Upper, Dtos, Str, NumKey, DateKey, LogKey };

struct Slice {
    Op op;
    std::uint32_t offset;  // of the field in the record
    int fieldLen;
    int fieldDec;
    int width;  // bytes written
    int dec;    // STR decimals
};

// True only for eight ASCII digits that form a real calendar day with a year of at least 1.
// February 29 passes only in a leap year, and a century year is leap only when it divides by 400.
bool validDateBytes(const char* p) {
    for (int i = 0; i < 8; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    int y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    int m = (p[4] - '0') * 10 + (p[5] - '0');
    int d = (p[6] - '0') * 10 + (p[7] - '0');
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= mdays[m - 1] + (m == 2 && leap ? 1 : 0);
}

class SliceKey final : public KeyExpression {
public:
    SliceKey(std::string text, char type, int len, int dec, std::vector<Slice> slices) : slices_(std::move(slices)) {
        text_ = std::move(text);
        type_ = type;
        length_ = len;
        decimals_ = dec;
    }
    // build() only reads the record and its own fixed slices, so several threads may call it at
    // once.
    bool threadSafe() const override { return true; }
    void build(const RecordView& r, std::uint8_t* out) const override {
        for (const Slice& s : slices_) {
            const char* f = r.record + s.offset;
            switch (s.op) {
                case Op::Copy: std::memcpy(out, f, static_cast<std::size_t>(s.width)); break;
                case Op::Upper:
                    // Only ASCII a to z are raised; every other byte, including bytes above 127,
                    // is copied unchanged.
                    for (int i = 0; i < s.width; ++i) {
                        auto c = static_cast<unsigned char>(f[i]);
                        out[i] = (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
                    }
                    break;
                case Op::Dtos:
                case Op::DateKey:
                    // A date that is not a valid calendar day, blanks included, keys as eight
                    // blanks, so empty dates sort before every real one.
                    if (validDateBytes(f))
                        std::memcpy(out, f, 8);
                    else
                        std::memset(out, ' ', 8);
                    break;
                case Op::Str: {
                    // The field text is parsed again and written at the width and decimals the STR
                    // call gave, not the field's own.
                    ParsedNumber n = parseNumber(f, s.fieldLen);
                    if (n.isInt)
                        formatInteger(n.i, s.width, s.dec, reinterpret_cast<char*>(out));
                    else
                        formatNumber(n.d, s.width, s.dec, reinterpret_cast<char*>(out));
                    break;
                }
                case Op::NumKey: {
                    ParsedNumber n = parseNumber(f, s.fieldLen);
                    // This is the same byte form valueToKey makes for a seek value, so seeking a
                    // number finds this key.
                    numberKey(n.asDouble(), n.isInt, n.i, s.width, s.dec, out);
                    break;
                }
                case Op::LogKey: out[0] = logicalTrue(f[0]) ? 'T' : 'F'; break;
            }
            // Advances by the slice's width, not the field's length: a logical slice takes 1 byte
            // and a date slice takes 8.
            out += s.width;
        }
    }

private:
    std::vector<Slice> slices_;
};

// A small scanner over the expression text.
struct Scanner {
    std::string_view s;
    std::size_t i = 0;
    // Only spaces and tabs count as blanks.
    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool eat(char c) {
        ws();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool eatArrow() {
        ws();
        if (i + 1 < s.size() && s[i] == '-' && s[i + 1] == '>') {
            i += 2;
            return true;
        }
        return false;
    }
    // Returns the identifier in upper case. Returns an empty string when no letter or underscore
    // starts one, and callers treat that as a parse failure.
    std::string ident() {
        ws();
        std::size_t b = i;
        if (i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_')) {
            ++i;
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        }
        std::string r(s.substr(b, i - b));
        for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return r;
    }
    bool integer(int& v) {
        ws();
        std::size_t b = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        // Takes one to four digits only, so stoi cannot overflow and a width or decimal count is
        // at most 9999.
        if (i == b || i - b > 4) return false;
        v = std::stoi(std::string(s.substr(b, i - b)));
        return true;
    }
    bool end() {
        ws();
        return i >= s.size();
    }
};

// This is an exact, case-sensitive match; the name arrives already upper-cased by Scanner::ident.
const FieldDef* findField(const std::vector<FieldDef>& fields, const std::string& name) {
    for (const FieldDef& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// fieldref := [alias ->] name
const FieldDef* fieldRef(Scanner& sc, const std::vector<FieldDef>& fields, const KeyOwner& owner) {
    // The first identifier is either an alias or the field itself; only an arrow after it decides
    // which.
    std::string a = sc.ident();
    if (a.empty()) return nullptr;
    std::size_t save = sc.i;
    if (sc.eatArrow()) {
        // An alias that names some other table makes the whole expression fail, so it falls
        // through to the general compiler.
        if (!owner.isNamedBy(a)) return nullptr;  // another table
        std::string n = sc.ident();
        if (n.empty()) return nullptr;
        return findField(fields, n);
    }
    // With no arrow, rewinds to just after the identifier and takes it as the field name.
    sc.i = save;
    return findField(fields, a);
}

bool sameName(std::string_view a, std::string_view b) {
    // Equal length is checked first, so strncasecmp never reads past b and a mere prefix never
    // matches.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

KeyOwner::KeyOwner(std::string_view alias, std::string_view tablePath) {
    // FIELD and _FIELD always name the key's own table, whatever alias it is open under.
    names_ = {"FIELD", "_FIELD"};
    // Empty names, and names already present in any letter case, are skipped.
    auto add = [this](std::string_view name) {
        if (name.empty()) return;
        for (const std::string& n : names_)
            if (sameName(n, name)) return;
        names_.emplace_back(name);
    };
    add(alias);
    if (tablePath.empty()) return;
    // With no folder, find_last_of gives npos and npos + 1 wraps to 0, which keeps the whole path.
    // For example "/data/wdata.dbf" leaves "wdata" after the cut at the first dot.
    std::string_view file = tablePath.substr(tablePath.find_last_of("/\\") + 1);
    file = file.substr(0, file.find('.'));
    add(file);
    // A table listed in the schemas also answers to its usual alias.
    if (const TableSchema* s = findSchema(file)) add(s->alias);
}

bool KeyOwner::isNamedBy(std::string_view name) const {
    for (const std::string& n : names_)
        if (sameName(n, name)) return true;
    return false;
}

std::unique_ptr<KeyExpression> compileSimpleKey(std::string_view text, const std::vector<FieldDef>& fields,
                                                std::string_view alias) {
    // Builds the owner from the alias alone plus FIELD and _FIELD; no file name or schema alias is
    // added.
    return compileSimpleKey(text, fields, KeyOwner(alias));
}

std::unique_ptr<KeyExpression> compileSimpleKey(std::string_view text, const std::vector<FieldDef>& fields,
                                                const KeyOwner& owner) {
    // Makes one pass over the text, producing one slice per term joined by '+'. Any term that
    // fails to parse, names an unknown field or uses a field of the wrong type returns nullptr, so
    // the caller can try the general compiler.
    Scanner sc{text};
    std::vector<Slice> slices;
    int total = 0;
    bool single = true;
    char singleType = 'C';
    int singleDec = 0;
    for (;;) {
        std::size_t start = sc.i;
        std::string name = sc.ident();
        if (name.empty()) return nullptr;
        Slice sl{};
        bool isCall = false;
        // DTOS, STR or UPPER counts as a call only when '(' follows it; otherwise the name is
        // retried below as a field of that name.
        if (name == "DTOS" || name == "STR" || name == "UPPER") {
            if (sc.eat('(')) {
                isCall = true;
                const FieldDef* f = fieldRef(sc, fields, owner);
                if (!f) return nullptr;
                sl.offset = f->offset;
                sl.fieldLen = f->len;
                sl.fieldDec = f->dec;
                if (name == "DTOS") {
                    if (f->type != 'D') return nullptr;
                    sl.op = Op::Dtos;
                    sl.width = 8;
                } else if (name == "UPPER") {
                    if (f->type != 'C') return nullptr;
                    sl.op = Op::Upper;
                    sl.width = f->len;
                } else {
                    if (f->type != 'N' && f->type != 'F') return nullptr;
                    sl.op = Op::Str;
                    sl.width = f->len;
                    sl.dec = f->dec;
                    if (sc.eat(',')) {
                        // An explicit width replaces the field's width and resets decimals to 0,
                        // unless a third argument gives them.
                        if (!sc.integer(sl.width) || sl.width < 1) return nullptr;
                        sl.dec = 0;
                        if (sc.eat(',') && !sc.integer(sl.dec)) return nullptr;
                        // Decimals must leave room for the point and at least one digit. Width 5
                        // allows at most 3 decimals, so STR(n,5,4) is refused, while width 1 drops
                        // decimals altogether.
                        if (sl.dec > 0 && sl.width > 1 && sl.dec > sl.width - 2) return nullptr;
                        if (sl.width == 1) sl.dec = 0;
                    }
                }
                if (!sc.eat(')')) return nullptr;
            }
        }
        if (!isCall) {
            sc.i = start;
            const FieldDef* f = fieldRef(sc, fields, owner);
            if (!f) return nullptr;
            sl.offset = f->offset;
            sl.fieldLen = f->len;
            sl.fieldDec = f->dec;
            sl.width = f->len;
            // A bare field keys by its type: text as its bytes, numbers through numberKey at the
            // field's width, dates as eight bytes and logicals as one byte. Any other field type
            // cannot be keyed here.
            switch (f->type) {
                case 'C': sl.op = Op::Copy; break;
                case 'N':
                case 'F':
                    sl.op = Op::NumKey;
                    sl.dec = f->dec;
                    singleType = 'N';
                    singleDec = f->dec;
                    break;
                case 'D':
                    sl.op = Op::DateKey;
                    sl.width = 8;
                    singleType = 'D';
                    break;
                case 'L':
                    sl.op = Op::LogKey;
                    sl.width = 1;
                    singleType = 'L';
                    break;
                default: return nullptr;
            }
        }
        slices.push_back(sl);
        total += sl.width;
        if (sc.end()) break;
        if (!sc.eat('+')) return nullptr;
        single = false;
    }
    // Only text joins with '+'; a number, date or logical must stand alone.
    char type = 'C';
    int dec = 0;
    // A lone term's key type follows its op, so a STR, DTOS or UPPER call gives a text key.
    if (single) {
        type = slices[0].op == Op::NumKey    ? 'N'
               : slices[0].op == Op::DateKey ? 'D'
               : slices[0].op == Op::LogKey  ? 'L'
                                             : 'C';
        dec = type == 'N' ? singleDec : 0;
        (void)singleType;
    } else {
        for (const Slice& s : slices)
            if (s.op == Op::NumKey || s.op == Op::DateKey || s.op == Op::LogKey) return nullptr;
    }
    // The key must be 1 to 256 bytes long. For example, two 200-byte text fields joined give 400
    // bytes, and the key is not compiled here.
    if (total < 1 || total > 256) return nullptr;
    return std::make_unique<SliceKey>(std::string(text), type, total, dec, std::move(slices));
}

std::unique_ptr<KeyExpression> compileKey(std::string_view text, const DbfFile& table, std::string_view alias,
                                          KeyCompiler* general) {
    // The owner knows the alias, the file's name and its schema alias, so alias->field written
    // with any of them resolves.
    const KeyOwner owner(alias, table.path());
    if (auto k = compileSimpleKey(text, table.fields(), owner)) return k;
    if (general) {
        if (auto k = general->compile(text, table, owner)) return k;
    }
    // The error names the expression and carries the table's path in filename.
    xbase::Error e(xbase::EG_SYNTAX, "DBFNTX", EDBF_UNSUPPORTED,
                   "Index key expression not supported: " + std::string(text));
    e.filename = table.path();
    throw e;
}

void numberKey(double v, bool isInt, std::int64_t iv, int keySize, int keyDec, std::uint8_t* out) {
    char* o = reinterpret_cast<char*>(out);
    bool ok = isInt ? formatInteger(iv, keySize, keyDec, o) : formatNumber(v, keySize, keyDec, o);
    if (!ok) return;  // all '*'
    bool neg = false;
    // Blanks become '0', and the minus sign becomes '0' while the sign is remembered. For example,
    // width 5 turns "  -12" into "00012" and " 12.5" into "012.5".
    for (int i = 0; i < keySize; ++i) {
        if (o[i] == ' ') {
            o[i] = '0';
        } else if (o[i] == '-') {
            o[i] = '0';
            neg = true;
        }
    }
    // For a negative number each digit d becomes 0x2C - d, a byte below every digit, in reverse
    // order. With width 5, -12 becomes 2C 2C 2C 2B 2A and -3 becomes 2C 2C 2C 2C 29, so -12 sorts
    // before -3 and both sort before any positive key. The decimal point is left as it is.
    if (neg) {
        for (int i = 0; i < keySize; ++i)
            if (o[i] >= '0' && o[i] <= '9') o[i] = static_cast<char>(0x2C - (o[i] - '0'));
    }
}

std::string valueToKey(const xbase::Value& v, int keySize, int keyDec, bool prefix) {
    std::string k;
    switch (v.type()) {
        case xbase::Type::Char:
            k = v.str();
            // Text longer than the key is cut to keySize. Without prefix it is padded with blanks
            // to exactly keySize; with prefix it keeps its own shorter length for a partial seek.
            if (k.size() > static_cast<std::size_t>(keySize)) k.resize(keySize);
            if (!prefix) k.resize(keySize, ' ');
            return k;
        case xbase::Type::Number:
            // Numbers always fill keySize, whether prefix is set or not.
            k.resize(keySize);
            numberKey(v.num(), v.isInteger(), v.intValue(), keySize, keyDec, reinterpret_cast<std::uint8_t*>(k.data()));
            return k;
        case xbase::Type::Date:
            // A date is written as eight bytes, then padded to keySize unless prefix is set.
            k.resize(8);
            writeDtos(v.jdn(), k.data());
            if (!prefix) k.resize(keySize, ' ');
            return k;
        case xbase::Type::Logical:
            k = v.logical() ? "T" : "F";
            if (!prefix) k.resize(keySize, ' ');
            return k;
        // Any other value type seeks as an empty key in prefix mode, and as an all-blank key
        // otherwise.
        default: return prefix ? std::string() : std::string(keySize, ' ');
    }
}

}  // namespace store
