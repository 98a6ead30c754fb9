/*
 * Turns an expression text into a tree of nodes by recursive descent over the token vector that
 * tokenize builds once in the constructor. Each precedence level is a method that parses its
 * operands with the next tighter level and loops over its own operators, so chains at one level
 * group to the left, while assignment recurses and groups to the right. Every built node gets a
 * depth one above its deepest child, and the Depth guard counts live recursion, so both tree
 * height and parser stack are bounded by Expression::kMaxDepth. Constant integer arithmetic,
 * negated literals and logical operators with a literal right side are folded as they are built,
 * and function names are resolved against the runtime's registry while parsing.
 */
#include "xbase/Parser.h"

#include <cstdlib>
#include <limits>

#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/Lexer.h"
#include "xbase/Numbers.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

namespace xbase::detail {

namespace {

class Parser {
public:
    // The whole text is tokenized once here; parsing afterwards only moves pos_ through toks_.
    Parser(Runtime& rt, std::string_view src) : rt_(rt), src_(src), toks_(tokenize(src)) {}

    // A comma list is accepted as the whole text: "a, b" gives a ListNode, "a" the node of a
    // alone.
    NodePtr parseAll() {
        NodePtr n = parseList(Tok::End);
        if (peek().kind != Tok::End) fail();
        return n;
    }

private:
    // Recursion guard: every nested construct passes through here.
    struct Depth {
        Parser& p;
        // Raises depth_ on entry and lowers it when the scope ends, so depth_ is the number of
        // guarded calls on the stack; nesting past kMaxDepth throws before recursing further.
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.depth_ > Expression::kMaxDepth) throw nestingError(std::string(p.src_));
        }
        ~Depth() { --p.depth_; }
    };

    // Reading past the end yields the last token, so lookahead of any distance stays in range and
    // keeps seeing the final token.
    const Token& peek(int k = 0) const {
        std::size_t i = pos_ + static_cast<std::size_t>(k);
        return i < toks_.size() ? toks_[i] : toks_.back();
    }
    const Token& next() {
        const Token& t = peek();
        // pos_ never moves past the last token, so calling next at the end keeps returning that
        // token instead of running off the vector.
        if (pos_ < toks_.size() - 1) ++pos_;
        return t;
    }
    bool accept(Tok k) {
        if (peek().kind != k) return false;
        next();
        return true;
    }
    void expect(Tok k) {
        if (!accept(k)) fail();
    }
    // Every syntax error reports the whole source text, not the position of the offending token.
    [[noreturn]] void fail() const { throw syntaxError(std::string(src_)); }

    // Children of depth 2 and 5 give the node depth 6; null children are skipped. This check also
    // catches deep trees built by the looping levels, such as a long a+b+c+... chain, which never
    // recurse and so are not seen by the Depth guard.
    NodePtr finish(NodePtr n, std::initializer_list<const Node*> kids) {
        int d = 0;
        for (const Node* k : kids)
            if (k && k->depth > d) d = k->depth;
        n->depth = d + 1;
        if (n->depth > Expression::kMaxDepth) throw nestingError(std::string(src_));
        return n;
    }

    // a, b, c up to `closer` (not consumed); one item gives that item itself.
    NodePtr parseList(Tok closer) {
        std::vector<NodePtr> items;
        // An item is a full assignment expression, so commas bind looser than :=: a, b := 1, c
        // gives three items.
        items.push_back(parseAssign());
        while (accept(Tok::Comma)) items.push_back(parseAssign());
        // Any token other than a comma or the closer after an item is a syntax error here, so "(a
        // b)" fails at b.
        if (peek().kind != closer) fail();
        if (items.size() == 1) return std::move(items[0]);
        int d = 0;
        for (auto& i : items)
            if (i->depth > d) d = i->depth;
        auto n = std::make_unique<ListNode>(std::move(items));
        n->depth = d + 1;
        return n;
    }

