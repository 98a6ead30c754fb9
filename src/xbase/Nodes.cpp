#include "xbase/Nodes.h"

#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/Numbers.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

namespace xbase::detail {

namespace {

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// Why alias->field failed: an alias with no table (1002), or a field that is not there
// (1003, also for a numbered work area with nothing open).
[[noreturn]] void fieldFailure(Runtime& rt, const std::string& alias, const std::string& field) {
    if (alias.empty() || allDigits(alias)) throw noVariableError(field);
    if (FieldProvider* fp = rt.fieldProvider()) {
        int prev = 0;
        if (fp->selectForEval(alias, prev)) {
            fp->restoreArea(prev);
            throw noVariableError(field);
        }
    }
    throw noAliasError(alias);
}

Value readAliased(Runtime& rt, const std::string& alias, const std::string& field, FieldCache& cache) {
    Value out;
    if (FieldProvider* fp = rt.fieldProvider())
        if (fp->readField(alias, field, cache, out)) return out;
    fieldFailure(rt, alias, field);
}

bool isMemvarAlias(std::string_view a) { return a == "M" || a == "MEMVAR"; }

[[noreturn]] void conditionError(const Value& v) {
    Error e = argumentError(1066, "conditional", {v});
    e.canSubstitute = false;
    throw e;
}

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
    if (FieldProvider* fp = rt.fieldProvider()) {
        Value out;
        if (fp->readField({}, name_, cache_, out)) return out;
    }
    if (!slot_) slot_ = rt.variables().find(name_);
    if (slot_) return *slot_;
    throw noVariableError(name_);
}

bool NameNode::readsMemo(Runtime& rt) const {
    FieldProvider* fp = rt.fieldProvider();
    return fp && fp->isMemoField({}, name_);
}

AliasFieldNode::AliasFieldNode(std::string alias, std::string field)
    : alias_(std::move(alias)), field_(std::move(field)) {
    memvar_ = isMemvarAlias(alias_);
    if (alias_ == "FIELD" || alias_ == "_FIELD") alias_.clear();
}

Value AliasFieldNode::eval(Runtime& rt) {
    if (memvar_) {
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
        alias = upperAscii(trimBlanks(a.str()));
    } else if (a.isNumber()) {
        alias = std::to_string(a.intValue());
    } else {
        return rt.raise(argumentError(1065, "&", {a, Value::text(field_)}));
    }
    if (isMemvarAlias(alias)) {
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
    if (!fp || !fp->selectForEval(alias, prev)) {
        // A numbered work area with nothing open still evaluates the expression.
        if (!allDigits(alias)) throw noAliasError(alias);
        return body_->eval(rt);
    }
    struct Restore {
        FieldProvider* fp;
        int prev;
        ~Restore() { fp->restoreArea(prev); }
    } restore{fp, prev};
    return body_->eval(rt);
}

Value AssignNode::eval(Runtime& rt) {
    Value v = value_->eval(rt);
    if (!slot_) {
        if (op_ != 0) {
            slot_ = rt.variables().find(name_);
            if (!slot_) throw noVariableError(name_);
        } else {
            slot_ = &rt.variables().define(name_);
        }
    }
    switch (op_) {
        case '+': v = opAdd(rt, *slot_, std::move(v)); break;
        case '-': v = opSub(rt, *slot_, std::move(v)); break;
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
    Value after = inc_ ? opAdd(rt, before, Value::integer(1)) : opSub(rt, before, Value::integer(1));
    *slot_ = after;
    return prefix_ ? after : before;
}

Value UnaryNode::eval(Runtime& rt) {
    Value a = a_->eval(rt);
    switch (op_) {
        case UnOp::Negate: return opNegate(rt, std::move(a));
        case UnOp::Not: return opNot(rt, a);
        case UnOp::Plus: break;
    }
    return a;
}

Value BinaryNode::eval(Runtime& rt) {
    Value a = a_->eval(rt);
    Value b = b_->eval(rt);
    switch (op_) {
        case BinOp::Add: return opAdd(rt, std::move(a), std::move(b));
        case BinOp::Sub: return opSub(rt, std::move(a), std::move(b));
        case BinOp::Mul: return opMul(rt, a, b);
        case BinOp::Div: return opDiv(rt, a, b);
        case BinOp::Mod: return opMod(rt, a, b);
        case BinOp::Pow: return opPow(rt, a, b);
        case BinOp::Contains: return opContains(rt, a, b);
    }
    return Value();
}

Value CompareNode::eval(Runtime& rt) {
    Value a = a_->eval(rt);
    Value b = b_->eval(rt);
    return opCompare(rt, op_, a, b);
}

Value LogicNode::eval(Runtime& rt) {
    Value a = a_->eval(rt);
    if (!a.isLogical()) conditionError(a);
    if (and_ ? !a.logical() : a.logical()) return a;
    return b_->eval(rt);
}

Value IIfNode::eval(Runtime& rt) {
    Value c = c_->eval(rt);
    if (!c.isLogical()) conditionError(c);
    if (c.logical()) return a_ ? a_->eval(rt) : Value();
    return b_ ? b_->eval(rt) : Value();
}

Value CallNode::eval(Runtime& rt) {
    const std::size_t n = args_.size();
    if (n <= 6) {
        Value buf[6];
        for (std::size_t i = 0; i < n; ++i)
            if (args_[i]) buf[i] = args_[i]->eval(rt);
        Args a(buf, static_cast<int>(n));
        return (*fn_)(rt, a);
    }
    std::vector<Value> buf(n);
    for (std::size_t i = 0; i < n; ++i)
        if (args_[i]) buf[i] = args_[i]->eval(rt);
    Args a(buf.data(), static_cast<int>(n));
    return (*fn_)(rt, a);
}

Value ListNode::eval(Runtime& rt) {
    Value last;
    for (auto& item : items_) last = item->eval(rt);
    return last;
}

MacroNode::MacroNode(NodePtr text) : text_(std::move(text)) {}
MacroNode::~MacroNode() = default;

Value MacroNode::eval(Runtime& rt) {
    Value t = text_->eval(rt);
    if (!t.isText()) return rt.raise(argumentError(1065, "&", {t}));
    MacroDepth guard(rt, t.str());
    if (!compiled_ || t.str() != lastText_) {
        compiled_ = std::make_unique<Expression>(Expression::compile(rt, t.str()));
        lastText_ = t.str();
    }
    return compiled_->eval();
}

}  // namespace xbase::detail
