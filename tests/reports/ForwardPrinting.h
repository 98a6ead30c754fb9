#pragma once
// A print job port that hands the jobs to another (the fixture's recording printing), for
// views that make their own job, and that can look at things as the job ends (the moment
// the print preview shows).
#include <functional>

#include "ports/Printing.h"

namespace reportstest {

class ForwardPrinting final : public ports::Printing {
public:
    explicit ForwardPrinting(ports::Printing& to) : to_(to) {}
    std::function<void()> onEnd;
    ports::Canvas* begin(const ports::PrintRequest& r) override { return to_.begin(r); }
    bool end() override {
        if (onEnd) onEnd();
        return to_.end();
    }
    void abandon() override { to_.abandon(); }

private:
    ports::Printing& to_;
};

}  // namespace reportstest
