#pragma once
// What the weighing screen calls for a weight: runs the reading dialog over `parent` and
// gives the outcome (the accepted weight and scale number, or none after a cancel or a
// lost signal, which the operator has been told about).
#include "scale/ReadingSession.h"

class QWidget;

namespace scale {

ReadingOutcome readWeight(const ScaleSettings& settings, ReadingServices services, ports::Ui& ui, QWidget* parent);

}  // namespace scale
