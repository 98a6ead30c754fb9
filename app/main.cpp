// The truckscale program. Until the shell lands this opens the main window only.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("TRUCK SCALE");
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
