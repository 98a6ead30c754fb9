#pragma once
// Plays ticket script lines onto a page, one line at a time (the columns: ScriptLine.h).
//
//   FONTn / SAYRn  row col expr   the text with its left edge at the column
//   SAYLn          row col expr   the text ending at the column (never left of 0)
//   SAYCn          row col expr   the text centred on the column (never left of 0)
//   LINE1..LINE3   row col row2 col2   a line with pen 1..3
//   IMAGE          row col expr   a bitmap at its own size: a file, else one of the site's
//                                 pictures (the bitmaps folder of CDRV1)
//   WMFIM file / RAWIM file       a metafile played over the page / bytes for the printer
//   PSIZE          row col        custom paper: converted row = width, converted column =
//                                 length, in tenths of a millimetre
//
// n selects ticket font 1 or 2, anything else font 3. Rows and columns are hundredths of
// an inch, converted with the page's dots per inch. Text expressions must give text.
#include <string_view>

#include "core/Context.h"
#include "ports/Canvas.h"
#include "ticket/ScriptLine.h"
#include "ticket/TicketStyle.h"

namespace ticket {

class ScriptPlayer {
public:
    ScriptPlayer(core::Context& cx, ports::Canvas& canvas, TicketStyle style);

    // Acts on one script line; throws xbase::Error when its expression fails or a text
    // command's value is not text.
    void play(std::string_view line);

    // Largest metafile or raw file a script may name.
    static constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

private:
    void say(const ScriptLine& l);
    void image(const ScriptLine& l);
    void metafile(const ScriptLine& l);
    void raw(const ScriptLine& l);
    std::string textValue(const ScriptLine& l, const char* operation);

    core::Context& cx_;
    ports::Canvas& canvas_;
    TicketStyle style_;
};

}  // namespace ticket
