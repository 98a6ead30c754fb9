#pragma once
// The Qt application the PDF print jobs need (fonts, painting), made once for the test
// program on the offscreen platform unless another is set.
#include <QGuiApplication>

namespace reportstest {

inline void pdfApp() {
    if (QGuiApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "reports_pdf_test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

}  // namespace reportstest
