/*
 * Turns an expression text into a vector of Tokens that ends with an End token placed at the
 * text's length. The scan goes left to right and picks each token by its first character: numbers
 * (decimal or 0x hex), names, quoted or bracketed texts, dotted words, then operators of one to
 * three characters. Blanks, tabs and line breaks are skipped and recorded in the next token's
 * spaceBefore. A character that fits no rule becomes a Bad token and the scan goes on. An
 * unterminated text ends the scan at once with a Bad token and no End token.
 */
#include "xbase/Lexer.h"

#include "xbase/Text.h"

namespace xbase {

namespace {

// Names start with a letter or underscore; digits may only follow, so 1ABC lexes as the number 1
// and then the name ABC.
bool nameStart(char c) { return isAlpha(c) || c == '_'; }
bool nameChar(char c) { return isAlpha(c) || isDigit(c) || c == '_'; }

// A dotted word (.AND., .T., ...) at position i, or End.
Tok dottedWord(std::string_view s, std::size_t i, std::size_t& len) {
    // Order matters: .NOT. is tried before .N., which is its prefix, so .NOT. is never read as the
    // false literal followed by OT. and a point.
    static const struct {
        const char* word;
        Tok tok;
    } words[] = {{".AND.", Tok::And}, {".OR.", Tok::Or},  {".NOT.", Tok::Not}, {".T.", Tok::True},
                 {".F.", Tok::False}, {".Y.", Tok::True}, {".N.", Tok::False}};
    for (const auto& w : words) {
        std::string_view word(w.word);
        // The bounds test keeps substr from reading past the text; the comparison ignores case, so
        // .and. and .T. match too.
        if (i + word.size() <= s.size() && equalsNoCase(s.substr(i, word.size()), word)) {
            len = word.size();
            return w.tok;
        }
    }
    // End means no dotted word starts here; the caller then emits Bad for the lone point.
    return Tok::End;
}

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    // Set by skipped whitespace and consumed by the next token only.
    bool space = false;
    // A '[' opens a text where an operand may start; after an operand it is a subscript.
    auto operandExpected = [&]() {
        if (out.empty()) return true;
        switch (out.back().kind) {
            case Tok::Number:
            case Tok::String:
            case Tok::Name:
            case Tok::True:
            case Tok::False:
            case Tok::RParen:
            case Tok::RBracket:
            case Tok::Inc:
            case Tok::Dec: return false;
            default: return true;
        }
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            space = true;
            continue;
        }
        Token t;
        t.pos = i;
        t.spaceBefore = space;
        space = false;
        std::size_t len = 0;
        // A number starts with a digit, or with a point directly followed by a digit, as in .5.
        if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            std::size_t j = i;
            // Hex needs two characters after the 0. In 0xG no hex digit follows, so k stays at j +
            // 2 and the decimal path below yields Number "0", after which xG lexes as the name XG.
            if (c == '0' && j + 2 < s.size() && (s[j + 1] == 'x' || s[j + 1] == 'X')) {
                std::size_t k = j + 2;
                while (k < s.size() && (isDigit(s[k]) || (upperAscii(s[k]) >= 'A' && upperAscii(s[k]) <= 'F'))) ++k;
                if (k > j + 2) {
                    t.kind = Tok::Number;
                    // The text keeps its 0x prefix; only decimal numbers lose nothing either.
                    t.text = std::string(s.substr(i, k - i));
                    out.push_back(std::move(t));
                    i = k;
                    continue;
                }
            }
            while (j < s.size() && isDigit(s[j])) ++j;
            // A point belongs to the number when digits follow, or when no letter does
            // (10.OR. is 10 followed by .OR.; "1." is one with no decimals).
            if (j < s.size() && s[j] == '.') {
                // Digits after the point: 10.5 is one Number token with the text "10.5".
                if (j + 1 < s.size() && isDigit(s[j + 1])) {
                    ++j;
                    while (j < s.size() && isDigit(s[j])) ++j;
                } else if (!(j + 1 < s.size() && (isAlpha(s[j + 1]) || s[j + 1] == '.'))) {
                    ++j;
                }
            }
            t.kind = Tok::Number;
            t.text = std::string(s.substr(i, j - i));
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        // Every name is upper-cased here, so later lookups by name never see lower case.
        if (nameStart(c)) {
            std::size_t j = i;
            while (j < s.size() && nameChar(s[j])) ++j;
            t.kind = Tok::Name;
            t.text = upperAscii(s.substr(i, j - i));
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        // Double and single quotes always open a text; a bracket opens one only where an operand
        // may start. There are no escapes, so 'a"b' is the text a"b.
        if (c == '"' || c == '\'' || (c == '[' && operandExpected())) {
            char close = c == '[' ? ']' : c;
            std::size_t j = s.find(close, i + 1);
            // The Bad token keeps the opening quote's position and is the last token returned,
            // with no End after it.
            if (j == std::string_view::npos) {
                t.kind = Tok::Bad;
                out.push_back(std::move(t));
                return out;
            }
            t.kind = Tok::String;
            // The text is stored without its delimiters; an empty pair "" gives an empty text.
            t.text = std::string(s.substr(i + 1, j - i - 1));
            out.push_back(std::move(t));
            i = j + 1;
            continue;
        }
        // Only a point that did not start a number reaches this branch.
        if (c == '.') {
            Tok k = dottedWord(s, i, len);
            if (k != Tok::End) {
                t.kind = k;
                out.push_back(std::move(t));
                i += len;
                continue;
            }
            // A point that starts no dotted word is Bad, and the scan resumes at the next
            // character.
            t.kind = Tok::Bad;
            out.push_back(std::move(t));
            ++i;
            continue;
        }
        // Lookahead characters read as '\0' past the end, so the two-character checks below fail
        // there instead of reading out of range.
        char n1 = i + 1 < s.size() ? s[i + 1] : '\0';
        char n2 = i + 2 < s.size() ? s[i + 2] : '\0';
        // Most operators are one character; the two- and three-character cases set len themselves.
        len = 1;
        switch (c) {
            case '(': t.kind = Tok::LParen; break;
            case ')': t.kind = Tok::RParen; break;
            case ',': t.kind = Tok::Comma; break;
            // This branch is reached only after an operand, where the text rule above did not take
            // the bracket.
            case '[': t.kind = Tok::LBracket; break;
            case ']': t.kind = Tok::RBracket; break;
            case '$': t.kind = Tok::Dollar; break;
            case '&': t.kind = Tok::Macro; break;
            // '#' is a third spelling of not-equal, besides != and <>.
            case '#': t.kind = Tok::Ne; break;
            case '^':
                if (n1 == '=')
                    t.kind = Tok::PowAssign, len = 2;
                else
                    t.kind = Tok::Power;
                break;
            case '+':
                if (n1 == '+')
                    t.kind = Tok::Inc, len = 2;
                else if (n1 == '=')
                    t.kind = Tok::PlusAssign, len = 2;
                else
                    t.kind = Tok::Plus;
                break;
            case '-':
                if (n1 == '-')
                    t.kind = Tok::Dec, len = 2;
                else if (n1 == '>')
                    t.kind = Tok::Arrow, len = 2;
                else if (n1 == '=')
                    t.kind = Tok::MinusAssign, len = 2;
                else
                    t.kind = Tok::Minus;
                break;
            // The longest form is tested first: a**=2 gives PowAssign with length 3, not Power
            // followed by Eq.
            case '*':
                if (n1 == '*' && n2 == '=')
                    t.kind = Tok::PowAssign, len = 3;
                else if (n1 == '*')
                    t.kind = Tok::Power, len = 2;
                else if (n1 == '=')
                    t.kind = Tok::MulAssign, len = 2;
                else
                    t.kind = Tok::Star;
                break;
            case '/':
                if (n1 == '=')
                    t.kind = Tok::DivAssign, len = 2;
                else
                    t.kind = Tok::Slash;
                break;
            case '%':
                if (n1 == '=')
                    t.kind = Tok::ModAssign, len = 2;
                else
                    t.kind = Tok::Percent;
                break;
            case '=':
                if (n1 == '=')
                    t.kind = Tok::ExactEq, len = 2;
                else
                    t.kind = Tok::Eq;
                break;
            // A lone '!' is the same Not token as .NOT.
            case '!':
                if (n1 == '=')
                    t.kind = Tok::Ne, len = 2;
                else
                    t.kind = Tok::Not;
                break;
            // <> is not-equal, tested alongside <=.
            case '<':
                if (n1 == '=')
                    t.kind = Tok::Le, len = 2;
                else if (n1 == '>')
                    t.kind = Tok::Ne, len = 2;
                else
                    t.kind = Tok::Lt;
                break;
            case '>':
                if (n1 == '=')
                    t.kind = Tok::Ge, len = 2;
                else
                    t.kind = Tok::Gt;
                break;
            // A colon is only valid as part of :=; alone it is Bad.
            case ':':
                if (n1 == '=')
                    t.kind = Tok::Assign, len = 2;
                else
                    t.kind = Tok::Bad;
                break;
            // Unknown characters become Bad tokens without stopping the scan, so one text can
            // yield several Bad tokens.
            default: t.kind = Tok::Bad; break;
        }
        out.push_back(std::move(t));
        i += len;
    }
    // The End token's position is the text length, which gives a position for errors at the end of
    // the input.
    Token end;
    end.kind = Tok::End;
    end.pos = s.size();
    out.push_back(end);
    return out;
}

}  // namespace xbase
