#include "scale/ReadWeight.h"

#include "scale/WeightReadingDialog.h"

namespace scale {

ReadingOutcome readWeight(const ScaleSettings& settings, ReadingServices services, ports::Ui& ui, QWidget* parent) {
    ReadingSession session(settings, services);
    session.open();
    if (!session.LEXIT()) {  // a port that cannot be opened ends the reading at once
        WeightReadingDialog dialog(session, parent);
        dialog.exec();
    }
    return session.close(ui);
}

}  // namespace scale
