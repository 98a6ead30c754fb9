#pragma once
// The print preview of a printed job: the pages as the printer will print them, and the
// keys to print them. PRINT (Ctrl+P, or Enter: it is the default button) prints on the
// preview's printer, or asks for a printer or a file when the preview has none; PRINTER
// always asks (another printer, or a file); CLOSE (Esc) closes without printing.
// Whether anything was printed is what the job's copy counts on.
#include <QDialog>
#include <functional>

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace ui {

class PrintPreview final : public QDialog {
    Q_OBJECT
public:
    // `draw` paints the pages on the printer it is given: the preview's own (a picture
    // engine) to show them, the real one to print them.
    PrintPreview(QPrinter& printer, std::function<void(QPrinter*)> draw, QWidget* parent = nullptr);

    // True once the pages went to a printer or a file.
    bool printed() const { return printed_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* printerButton() const { return choose_; }
    QPrintPreviewWidget* preview() const { return preview_; }

    // The printer dialog; false when cancelled. Replaceable in tests.
    std::function<bool(QPrinter&)> choosePrinter;

    // Prints on the preview's printer (asking first when it has none); PRINTER's action
    // when `ask`.
    void print(bool ask = false);

private:
    QPrinter& printer_;
    std::function<void(QPrinter*)> draw_;
    QPrintPreviewWidget* preview_;
    QPushButton* print_;
    QPushButton* choose_;
    bool printed_ = false;
};

}  // namespace ui
