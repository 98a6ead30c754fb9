#pragma once
// Index and relation keys written as any expression of the expression language (the
// forms KeyExpression compiles itself cover the system's own keys; sites may write
// others, such as UPPER(LEFT(NAME,20)) or a key with STR(W1-W2,10)). The expression is
// evaluated with its field names, bare or after one of the table's own names (KeyOwner),
// read from the record the key is for; other aliases reach the work areas through the
// runtime's usual field provider. The key's type and length are those of its value on a
// blank record, as the reference runtime decides them.
#include <string_view>

#include "store/KeyExpression.h"

namespace xbase {
class Runtime;
}

namespace store {

class RuntimeKeyCompiler final : public KeyCompiler {
public:
    explicit RuntimeKeyCompiler(xbase::Runtime& rt) : rt_(rt) {}
    // Throws the runtime's error for an expression that does not compile or evaluate, and
    // EG_DATAWIDTH for a key that is empty or longer than 256 bytes.
    std::unique_ptr<KeyExpression> compile(std::string_view text, const DbfFile& table, const KeyOwner& owner) override;

private:
    xbase::Runtime& rt_;
};

}  // namespace store
