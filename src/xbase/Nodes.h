#pragma once
// The tree a compiled expression is evaluated from. Internal to the expression compiler;
// other code uses Expression.
#include <memory>
#include <string>
#include <vector>

#include "xbase/FieldProvider.h"
#include "xbase/Functions.h"
#include "xbase/Operators.h"
#include "xbase/Value.h"

namespace xbase {

class Runtime;
class Expression;

namespace detail {

class Node {
public:
    virtual ~Node() = default;
    virtual Value eval(Runtime& rt) = 0;
    // The value of a literal (after folding), else nullptr.
    virtual const Value* literal() const { return nullptr; }
    // For TYPE(): the node reads a memo field.
    virtual bool readsMemo(Runtime&) const { return false; }
    int depth = 1;  // height of the subtree
};
using NodePtr = std::unique_ptr<Node>;

class LiteralNode final : public Node {
public:
    explicit LiteralNode(Value v) : v_(std::move(v)) {}
    Value eval(Runtime&) override { return v_; }
    const Value* literal() const override { return &v_; }

private:
    Value v_;
};

// A bare name: a field of the selected work area, else a working variable.
class NameNode final : public Node {
public:
    explicit NameNode(std::string name) : name_(std::move(name)) {}
    Value eval(Runtime& rt) override;
    bool readsMemo(Runtime& rt) const override;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    FieldCache cache_;
    Value* slot_ = nullptr;
};

// alias->name with the alias written as a name or a number; M-> and MEMVAR-> name a
// working variable, FIELD-> a field of the selected work area.
class AliasFieldNode final : public Node {
public:
    AliasFieldNode(std::string alias, std::string field);
    Value eval(Runtime& rt) override;
    bool readsMemo(Runtime& rt) const override;
    // For M->name: the working variable's name; otherwise nullptr.
    const std::string* memvarName() const { return memvar_ ? &field_ : nullptr; }

private:
    std::string alias_;
    std::string field_;
    bool memvar_ = false;
    FieldCache cache_;
    Value* slot_ = nullptr;
};

// ( expr )->name: the alias is computed.
class DynAliasFieldNode final : public Node {
public:
    DynAliasFieldNode(NodePtr alias, std::string field) : alias_(std::move(alias)), field_(std::move(field)) {}
    Value eval(Runtime& rt) override;

private:
    NodePtr alias_;
    std::string field_;
    FieldCache cache_;
};

// alias->( expr ): the expression evaluated with that work area selected.
class AliasEvalNode final : public Node {
public:
    AliasEvalNode(std::string alias, NodePtr aliasExpr, NodePtr body)
        : alias_(std::move(alias)), aliasExpr_(std::move(aliasExpr)), body_(std::move(body)) {}
    Value eval(Runtime& rt) override;

private:
    std::string alias_;
    NodePtr aliasExpr_;  // set when the alias is computed
    NodePtr body_;
};

// name := value, and the compound forms (+= -= *= /= %= ^=); the working variable is
// made when missing.
class AssignNode final : public Node {
public:
    AssignNode(std::string name, int op, NodePtr value) : name_(std::move(name)), op_(op), value_(std::move(value)) {}
    Value eval(Runtime& rt) override;

private:
    std::string name_;
    int op_;  // 0 plain, else the operator character: + - * / % ^
    NodePtr value_;
    Value* slot_ = nullptr;
};

class IncDecNode final : public Node {
public:
    IncDecNode(std::string name, bool inc, bool prefix) : name_(std::move(name)), inc_(inc), prefix_(prefix) {}
    Value eval(Runtime& rt) override;

private:
    std::string name_;
    bool inc_;
    bool prefix_;
    Value* slot_ = nullptr;
};

enum class UnOp { Negate, Plus, Not };

class UnaryNode final : public Node {
public:
    UnaryNode(UnOp op, NodePtr a) : op_(op), a_(std::move(a)) {}
    Value eval(Runtime& rt) override;

private:
    UnOp op_;
    NodePtr a_;
};

enum class BinOp { Add, Sub, Mul, Div, Mod, Pow, Contains };

class BinaryNode final : public Node {
public:
    BinaryNode(BinOp op, NodePtr a, NodePtr b) : op_(op), a_(std::move(a)), b_(std::move(b)) {
        literal_ = b_->literal();
        textLiteral_ = op_ == BinOp::Add && literal_ && literal_->isText() ? literal_ : nullptr;
    }
    Value eval(Runtime& rt) override;

private:
    // The operators that only read their operands (all but + and -, which take theirs
    // over); a literal right operand is used where it stands.
    Value reading(Runtime& rt, const Value& a, const Value& b) const;

    BinOp op_;
    NodePtr a_, b_;
    const Value* literal_;      // b when it is a literal
    const Value* textLiteral_;  // b when it is a text literal of a +: appended without a copy
};

class CompareNode final : public Node {
public:
    CompareNode(CmpOp op, NodePtr a, NodePtr b) : op_(op), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Runtime& rt) override;

private:
    CmpOp op_;
    NodePtr a_, b_;
};

// .AND. / .OR.: the left operand must be logical; the right one is returned as it is and
// only evaluated when the left does not decide.
class LogicNode final : public Node {
public:
    LogicNode(bool isAnd, NodePtr a, NodePtr b) : and_(isAnd), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Runtime& rt) override;

private:
    bool and_;
    NodePtr a_, b_;
};

class IIfNode final : public Node {
public:
    IIfNode(NodePtr c, NodePtr a, NodePtr b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Runtime& rt) override;

private:
    NodePtr c_, a_, b_;
};

// A function call; the arguments are evaluated into a buffer on the stack sized for the
// call (N arguments), larger calls use the heap.
class CallNode : public Node {
public:
    static NodePtr make(const Function* fn, std::vector<NodePtr> args);

protected:
    CallNode(const Function* fn, std::vector<NodePtr> args) : fn_(fn), args_(std::move(args)) {}
    const Function* fn_;
    std::vector<NodePtr> args_;  // null for an argument left out
};

// array[index]: the element, numbered from 1.
class SubscriptNode final : public Node {
public:
    SubscriptNode(NodePtr array, NodePtr index) : array_(std::move(array)), index_(std::move(index)) {}
    Value eval(Runtime& rt) override;

private:
    NodePtr array_, index_;
};

// ( a, b, c ): each evaluated in turn, the last one's value is the result.
class ListNode final : public Node {
public:
    explicit ListNode(std::vector<NodePtr> items) : items_(std::move(items)) {}
    Value eval(Runtime& rt) override;

private:
    std::vector<NodePtr> items_;
};

// &name or &( expr ): the text is compiled and evaluated at run time.
class MacroNode final : public Node {
public:
    explicit MacroNode(NodePtr text);
    ~MacroNode() override;
    Value eval(Runtime& rt) override;

private:
    NodePtr text_;
    std::string lastText_;
    std::unique_ptr<Expression> compiled_;
};

}  // namespace detail
}  // namespace xbase
