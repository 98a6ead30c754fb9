/*
 * Evaluates the node tree of a compiled expression. Each node's eval computes its value from its
 * children against a Runtime, reading fields through the runtime's FieldProvider and working
 * variables through its variable table. Nodes keep state between evaluations: variable slot
 * pointers, field caches, pointers to literal arguments, and a macro's last text with its compiled
 * expression. Alias forms select a work area with selectForEval and put the previous one back with
 * restoreArea. Failures are either thrown, or passed to rt.raise, whose returned Value becomes the
 * node's result.
 */
#include "xbase/Nodes.h"

#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/Numbers.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

namespace xbase::detail {

namespace {

// The empty string counts as not all digits; fieldFailure tests the empty alias separately.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// Why alias->field failed: an alias with no table (1002), or a field that is not there
// (1003, also for a numbered work area with nothing open).
[[noreturn]] void fieldFailure(Runtime& rt, const std::string& alias, const std::string& field) {
    // The selected area (empty alias) or a numbered area is reported as a missing field without
    // probing for the alias.
    if (alias.empty() || allDigits(alias)) throw noVariableError(field);
    if (FieldProvider* fp = rt.fieldProvider()) {
        int prev = 0;
        // This only probes whether the alias names an open area. The previous area is put back at
        // once, before the missing-field error is thrown.
        if (fp->selectForEval(alias, prev)) {
            fp->restoreArea(prev);
            throw noVariableError(field);
        }
    }
    throw noAliasError(alias);
}

// The provider is asked first. When it cannot read the field, fieldFailure always throws, so
// nothing follows the call.
Value readAliased(Runtime& rt, const std::string& alias, const std::string& field, FieldCache& cache) {
    Value out;
    if (FieldProvider* fp = rt.fieldProvider())
        if (fp->readField(alias, field, cache, out)) return out;
    fieldFailure(rt, alias, field);
}

// Exact comparison: it expects the upper-cased alias text that the lexer and the callers produce.
bool isMemvarAlias(std::string_view a) { return a == "M" || a == "MEMVAR"; }

// a + b for two texts within the length limit; false leaves the case to opAdd.
inline bool appendText(Runtime& rt, Value& a, const Value& b) {
    // This writes into a's own text, so a must be the caller's private copy of the left value.
    std::string& s = a.str();
    std::size_t need = s.size() + b.str().size();
    // Over the limit, a is left as it was and opAdd handles the case.
    if (need > rt.maxStringLength) return false;
    // Lines are built by joining many short texts: leave room for the next ones.
    if (need > s.capacity()) s.reserve(need + need / 2 + 16);
    s += b.str();
    return true;
}

[[noreturn]] void conditionError(const Value& v) {
    // The error is marked as not substitutable, so no value can stand in for the non-logical
    // condition.
    Error e = argumentError(1066, "conditional", {v});
    e.canSubstitute = false;
    throw e;
}

// Counts nested macro evaluations on the runtime. Because the constructor throws before
// incrementing, the destructor runs only for a counted level and the depth stays balanced.
struct MacroDepth {
    Runtime& rt;
    explicit MacroDepth(Runtime& r, const std::string& text) : rt(r) {
        if (rt.macroDepth >= rt.maxMacroDepth) throw nestingError(text);
        ++rt.macroDepth;
    }
    ~MacroDepth() { --rt.macroDepth; }
};

}  // namespace

Value NameNode::eval(Runtime& rt) {
    // One value returned from every path, so it is built in the caller's place (moving
    // a value costs a copy of its text buffer).
    Value out;
    // A field of the selected area takes precedence over a working variable of the same name.
    if (FieldProvider* fp = rt.fieldProvider())
        if (fp->readField({}, name_, cache_, out)) return out;
    // The slot is looked up once and kept. While the variable is missing slot_ stays null, so the
    // lookup is repeated on the next evaluation.
    if (!slot_) slot_ = rt.variables().find(name_);
    if (!slot_) throw noVariableError(name_);
    out = *slot_;
    return out;
}

bool NameNode::readsMemo(Runtime& rt) const {
    FieldProvider* fp = rt.fieldProvider();
    return fp && fp->isMemoField({}, name_);
}

AliasFieldNode::AliasFieldNode(std::string alias, std::string field)
    : alias_(std::move(alias)), field_(std::move(field)) {
    // memvar_ is decided before FIELD is cleared. An empty alias then reads from the selected
    // area, like a bare name.
    memvar_ = isMemvarAlias(alias_);
    if (alias_ == "FIELD" || alias_ == "_FIELD") alias_.clear();
}

Value AliasFieldNode::eval(Runtime& rt) {
    if (memvar_) {
        // The same slot caching as NameNode, but a field is never tried first.
        if (!slot_) slot_ = rt.variables().find(field_);
        if (slot_) return *slot_;
        throw noVariableError(field_);
    }
    return readAliased(rt, alias_, field_, cache_);
}

bool AliasFieldNode::readsMemo(Runtime& rt) const {
    FieldProvider* fp = rt.fieldProvider();
    return !memvar_ && fp && fp->isMemoField(alias_, field_);
}

Value DynAliasFieldNode::eval(Runtime& rt) {
    Value a = alias_->eval(rt);
    std::string alias;
    if (a.isText()) {
        // A text alias is trimmed and upper-cased, so " cust " becomes CUST; a number such as 3
        // becomes "3", a numbered area.
        alias = upperAscii(trimBlanks(a.str()));
    } else if (a.isNumber()) {
        alias = std::to_string(a.intValue());
    } else {
        // The result of rt.raise is returned as the node's value.
        return rt.raise(argumentError(1065, "&", {a, Value::text(field_)}));
    }
    if (isMemvarAlias(alias)) {
        // No slot is cached here, because the computed alias may name something else on the next
        // evaluation.
        if (const Value* v = rt.variables().find(field_)) return *v;
        throw noVariableError(field_);
    }
    if (alias == "FIELD" || alias == "_FIELD") alias.clear();
    return readAliased(rt, alias, field_, cache_);
}

Value AliasEvalNode::eval(Runtime& rt) {
    std::string alias = alias_;
    if (aliasExpr_) {
        Value a = aliasExpr_->eval(rt);
        if (a.isText())
            alias = upperAscii(trimBlanks(a.str()));
        else if (a.isNumber())
            alias = std::to_string(a.intValue());
        else
            return rt.raise(argumentError(1065, "&", {a}));
    }
    FieldProvider* fp = rt.fieldProvider();
    int prev = 0;
    // On success selectForEval stores the previously selected area in prev.
    if (!fp || !fp->selectForEval(alias, prev)) {
        // A numbered work area with nothing open still evaluates the expression.
        if (!allDigits(alias)) throw noAliasError(alias);
        return body_->eval(rt);
    }
    // The destructor puts the previous area back even when the body throws.
    struct Restore {
        FieldProvider* fp;
        int prev;
        ~Restore() { fp->restoreArea(prev); }
    } restore{fp, prev};
    return body_->eval(rt);
}

Value AssignNode::eval(Runtime& rt) {
    Value v = value_->eval(rt);
    // Compound forms need an existing variable, while a plain := creates it. The slot is resolved
    // only after the value is computed.
    if (!slot_) {
        if (op_ != 0) {
            slot_ = rt.variables().find(name_);
            if (!slot_) throw noVariableError(name_);
        } else {
            slot_ = &rt.variables().define(name_);
        }
    }
    // The variable is written only after the operator succeeds, so a failing compound assignment
    // leaves it unchanged.
    switch (op_) {
        // opAdd and opSub take their operands over, so they get a copy of the variable. Its stored
        // value stays intact if the operation throws.
        case '+': v = opAdd(rt, Value(*slot_), std::move(v)); break;
        case '-': v = opSub(rt, Value(*slot_), std::move(v)); break;
        case '*': v = opMul(rt, *slot_, v); break;
        case '/': v = opDiv(rt, *slot_, v); break;
        case '%': v = opMod(rt, *slot_, v); break;
        case '^': v = opPow(rt, *slot_, v); break;
        default: break;
    }
    *slot_ = v;
    return v;
}

Value IncDecNode::eval(Runtime& rt) {
    if (!slot_) slot_ = rt.variables().find(name_);
    if (!slot_) throw noVariableError(name_);
    Value before = *slot_;
    // With X = 5, both ++X and X++ leave 6 in X; the prefix form returns 6 and the postfix form
    // returns 5.
    Value after = inc_ ? opAdd(rt, Value(before), Value::integer(1)) : opSub(rt, Value(before), Value::integer(1));
    *slot_ = after;
    return prefix_ ? after : before;
}

Value UnaryNode::eval(Runtime& rt) {
    Value a = a_->eval(rt);
    switch (op_) {
        case UnOp::Negate: return opNegate(rt, a);
        case UnOp::Not: return opNot(rt, a);
        // Unary plus returns its operand unchanged without checking its type.
        case UnOp::Plus: break;
    }
    return a;
}

Value BinaryNode::eval(Runtime& rt) {
    Value a = a_->eval(rt);
    // When a is text and the appended literal fits the limit, b_ is never evaluated. Otherwise the
    // general path below runs.
    if (textLiteral_ && a.isText() && appendText(rt, a, *textLiteral_)) return a;
    const bool takesOver = op_ == BinOp::Add || op_ == BinOp::Sub;
    // Only the reading operators use the literal in place; + and - need a copy of b that they can
    // take over.
    if (literal_ && !takesOver) return reading(rt, a, *literal_);
    Value b = b_->eval(rt);
    switch (op_) {
        case BinOp::Add:
            // Joining texts appends to the left one where it lies.
            if (a.isText() && b.isText() && appendText(rt, a, b)) return a;
            // Mixed types, or texts over the length limit, go to opAdd with both operands handed
            // over.
            return opAdd(rt, std::move(a), std::move(b));
        case BinOp::Sub: return opSub(rt, std::move(a), std::move(b));
        default: return reading(rt, a, b);
    }
}

// Add and Sub never reach this method from eval, so their cases fall through to NIL.
Value BinaryNode::reading(Runtime& rt, const Value& a, const Value& b) const {
    switch (op_) {
        case BinOp::Mul: return opMul(rt, a, b);
        case BinOp::Div: return opDiv(rt, a, b);
        case BinOp::Mod: return opMod(rt, a, b);
        case BinOp::Pow: return opPow(rt, a, b);
        case BinOp::Contains: return opContains(rt, a, b);
        case BinOp::Add:
        case BinOp::Sub: break;
    }
    return Value();
}

Value CompareNode::eval(Runtime& rt) {
    // Both operands are always evaluated, left first; there is no short circuit for comparisons.
    Value a = a_->eval(rt);
    Value b = b_->eval(rt);
    return opCompare(rt, op_, a, b);
}

Value LogicNode::eval(Runtime& rt) {
    Value a = a_->eval(rt);
    // Only the left operand is checked. For example, .F. .AND. X returns .F. without evaluating X,
    // while .T. .AND. X returns X whatever its type.
    if (!a.isLogical()) conditionError(a);
    if (and_ ? !a.logical() : a.logical()) return a;
    return b_->eval(rt);
}

Value IIfNode::eval(Runtime& rt) {
    Value c = c_->eval(rt);
    if (!c.isLogical()) conditionError(c);
    // Only the chosen branch is evaluated; a missing branch yields NIL.
    if (c.logical()) return a_ ? a_->eval(rt) : Value();
    return b_ ? b_->eval(rt) : Value();
}

namespace {

// Used for one to five arguments. At construction it records which arguments are literals, so eval
// can copy them instead of evaluating their nodes.
template <std::size_t N>
class CallNodeN final : public CallNode {
public:
    CallNodeN(const Function* fn, std::vector<NodePtr> args) : CallNode(fn, std::move(args)) {
        for (std::size_t i = 0; i < N; ++i) literals_[i] = args_[i] ? args_[i]->literal() : nullptr;
    }
    Value eval(Runtime& rt) override {
        // The arguments are built in place (no default construction and move).
        struct Buffer {
            // Raw storage avoids constructing N NIL values first. built counts the values made, so
            // if an argument throws midway, the destructor destroys only those.
            alignas(Value) unsigned char raw[N * sizeof(Value)];
            std::size_t built = 0;
            Value* at(std::size_t i) { return reinterpret_cast<Value*>(raw) + i; }
            ~Buffer() {
                for (std::size_t i = 0; i < built; ++i) at(i)->~Value();
            }
        } buf;
        for (std::size_t i = 0; i < N; ++i) {
            if (literals_[i])
                new (buf.at(i)) Value(*literals_[i]);  // a copy: a function may take its argument over
            else if (args_[i])
                new (buf.at(i)) Value(args_[i]->eval(rt));
            else
                new (buf.at(i)) Value();
            // built is raised only after construction succeeds, which keeps the destructor count
            // exact.
            buf.built = i + 1;
        }
        // count() is N, including arguments that were left out and hold NIL.
        Args a(buf.at(0), static_cast<int>(N));
        return (*fn_)(rt, a);
    }

private:
    const Value* literals_[N];  // the arguments written as literals, copied without evaluating
};

class CallNode0 final : public CallNode {
public:
    CallNode0(const Function* fn, std::vector<NodePtr> args) : CallNode(fn, std::move(args)) {}
    Value eval(Runtime& rt) override {
        // With no storage and a count of 0, operator[] returns the shared NIL for any index.
        Args a(nullptr, 0);
        return (*fn_)(rt, a);
    }
};

class CallNodeMany final : public CallNode {
public:
    CallNodeMany(const Function* fn, std::vector<NodePtr> args) : CallNode(fn, std::move(args)) {}
    Value eval(Runtime& rt) override {
        // The buffer starts as NIL values; left-out arguments stay NIL and the others are filled
        // in order.
        std::vector<Value> buf(args_.size());
        for (std::size_t i = 0; i < args_.size(); ++i)
            if (args_[i]) buf[i] = args_[i]->eval(rt);
        Args a(buf.data(), static_cast<int>(buf.size()));
        return (*fn_)(rt, a);
    }
};

}  // namespace

// Picks the node by argument count: none, one to five on the stack, six or more on the heap.
NodePtr CallNode::make(const Function* fn, std::vector<NodePtr> args) {
    switch (args.size()) {
        case 0: return std::make_unique<CallNode0>(fn, std::move(args));
        case 1: return std::make_unique<CallNodeN<1>>(fn, std::move(args));
        case 2: return std::make_unique<CallNodeN<2>>(fn, std::move(args));
        case 3: return std::make_unique<CallNodeN<3>>(fn, std::move(args));
        case 4: return std::make_unique<CallNodeN<4>>(fn, std::move(args));
        case 5: return std::make_unique<CallNodeN<5>>(fn, std::move(args));
        default: return std::make_unique<CallNodeMany>(fn, std::move(args));
    }
}

Value SubscriptNode::eval(Runtime& rt) {
    Value a = array_->eval(rt);
    Value i = index_->eval(rt);
    // What is not an array, or an index that is not a number, is an argument error of the
    // access; an index outside 1..LEN() is the bound error, which cannot be substituted.
    if (!a.isArray() || !i.isNumber()) return rt.raise(argumentError(1068, "array access", {a, i}));
    const double n = i.num();
    // The test admits n in [1, LEN() + 1), and the index is then truncated. So 2.7 on a
    // three-element array reads element 2, 0.5 fails, and NaN fails because every comparison with
    // it is false.
    if (!(n >= 1 && n < static_cast<double>(a.length()) + 1)) throw boundError(1132, "array access", {a, i});
    return a.elements()[static_cast<std::size_t>(n) - 1];
}

Value ListNode::eval(Runtime& rt) {
    Value last;
    // An empty list evaluates to NIL.
    for (auto& item : items_) last = item->eval(rt);
    return last;
}

MacroNode::MacroNode(NodePtr text) : text_(std::move(text)) {}
MacroNode::~MacroNode() = default;

Value MacroNode::eval(Runtime& rt) {
    Value t = text_->eval(rt);
    if (!t.isText()) return rt.raise(argumentError(1065, "&", {t}));
    // The depth is counted before compiling, so a macro that expands into itself stops at
    // maxMacroDepth.
    MacroDepth guard(rt, t.str());
    // Recompiling only when the text changes lets a repeated macro keep its compiled tree and that
    // tree's caches.
    if (!compiled_ || t.str() != lastText_) {
        compiled_ = std::make_unique<Expression>(Expression::compile(rt, t.str()));
        lastText_ = t.str();
    }
    return compiled_->eval();
}

}  // namespace xbase::detail