    NodePtr parseAssign() {
        Depth guard(*this);
        NodePtr left = parseOr();
        // op stays 0 for plain := and otherwise holds the character of the compound operator, so
        // the node can tell them apart.
        int op = -1;
        switch (peek().kind) {
            case Tok::Assign: op = 0; break;
            case Tok::PlusAssign: op = '+'; break;
            case Tok::MinusAssign: op = '-'; break;
            case Tok::MulAssign: op = '*'; break;
            case Tok::DivAssign: op = '/'; break;
            case Tok::ModAssign: op = '%'; break;
            case Tok::PowAssign: op = '^'; break;
            default: return left;
        }
        // The target is checked before the operator is consumed, so 1 := 2 or a + b := 2 fails as
        // a syntax error here.
        std::string target = assignTarget(left.get());
        next();
        // Recursing for the right side makes a := b += 1 update b first and then assign the result
        // to a.
        NodePtr value = parseAssign();
        const Node* v = value.get();
        return finish(std::make_unique<AssignNode>(std::move(target), op, std::move(value)), {v});
    }

    // Only working variables can be assigned: a bare name or M->name.
    std::string assignTarget(const Node* n) {
        if (auto* nn = dynamic_cast<const NameNode*>(n)) return nn->name();
        // An alias field qualifies only when memvarName yields a name; any other node falls
        // through to fail.
        if (auto* an = dynamic_cast<const AliasFieldNode*>(n))
            if (const std::string* name = an->memvarName()) return *name;
        fail();
    }

