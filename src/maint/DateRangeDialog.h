#pragma once
// The "START" / "STOP" dates of the weighing backup and deletion, with OK and CANCEL.
#include <QDateEdit>
#include <QDialog>
#include <cstdint>
#include <string_view>

namespace maint {

class DateRangeDialog : public QDialog {
public:
    DateRangeDialog(std::string_view title, std::int32_t today, QWidget* parent);
    QDateEdit* start() const { return start_; }
    QDateEdit* stop() const { return stop_; }
    std::int32_t startDay() const;
    std::int32_t stopDay() const;

private:
    QDateEdit* start_;
    QDateEdit* stop_;
};

}  // namespace maint
