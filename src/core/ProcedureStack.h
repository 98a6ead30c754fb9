#pragma once
// The names of the system's procedures now running (PROCESS, PROGETU, PROPRN, ...),
// innermost last, so that the error report can list its "Stack Calls". A guard at the
// entry of each named procedure pushes its name and pops it on the way out, exceptions
// included; it costs a vector push and pop. An error leaves its procedures before the
// handler sees it (the exception unwinds them), so the stack as it stood when the error
// was raised is kept until the handler takes it.
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace core {

struct ProcedureFrame {
    const char* name;    // the procedure's name, upper case
    const char* module;  // source file name without folders
    int line;            // line of the guard
};

class ProcedureStack {
public:
    void push(const ProcedureFrame& f) {
        if (std::uncaught_exceptions() == 0) atError_.clear();  // an earlier error was handled
        frames_.push_back(f);
    }
    void pop() {
        if (!frames_.empty()) frames_.pop_back();
    }
    // A guard leaves because of an exception: the first one keeps the whole stack, and
    // lets `keepAtError` keep what else the report shows of that moment (the open tables,
    // which the screens being left close on their way out). It must not throw.
    void unwinding() {
        if (!atError_.empty()) return;
        atError_ = frames_;
        if (keepAtError) keepAtError();
    }
    std::function<void()> keepAtError;
    // True when the error being handled unwound procedures and their stack was kept
    // (takeCallersAtError() then gives that stack).
    bool keptAtError() const { return !atError_.empty() && atError_.size() >= frames_.size(); }
    // The calling levels when the error being handled was raised, innermost first (the
    // present stack when no error unwound it); forgets the kept stack.
    std::vector<ProcedureFrame> takeCallersAtError() {
        std::vector<ProcedureFrame> f = atError_.size() >= frames_.size() ? atError_ : frames_;
        atError_.clear();
        return std::vector<ProcedureFrame>(f.rbegin(), f.rend());
    }
    // Innermost first, as the report lists the calling levels from the handler outward.
    std::vector<ProcedureFrame> callers() const {
        return std::vector<ProcedureFrame>(frames_.rbegin(), frames_.rend());
    }
    std::size_t depth() const { return frames_.size(); }

private:
    std::vector<ProcedureFrame> frames_;
    std::vector<ProcedureFrame> atError_;
};

class ProcedureGuard {
public:
    ProcedureGuard(ProcedureStack& stack, const ProcedureFrame& frame)
        : stack_(stack), exceptions_(std::uncaught_exceptions()) {
        stack_.push(frame);
    }
    ~ProcedureGuard() {
        if (std::uncaught_exceptions() > exceptions_) stack_.unwinding();
        stack_.pop();
    }
    ProcedureGuard(const ProcedureGuard&) = delete;
    ProcedureGuard& operator=(const ProcedureGuard&) = delete;

private:
    ProcedureStack& stack_;
    int exceptions_;
};

// The file name part of __FILE__, at compile time.
constexpr const char* baseName(const char* path) {
    const char* b = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') b = p + 1;
    return b;
}

}  // namespace core

// At the entry of a named procedure: TS_PROCEDURE(cx.procedures(), "PROCESS");
#define TS_PROCEDURE_CAT2(a, b) a##b
#define TS_PROCEDURE_CAT(a, b) TS_PROCEDURE_CAT2(a, b)
#define TS_PROCEDURE(stack, name)                                    \
    ::core::ProcedureGuard TS_PROCEDURE_CAT(tsProcGuard_, __LINE__)( \
        (stack), ::core::ProcedureFrame{(name), ::core::baseName(__FILE__), __LINE__})