    NodePtr parseOr() {
        NodePtr left = parseAnd();
        // Each .OR. goes through makeLogic, so a .OR. b .OR. c groups as (a .OR. b) .OR. c and may
        // fold at each step.
        while (peek().kind == Tok::Or) {
            next();
            NodePtr right = parseAnd();
            left = makeLogic(false, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr parseAnd() {
        NodePtr left = parseEquality();
        while (peek().kind == Tok::And) {
            next();
            NodePtr right = parseEquality();
            left = makeLogic(true, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr makeLogic(bool isAnd, NodePtr a, NodePtr b) {
        // A logical literal on the right decides at compile time, as in the runtime's
        // compiler: x .AND. .F. is .F. and x .AND. .T. is x, without evaluating x for .F.
        if (const Value* r = b->literal(); r && r->isLogical()) {
            // With .AND., .T. on the right leaves a alone and .F. replaces the whole with the .F.
            // literal; with .OR., .T. gives the .T. literal and drops a, .F. leaves a.
            if (isAnd) return r->logical() ? std::move(a) : std::move(b);
            return r->logical() ? std::move(b) : std::move(a);
        }
        // Only the right operand is inspected, so .F. .AND. x is kept as a LogicNode.
        const Node *pa = a.get(), *pb = b.get();
        return finish(std::make_unique<LogicNode>(isAnd, std::move(a), std::move(b)), {pa, pb});
    }

    NodePtr parseEquality() {
        // Equality binds looser than the relational level, so a < b = c compares the result of a <
        // b with c.
        NodePtr left = parseRelational();
        for (;;) {
            CmpOp op;
            switch (peek().kind) {
                case Tok::Eq: op = CmpOp::Eq; break;
                case Tok::ExactEq: op = CmpOp::ExactEq; break;
                case Tok::Ne: op = CmpOp::Ne; break;
                default: return left;
            }
            next();
            NodePtr right = parseRelational();
            const Node *pa = left.get(), *pb = right.get();
            // The loop groups a = b = c as (a = b) = c.
            left = finish(std::make_unique<CompareNode>(op, std::move(left), std::move(right)), {pa, pb});
        }
    }

    NodePtr parseRelational() {
        NodePtr left = parseAdditive();
        for (;;) {
            Tok k = peek().kind;
            if (k != Tok::Lt && k != Tok::Le && k != Tok::Gt && k != Tok::Ge && k != Tok::Dollar) return left;
            next();
            NodePtr right = parseAdditive();
            const Node *pa = left.get(), *pb = right.get();
            // $ shares the relational level but builds a Contains BinaryNode directly, bypassing
            // makeBinary, so it is never folded.
            if (k == Tok::Dollar) {
                left =
                    finish(std::make_unique<BinaryNode>(BinOp::Contains, std::move(left), std::move(right)), {pa, pb});
            } else {
                CmpOp op = k == Tok::Lt ? CmpOp::Lt : k == Tok::Le ? CmpOp::Le : k == Tok::Gt ? CmpOp::Gt : CmpOp::Ge;
                left = finish(std::make_unique<CompareNode>(op, std::move(left), std::move(right)), {pa, pb});
            }
        }
    }

    NodePtr parseAdditive() {
        // Both arithmetic levels go through makeBinary, so 2 + 3 * 4 folds 3 * 4 to 12 in
        // parseMultiplicative and then 2 + 12 to the literal 14.
        NodePtr left = parseMultiplicative();
        for (;;) {
            Tok k = peek().kind;
            if (k != Tok::Plus && k != Tok::Minus) return left;
            next();
            NodePtr right = parseMultiplicative();
            left = makeBinary(k == Tok::Plus ? BinOp::Add : BinOp::Sub, std::move(left), std::move(right));
        }
    }

    NodePtr parseMultiplicative() {
        NodePtr left = parsePower();
        for (;;) {
            Tok k = peek().kind;
            if (k != Tok::Star && k != Tok::Slash && k != Tok::Percent) return left;
            next();
            NodePtr right = parsePower();
            BinOp op = k == Tok::Star ? BinOp::Mul : k == Tok::Slash ? BinOp::Div : BinOp::Mod;
            left = makeBinary(op, std::move(left), std::move(right));
        }
    }

    NodePtr parsePower() {
        NodePtr left = parseUnary();
        // Power groups left to right, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, and its operands are unary
        // expressions, so -2 ^ 2 raises the literal -2; makeBinary has no case for Pow, so
        // constant powers stay BinaryNodes.
        while (peek().kind == Tok::Power) {
            next();
            NodePtr right = parseUnary();
            left = makeBinary(BinOp::Pow, std::move(left), std::move(right));
        }
        return left;
    }

    // Integer literal arithmetic is folded into an integer literal, as the runtime's
    // compiler does; a division that does not come out even, or by zero, is left to run
    // time.
    NodePtr makeBinary(BinOp op, NodePtr a, NodePtr b) {
        const Value* x = a->literal();
        const Value* y = b->literal();
        // Folding needs both operands to be literals holding integer numbers; anything else builds
        // a BinaryNode below.
        if (x && y && x->isNumber() && y->isNumber() && x->isInteger() && y->isInteger()) {
            std::int64_t p = x->intValue(), q = y->intValue(), r = 0;
            bool ok = false;
            switch (op) {
                // A case sets ok only when its result is exact and fits, so an overflowing sum or
                // difference is left to run time.
                case BinOp::Add: ok = !__builtin_add_overflow(p, q, &r); break;
                case BinOp::Sub: ok = !__builtin_sub_overflow(p, q, &r); break;
                case BinOp::Mul:
                    // Products must also stay strictly between -2^53 and 2^53: 2^30 * 2^30 folds,
                    // while 2^30 * 2^30 * 2^30 stays a BinaryNode.
                    ok = !__builtin_mul_overflow(p, q, &r) && r < (std::int64_t(1) << 53) &&
                         r > -(std::int64_t(1) << 53);
                    break;
                case BinOp::Div:
                    // Only even divisions fold, 8 / 2 to 4, and the smallest int64 divided by -1
                    // is excluded because its quotient does not fit.
                    ok = q != 0 && !(q == -1 && p == std::numeric_limits<std::int64_t>::min()) && p % q == 0;
                    if (ok) r = p / q;
                    break;
                case BinOp::Mod:
                    ok = q != 0;
                    // A remainder by -1 is set to 0 without computing p % q, which would overflow
                    // for the smallest int64; other remainders follow C++ truncation, so -7 % 3
                    // folds to -2.
                    if (ok) r = q == -1 ? 0 : p % q;
                    break;
                default: break;
            }
            // The folded literal's width comes from defaultIntWidth of the result, not from the
            // operands' widths.
            if (ok) return std::make_unique<LiteralNode>(Value::integer(r, defaultIntWidth(r)));
        }
        const Node *pa = a.get(), *pb = b.get();
        return finish(std::make_unique<BinaryNode>(op, std::move(a), std::move(b)), {pa, pb});
    }

    NodePtr parseUnary() {
        // Prefix operators recurse here without a looping level, so this guard makes a chain like
        // - - - x count toward kMaxDepth.
        Depth guard(*this);
        Tok k = peek().kind;
        if (k == Tok::Minus) {
            next();
            NodePtr a = parseUnary();
            // A negated numeric literal becomes one LiteralNode through negateNumber rather than a
            // Negate node over a literal.
            if (const Value* v = a->literal(); v && v->isNumber())
                return std::make_unique<LiteralNode>(negateNumber(*v));
            const Node* pa = a.get();
            return finish(std::make_unique<UnaryNode>(UnOp::Negate, std::move(a)), {pa});
        }
        if (k == Tok::Plus) {
            next();
            // Unary plus is never folded; it builds a node even over a literal.
            NodePtr a = parseUnary();
            const Node* pa = a.get();
            return finish(std::make_unique<UnaryNode>(UnOp::Plus, std::move(a)), {pa});
        }
        if (k == Tok::Not) {
            // .NOT. takes everything that binds tighter than itself: ! a = b is !(a = b).
            next();
            // The operand stops before .AND. and .OR., so ! a .AND. b is (!a) .AND. b; a logical
            // literal operand folds, so .NOT. .T. becomes .F.
            NodePtr a = parseNotOperand();
            if (const Value* v = a->literal(); v && v->isLogical())
                return std::make_unique<LiteralNode>(Value::logical(!v->logical()));
            const Node* pa = a.get();
            return finish(std::make_unique<UnaryNode>(UnOp::Not, std::move(a)), {pa});
        }
        if (k == Tok::Inc || k == Tok::Dec) {
            next();
            // The operand must name a working variable; the last IncDecNode argument is true for
            // this prefix form and false for the postfix form in parsePostfix.
            NodePtr target = parsePostfix();
            std::string name = assignTarget(target.get());
            return std::make_unique<IncDecNode>(std::move(name), k == Tok::Inc, true);
        }
        return parsePostfix();
    }

    NodePtr parseNotOperand() {
        // Adds a second guard level for each .NOT., so a run of .NOT. counts toward kMaxDepth
        // twice as fast as other prefixes.
        Depth guard(*this);
        return parseEquality();
    }

    NodePtr parsePostfix() {
        NodePtr p = parsePrimary();
        // Subscripts: a[i], a[i][j], and a[i, j] for a[i][j].
        while (accept(Tok::LBracket)) {
            for (;;) {
                NodePtr index = parseAssign();
                const Node *pa = p.get(), *pi = index.get();
                p = finish(std::make_unique<SubscriptNode>(std::move(p), std::move(index)), {pa, pi});
                if (!accept(Tok::Comma)) break;
            }
            expect(Tok::RBracket);
        }
        Tok k = peek().kind;
        if (k == Tok::Inc || k == Tok::Dec) {
            // Postfix ++ and -- are checked after subscripts, so a[1]++ hands a subscript node to
            // assignTarget and fails as a syntax error.
            std::string name = assignTarget(p.get());
            next();
            return std::make_unique<IncDecNode>(std::move(name), k == Tok::Inc, false);
        }
        return p;
    }

    NodePtr parseNumber(const std::string& t) {
        // A hex literal such as "0x1F" gives the integer 31.
        if (t.size() > 2 && (t[1] == 'x' || t[1] == 'X')) {
            std::uint64_t v = 0;
            bool big = false;
            for (std::size_t i = 2; i < t.size(); ++i) {
                char c = upperAscii(t[i]);
                int d = isDigit(c) ? c - '0' : c - 'A' + 10;
                // Checked before the shift: once v exceeds max >> 4, four more bits would drop
                // high bits, so big records the overflow even though v then wraps.
                if (v > (std::numeric_limits<std::uint64_t>::max() >> 4)) big = true;
                v = (v << 4) | static_cast<std::uint64_t>(d);
            }
            // Hex values above the int64 maximum, such as 0x8000000000000000, are syntax errors
            // rather than negative numbers.
            if (big || v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) fail();
            auto n = static_cast<std::int64_t>(v);
            return std::make_unique<LiteralNode>(Value::integer(n, defaultIntWidth(n)));
        }
        std::size_t dot = t.find('.');
        if (dot == std::string::npos) {
            // An integer literal: width 10, or one more than its digits from 10 digits up.
            int digits = static_cast<int>(t.size());
            // "123" gets width 10 and "12345678901", with 11 digits, width 12.
            int width = digits >= 10 ? digits + 1 : 10;
            if (width > 99) width = 99;
            std::int64_t v = 0;
            bool fits = true;
            for (char c : t) {
                // An integer too large for int64 is read by strtod instead and becomes a number of
                // the same width with no decimals.
                if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, c - '0', &v)) {
                    fits = false;
                    break;
                }
            }
            if (fits) return std::make_unique<LiteralNode>(Value::integer(v, width));
            return std::make_unique<LiteralNode>(Value::number(std::strtod(t.c_str(), nullptr), width, 0));
        }
        // A decimal literal: as many decimals as digits written after the point; the
        // integer part is 10 wide, or as wide as its digits from 10 digits up.
        int intDigits = static_cast<int>(dot);
        // "3.14" gives width 10 with 2 decimals and "12345678901.5" width 11 with 1 decimal;
        // widths cap at 99 and decimals at 60 however long the text.
        int dec = static_cast<int>(t.size() - dot - 1);
        int width = intDigits >= 10 ? intDigits : 10;
        if (width > 99) width = 99;
        if (dec > 60) dec = 60;
        return std::make_unique<LiteralNode>(Value::number(std::strtod(t.c_str(), nullptr), width, dec));
    }

    NodePtr parsePrimary() {
        const Token& t = peek();
        switch (t.kind) {
            case Tok::Number: {
                std::string text = next().text;
                // A number followed by -> is used as the alias text exactly as written.
                if (peek().kind == Tok::Arrow) {
                    next();
                    return parseAliased(text, nullptr);
                }
                return parseNumber(text);
            }
            case Tok::String: return std::make_unique<LiteralNode>(Value::text(next().text));
            case Tok::True: next(); return std::make_unique<LiteralNode>(Value::logical(true));
            case Tok::False: next(); return std::make_unique<LiteralNode>(Value::logical(false));
            case Tok::LParen: {
                next();
                // Parentheses hold a comma list, so (a, b) gives a ListNode; with -> after them
                // the parenthesised value becomes the alias expression and the alias text stays
                // empty.
                NodePtr inner = parseList(Tok::RParen);
                expect(Tok::RParen);
                if (peek().kind == Tok::Arrow) {
                    next();
                    return parseAliased({}, std::move(inner));
                }
                return inner;
            }
            case Tok::Macro: {
                next();
                NodePtr text;
                // & must be followed by a name, kept as a NameNode, or by a parenthesised list;
                // anything else is a syntax error.
                if (peek().kind == Tok::LParen) {
                    next();
                    text = parseList(Tok::RParen);
                    expect(Tok::RParen);
                } else if (peek().kind == Tok::Name) {
                    text = std::make_unique<NameNode>(next().text);
                } else {
                    fail();
                }
                const Node* pt = text.get();
                return finish(std::make_unique<MacroNode>(std::move(text)), {pt});
            }
            case Tok::Name: {
                std::string name = next().text;
                // The exact text NIL is never a call; other names followed by ( are calls and
                // names followed by -> are aliases.
                if (peek().kind == Tok::LParen && !(name == "NIL")) return parseCall(name);
                if (peek().kind == Tok::Arrow) {
                    next();
                    return parseAliased(name, nullptr);
                }
                // Only a bare NIL becomes a literal, holding a default-constructed Value.
                if (name == "NIL") return std::make_unique<LiteralNode>(Value());
                return std::make_unique<NameNode>(std::move(name));
            }
            default: fail();
        }
    }

    // After "alias ->": a field name or ( expr ).
    NodePtr parseAliased(std::string alias, NodePtr aliasExpr) {
        // Exactly one of alias and aliasExpr carries the alias: text from a name or number, or an
        // expression from parentheses.
        if (peek().kind == Tok::Name) {
            std::string field = next().text;
            if (aliasExpr) {
                const Node* pa = aliasExpr.get();
                return finish(std::make_unique<DynAliasFieldNode>(std::move(aliasExpr), std::move(field)), {pa});
            }
            // With a text alias the field node is a leaf and is returned without finish.
            return std::make_unique<AliasFieldNode>(std::move(alias), std::move(field));
        }
        if (peek().kind == Tok::LParen) {
            next();
            NodePtr body = parseList(Tok::RParen);
            expect(Tok::RParen);
            const Node *pa = aliasExpr.get(), *pb = body.get();
            // A parenthesised list after -> becomes the body of an AliasEvalNode that holds both
            // alias forms, one of them empty.
            return finish(std::make_unique<AliasEvalNode>(std::move(alias), std::move(aliasExpr), std::move(body)),
                          {pa, pb});
        }
        fail();
    }

    NodePtr parseCall(const std::string& name) {
        expect(Tok::LParen);
        std::vector<NodePtr> args;
        if (peek().kind != Tok::RParen) {
            for (;;) {
                // A slot with nothing before a comma or ) becomes a null argument: F(,2) gives
                // [null, 2], F(1,,3) gives [1, null, 3] and F() no arguments.
                if (peek().kind == Tok::Comma || peek().kind == Tok::RParen)
                    args.push_back(nullptr);  // left out: NIL
                else
                    args.push_back(parseAssign());
                if (!accept(Tok::Comma)) break;
                if (peek().kind == Tok::RParen) args.push_back(nullptr);
            }
        }
        expect(Tok::RParen);
        int d = 0;
        for (auto& a : args)
            if (a && a->depth > d) d = a->depth;
        // IIF and IF are handled before the registry lookup and need two or three arguments with a
        // present condition; resize pads a missing else branch with null, so IIF(c, a) gets a null
        // third child.
        if (name == "IIF" || name == "IF") {
            if (args.size() < 2 || args.size() > 3 || !args[0]) fail();
            args.resize(3);
            auto n = std::make_unique<IIfNode>(std::move(args[0]), std::move(args[1]), std::move(args[2]));
            n->depth = d + 1;
            return n;
        }
        // Functions are resolved while parsing, so an unregistered name fails the whole text with
        // undefinedFunctionError even where the call would never be evaluated.
        const Function* fn = rt_.functions().find(name);
        if (!fn) throw undefinedFunctionError(name);
        NodePtr n = CallNode::make(fn, std::move(args));
        // The call's depth is one above its deepest present argument and is checked against
        // kMaxDepth as finish does.
        n->depth = d + 1;
        if (n->depth > Expression::kMaxDepth) throw nestingError(std::string(src_));
        return n;
    }

    Runtime& rt_;
    std::string_view src_;
    std::vector<Token> toks_;
    // Index of the next token; starts at 0 and never passes the last index.
    std::size_t pos_ = 0;
    // Number of Depth guards currently alive.
    int depth_ = 0;
};

}  // namespace

// Each call builds a fresh Parser, so no parsing state carries over from one text to the next.
NodePtr parseExpression(Runtime& rt, std::string_view text) {
    Parser p(rt, text);
    return p.parseAll();
}

}  // namespace xbase::detail
