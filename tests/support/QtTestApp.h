#pragma once
// The Qt side of the tests: one application object for the whole test program, on the
// offscreen platform unless another is set, and a way to act on the next modal dialog a
// call opens.
#include <QApplication>
#include <QWidget>
#include <functional>

namespace testsupport {

// Made on first use and kept until the process ends.
QApplication& qtApp();

// Runs `f` on the next modal dialog that opens (a nested one: the next one over `over`),
// once it is the active window, so that focus moves and the checks they run behave as
// for an operator.
void onNextDialog(std::function<void(QWidget*)> f, QWidget* over = nullptr);

}  // namespace testsupport
