#pragma once
// The file-maintenance screens the main window runs: FILE INDEX, the weighing backup,
// deletion and restore, the code-table backup and restore, and the text editor.
#include <QWidget>

#include "core/Context.h"

namespace maint {

void runFileIndex(core::Context& cx, QWidget* parent);
void runWeighingBackup(core::Context& cx, QWidget* parent);
void runFileDelete(core::Context& cx, QWidget* parent);
void runWeighingRestore(core::Context& cx, QWidget* parent);
void runTableBackup(core::Context& cx, QWidget* parent);
void runTableRestore(core::Context& cx, QWidget* parent);
void runTextEdit(core::Context& cx, QWidget* parent);

}  // namespace maint
