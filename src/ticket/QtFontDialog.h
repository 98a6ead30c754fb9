#pragma once
// The platform's font dialog for FONTSEL: the offered height is taken in pixels of the
// screen (the logical units of the other platform's screen), the chosen font is given
// back as a character height in those units, with width 0 (the dialog chooses none). The
// face offered is the one that prints for the stored name.
#include <QPointer>
#include <QWidget>

#include "ticket/FontSel.h"

namespace ticket {

class QtFontDialog final : public FontDialog {
public:
    explicit QtFontDialog(QWidget* parent) : parent_(parent) {}
    std::optional<FontChoice> choose(const FontChoice& offered) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace ticket
