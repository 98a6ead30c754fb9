/*
 * Fills the function registry by running seven group registrations in turn, from the string
 * functions through to the calculation ones.
 */
#include "xbase/Runtime.h"
#include "xbase/functions/Support.h"

namespace xbase {

void registerBuiltinFunctions(FunctionRegistry& r) {
    fn::registerStringFunctions(r);
    fn::registerNumberFunctions(r);
    fn::registerDateFunctions(r);
    fn::registerTimeFunctions(r);
    fn::registerMiscFunctions(r);
    fn::registerThaiFunctions(r);
    fn::registerCalculationFunctions(r);
}

}  // namespace xbase
