#pragma once
// Splits an expression text into tokens: numbers, texts in double or single quotes or in
// brackets (where an operand may start; after an operand a bracket is a subscript), names, the logical literals .T. .F.
// .Y. .N., the word operators .AND. .OR. .NOT. (any letter case) and the symbol operators.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

enum class Tok : std::uint8_t {
    End,
    Number,
    String,
    Name,
    True,
    False,
    And,
    Or,
    Not,  // .NOT. and !
    LParen,
    RParen,
    Comma,
    LBracket,  // [ of a subscript
    RBracket,  // ]
    Arrow,     // ->
    Assign,    // :=
    PlusAssign,
    MinusAssign,
    MulAssign,
    DivAssign,
    ModAssign,
    PowAssign,
    Inc,  // ++
    Dec,  // --
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Power,    // ** and ^
    Eq,       // =
    ExactEq,  // ==
    Ne,       // != <> #
    Lt,
    Le,
    Gt,
    Ge,
    Dollar,
    Macro,  // &
    Bad,    // a character the language does not know
};

struct Token {
    Tok kind = Tok::End;
    std::string text;     // names upper-cased; texts without their quotes; number digits
    std::size_t pos = 0;  // offset in the source
    bool spaceBefore = false;
};

// Tokenizes the whole text. An unterminated text yields a Bad token at its quote.
std::vector<Token> tokenize(std::string_view src);

}  // namespace xbase
