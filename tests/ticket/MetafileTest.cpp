// Metafiles and bitmaps on the recording canvas: records built byte by byte, played, and
// damaged ones that must stop cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Pictures.h"
#include "ports/RecordingCanvas.h"
#include "ticket/Bitmap.h"
#include "ticket/Metafile.h"
#include "xbase/Cp874.h"

namespace {

using namespace tickettest;
using K = ports::CanvasOp::Kind;

// ---------------------------------------------------------------- WMF builder

class Wmf {
public:
    // With placeable set, bytes() puts the placeable prefix ahead of the standard header.
    explicit Wmf(bool placeable = false) : placeable_(placeable) {}
    // A record: function number and its 16-bit parameters.
    Wmf& rec(std::uint16_t fn, std::vector<std::int32_t> words, const std::string& tail = {}) {
        // Each parameter is cut to its low 16 bits, so negative values are stored in two's
        // complement. A trailing string is padded to an even length. The size field counts 16-bit
        // words including the 3-word record header, so a MOVETO with 2 words has size 5.
        std::string r;
        std::string params;
        for (std::int32_t w : words) put16(params, static_cast<std::uint32_t>(w) & 0xFFFF);
        params += tail;
        if (params.size() % 2) params += '\0';
        put32(r, static_cast<std::uint32_t>(3 + params.size() / 2));
        put16(r, fn);
        body_ += r + params;
        return *this;
    }
    std::string bytes(bool withEof = true) const {
        std::string body = body_;
        // The end-of-file record is the 3-word header alone, with function 0. The damage test
        // leaves it off so that it can cut the data anywhere.
        if (withEof) {
            put32(body, 3);
            put16(body, 0);
        }
        std::string h;
        if (placeable_) {
            put32(h, 0x9AC6CDD7u);
            h.append(18, '\0');
        }
        // Standard header: type 1, a header of 9 words, version 0x300, then the file size in
        // words. The size covers the 18-byte header and the body but not the placeable prefix.
        // After that come 8 object slots, a largest-record field of 0 and a zero field.
        put16(h, 1);
        put16(h, 9);
        put16(h, 0x300);
        put32(h, static_cast<std::uint32_t>((18 + body.size()) / 2));
        put16(h, 8);
        put32(h, 0);
        put16(h, 0);
        return h + body;
    }

private:
    bool placeable_;
    std::string body_;
};

// ---------------------------------------------------------------- EMF builder

class Emf {
public:
    // The first record is the EMF header: bounds, frame, the " EMF" signature and zeros for the
    // rest. Playback can start only on a stream that opens this way.
    Emf() {
        std::string h;
        for (int i = 0; i < 4; ++i) put32(h, 0);   // bounds
        for (int i = 0; i < 4; ++i) put32(h, 0);   // frame
        put32(h, 0x464D4520u);                     // " EMF"
        for (int i = 0; i < 12; ++i) put32(h, 0);  // the rest of the header
        rec(1, h);
    }
    Emf& rec(std::uint32_t type, const std::string& data) {
        // Record data is padded to a multiple of 4, and the size counts the 8-byte type and size
        // fields as well.
        std::string d = data;
        while (d.size() % 4) d += '\0';
        put32(body_, type);
        put32(body_, static_cast<std::uint32_t>(8 + d.size()));
        body_ += d;
        return *this;
    }
    Emf& rec(std::uint32_t type) { return rec(type, std::string()); }
    // dw writes each value as a 32-bit little-endian word, which is how most EMF records here
    // carry their parameters.
    Emf& dw(std::uint32_t type, std::vector<std::int32_t> dwords) {
        std::string d;
        for (std::int32_t v : dwords) put32(d, static_cast<std::uint32_t>(v));
        return rec(type, d);
    }
    std::string bytes() const {
        std::string b = body_;
        // The closing record is type 14 with a size of 20 bytes: no palette entries, no offset,
        // and a last size of 0.
        put32(b, 14);
        put32(b, 20);
        put32(b, 0);
        put32(b, 0);
        put32(b, 0);
        return b;
    }

private:
    std::string body_;
};

// play expects playback to succeed and returns the canvas's op lines, which are drawn at the given
// resolution.
std::vector<std::string> play(const std::string& bytes, bool emf, int dpi = 200) {
    ports::RecordingCanvas c(dpi, dpi);
    EXPECT_TRUE(ticket::playMetafile(bytes, emf, c));
    return c.lines();
}

// Font records carry the face name in a fixed 32-byte field, padded with NULs.
std::string fontFace(const char* face) {
    std::string f(face);
    f.resize(32, '\0');
    return f;
}

TEST(Wmf, ShapesPensBrushesAndTheObjectTable) {
    Wmf w(true);
    // WMF coordinates are given y first. Colours are two words, low word first: 0x3322, 0x0011 is
    // red 0x22 = 34, green 0x33 = 51, blue 0x11 = 17. The first line is drawn before any pen is
    // selected, so it shows "pen 0".
    w.rec(0x0214, {20, 10})                 // MOVETO y, x
        .rec(0x0213, {20, 110})             // LINETO
        .rec(0x02FA, {0, 3, 0, 0x00FF, 0})  // pen 0: solid, 3 wide, red
        .rec(0x02FC, {1, 0, 0, 0})          // brush 1: hollow
        .rec(0x012D, {0})
        .rec(0x012D, {1})
        .rec(0x041B, {60, 50, 40, 10})      // RECTANGLE bottom, right, top, left
        .rec(0x01F0, {0})                   // delete the pen: slot 0 is free again
        .rec(0x02FC, {0, 0x3322, 0x11, 0})  // brush in slot 0: solid rgb(34,51,17)
        .rec(0x012D, {0})
        .rec(0x0418, {90, 80, 70, 60})                          // ELLIPSE
        .rec(0x0324, {3, 0, 0, 10, 0, 10, 10})                  // POLYGON of 3
        .rec(0x0325, {2, 1, 2, 3, 4})                           // POLYLINE of 2
        .rec(0x0538, {2, 3, 2, 0, 0, 5, 0, 5, 5, 7, 7, 8, 8});  // POLYPOLYGON: a triangle and a line
    // After the pen's slot is deleted, the pen already selected keeps drawing: every later shape
    // still has pen 3 red. Only the hollow brush is replaced, by the solid brush now created in
    // slot 0.
    EXPECT_EQ(play(w.bytes(), false), (std::vector<std::string>{
                                          "line 10,20 110,20 pen 0",
                                          "rectangle 10,40 50,60 pen 3 rgb(255,0,0)",
                                          "ellipse 60,70 80,90 pen 3 rgb(255,0,0) fill rgb(34,51,17)",
                                          "polygon 0,0 10,0 10,10 pen 3 rgb(255,0,0) fill rgb(34,51,17)",
                                          "polyline 1,2 3,4 pen 3 rgb(255,0,0)",
                                          "polygon 0,0 5,0 5,5 pen 3 rgb(255,0,0) fill rgb(34,51,17)",
                                          "polygon 7,7 8,8 pen 3 rgb(255,0,0) fill rgb(34,51,17)",
                                      }));
}

TEST(Wmf, TextFontsAndAlignment) {
    // The Thai text is passed through as CP874 bytes. ops[1].bytes must match them exactly,
    // without any conversion.
    std::string thai = xbase::utf8ToCp874("ใบชั่ง");
    Wmf w;
    // The font record holds the height -40, then width, escapement, orientation, weight 700 and a
    // word whose low byte sets italic. After the parameters comes the padded face name.
    w.rec(0x02FB, {-40, 0, 0, 0, 700, 0x0001, 0, 0, 0}, fontFace("Tahoma"))  // bold italic, 40 high
        .rec(0x012D, {0})
        .rec(0x0209, {0x00FF, 0x0000})                                                     // text colour red
        .rec(0x0521, {3}, std::string("ABC") + '\0' + std::string("\x64\x00\x0a\x00", 4))  // TEXTOUT at (10,100)
        .rec(0x012E, {24 | 2})                                                             // baseline, right
        .rec(0x0A32, {200, 300, static_cast<std::int32_t>(thai.size()), 0}, thai);         // EXTTEXTOUT y=200 x=300
    ports::RecordingCanvas c(200, 200);
    ASSERT_TRUE(ticket::playMetafile(w.bytes(), false, c));
    const auto& ops = c.pages[0].ops;
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].describe(), "text 10,100 left 'ABC' Tahoma 0x-40");
    EXPECT_EQ(ops[0].font.weight, 700);
    EXPECT_TRUE(ops[0].font.italic);
    EXPECT_EQ(ops[0].color, (ports::Color{255, 0, 0}));
    EXPECT_EQ(ops[1].bytes, thai);
    EXPECT_EQ(ops[1].align, ports::Align::Right);
    EXPECT_EQ(ops[1].y, 200 - 40) << "the baseline lies one ascent below the top";
    EXPECT_EQ(ops[1].x, 300);
}

TEST(Wmf, MappingModesScaleToThePage) {
    // Anisotropic: window 0..1000 onto viewport 0..500 and 0..250; a hundredth-of-an-inch
    // mode counts y upwards.
    Wmf a;
    // Mapping mode 8 is anisotropic. The window starts at x = 100 and spans 1000, the viewport
    // spans 500 wide and 250 high. So (100,0)–(1100,1000) maps to (0,0)–(500,250), and the pen
    // width 4 is scaled by the same x ratio to 2.
    a.rec(0x0103, {8})
        .rec(0x020C, {1000, 1000})
        .rec(0x020E, {250, 500})
        .rec(0x020B, {0, 100})
        .rec(0x02FA, {0, 4, 0, 0, 0})
        .rec(0x012D, {0})
        .rec(0x0214, {0, 100})
        .rec(0x0213, {1000, 1100});
    EXPECT_EQ(play(a.bytes(), false), std::vector<std::string>{"line 0,0 500,250 pen 2"});
    Wmf e;
    // Mode 4 is in hundredths of an inch, with y growing upwards. At 300 dpi, x = 100 becomes 300
    // and y = -100 becomes 300 dots down the page.
    e.rec(0x0103, {4}).rec(0x0214, {-100, 0}).rec(0x0213, {-100, 100});
    EXPECT_EQ(play(e.bytes(), false, 300), std::vector<std::string>{"line 0,300 300,300 pen 0"});
}

TEST(Wmf, BitmapsAndSavedStates) {
    std::string dib = makeDib(4, 2, 9, 9, 9);
    // The raster operation takes two words, low word first. A source of 4×2 is stretched onto a
    // destination of 40×20 at (5,7). The line checked below shows the DIB grown by a 14-byte file
    // header.
    std::vector<std::int32_t> head = {0x0020, 0x00CC, 0,  2, 4, 0,
                                      0,      20,     40, 7, 5};  // rop, usage, src h w y x, dest h w y x
    Wmf w;
    // SAVEDC and RESTOREDC -1 bracket the window-origin change. The first line is shifted by 50;
    // the second, drawn after the restore, is not.
    w.rec(0x0F43, head, dib)
        .rec(0x001E, {})          // SAVEDC
        .rec(0x020B, {-50, -50})  // window origin moves everything by 50
        .rec(0x0214, {0, 0})
        .rec(0x0213, {0, 10})
        .rec(0x0127, {-1})  // RESTOREDC
        .rec(0x0214, {0, 0})
        .rec(0x0213, {0, 10});
    auto lines = play(w.bytes(), false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "bitmap 5,7 40x20 (" + std::to_string(14 + dib.size()) + " bytes)");
    EXPECT_EQ(lines[1], "line 50,50 60,50 pen 0");
    EXPECT_EQ(lines[2], "line 0,0 10,0 pen 0");
}

TEST(Emf, RecordsOfAnEnhancedMetafile) {
    std::string text("T\0I\0C\0K\0E\0T\0", 12);
    std::string face;
    for (char ch : std::string("Garuda")) face += std::string{ch, '\0'};
    face.resize(64, '\0');
    std::string fontRec;
    put32(fontRec, 1);  // slot 1
    for (std::int32_t v : {-50, 0, 0, 0, 400}) put32(fontRec, static_cast<std::uint32_t>(v));
    fontRec += std::string(4, '\0');  // italic, underline, strike-out, charset
    fontRec += std::string(4, '\0');
    fontRec += face;
    std::string textRec;
    for (int i = 0; i < 4; ++i) put32(textRec, 0);  // bounds
    put32(textRec, 1);                              // graphics mode
    put32(textRec, 0);
    put32(textRec, 0);
    put32(textRec, 30);  // reference x
    put32(textRec, 40);  // reference y
    put32(textRec, 6);   // characters
    // The text starts at 76 bytes from the record's start. That is 8 bytes of type and size, then
    // 16 for the bounds, 4 for the mode, 8 for the two scales, 8 for the reference point, 4 for
    // the count, 4 for this offset, 4 for the options, 16 for the rectangle and 4 for the spacing
    // offset.
    put32(textRec, 76);  // string offset from the record's start
    put32(textRec, 0);   // options
    for (int i = 0; i < 4; ++i) put32(textRec, 0);
    put32(textRec, 0);  // no spacing
    textRec += text;

    Emf e;
    // Stock objects are selected by handles with the high bit set. The null brush leaves the
    // rectangle unfilled. The null pen and the black brush make the closed path a filled polygon
    // with "pen none". Each POLYLINE16 point packs x in its low half and y in its high half.
    e.dw(38, {2, 0, 5, 0, 0x0000FF00})  // pen in slot 2: solid, 5 wide, green
        .dw(37, {2})
        .dw(37, {static_cast<std::int32_t>(0x80000005u)})  // NULL_BRUSH
        .dw(27, {10, 10})
        .dw(54, {20, 30})
        .dw(43, {1, 2, 3, 4})
        .dw(87, {0, 0, 0, 0, 3, 1 | 2 << 16, 3 | 4 << 16, 5 | 6 << 16})  // POLYLINE16
        .rec(82, fontRec)
        .dw(37, {1})
        .rec(84, textRec)
        .dw(37, {static_cast<std::int32_t>(0x80000008u)})  // NULL_PEN
        .rec(59)
        .dw(27, {0, 0})
        .dw(54, {10, 0})
        .dw(54, {10, 10})
        .rec(61)
        .rec(60)
        .dw(37, {static_cast<std::int32_t>(0x80000004u)})  // BLACK_BRUSH
        .dw(62, {0, 0, 0, 0});                             // FILLPATH
    EXPECT_EQ(play(e.bytes(), true), (std::vector<std::string>{
                                         "line 10,10 20,30 pen 5 rgb(0,255,0)",
                                         "rectangle 1,2 3,4 pen 5 rgb(0,255,0)",
                                         "polyline 1,2 3,4 5,6 pen 5 rgb(0,255,0)",
                                         "text 30,40 left 'TICKET' Garuda 0x-50",
                                         "polygon 0,0 10,0 10,10 pen none fill rgb(0,0,0)",
                                     }));
    // A world transform moves and scales the drawing.
    std::string xf;
    // The six floats form a world transform: x and y are scaled by 2, then x is moved by 100. So
    // (0,0)–(10,5) becomes (100,0)–(120,10).
    for (float f : {2.0f, 0.0f, 0.0f, 2.0f, 100.0f, 0.0f}) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(xf, u);
    }
    Emf t;
    t.rec(35, xf).dw(27, {0, 0}).dw(54, {10, 5});
    EXPECT_EQ(play(t.bytes(), true), std::vector<std::string>{"line 100,0 120,10 pen 0"});
}

TEST(Metafile, DamagedInputStopsCleanly) {
    Wmf good;
    good.rec(0x0214, {0, 0}).rec(0x0213, {5, 5}).rec(0x0213, {6, 6});
    // The well-formed WMF has no end record, so every cut below looks like a file that stops
    // early.
    std::string wmf = good.bytes(false);
    Emf goodEmf;
    goodEmf.dw(27, {0, 0}).dw(54, {5, 5});
    std::string emf = goodEmf.bytes();

    ports::RecordingCanvas c;
    // Not metafiles of the kind named: nothing drawn.
    for (const std::string& bad : {std::string(), std::string("GIF89a"), emf})
        EXPECT_FALSE(ticket::playMetafile(bad, false, c));
    // An EMF read as a WMF and a WMF read as an EMF are both refused before anything is drawn.
    EXPECT_FALSE(ticket::playMetafile(wmf, true, c));
    EXPECT_TRUE(c.pages[0].ops.empty());

    // Cut anywhere, or with a record claiming more than there is: played up to the damage.
    for (size_t cut = 18; cut < wmf.size(); ++cut) {
        ports::RecordingCanvas part;
        ticket::playMetafile(wmf.substr(0, cut), false, part);
        EXPECT_LE(part.pages[0].ops.size(), 2u);
    }
    std::string huge = wmf;
    // Bytes 18 and 19 are the low half of the first record's size, which makes it claim 65,535
    // words. Playback then stops at that record but still reports success.
    huge[18] = '\xFF';
    huge[19] = '\xFF';  // the first record claims 65,535 words
    ports::RecordingCanvas h;
    EXPECT_TRUE(ticket::playMetafile(huge, false, h));
    EXPECT_TRUE(h.pages[0].ops.empty());
    // A polyline claiming 65,535 points in a short record, objects in absurd slots.
    Wmf liar;
    // Each record here claims more than it holds or names a slot outside the table: a polyline
    // short of points, a select and a delete of absurd slots, and a restore too far back. Each is
    // skipped without drawing anything.
    liar.rec(0x0325, {0xFFFF, 1, 2}).rec(0x012D, {4000}).rec(0x01F0, {65535}).rec(0x0127, {-30});
    ports::RecordingCanvas l;
    EXPECT_TRUE(ticket::playMetafile(liar.bytes(), false, l));
    EXPECT_TRUE(l.pages[0].ops.empty());
    // EMF cuts go in 4-byte steps from the end of the first record's type and size. At most the
    // one line in the file can be drawn.
    for (size_t cut = 8; cut < emf.size(); cut += 4) {
        ports::RecordingCanvas part;
        ticket::playMetafile(emf.substr(0, cut), true, part);
        EXPECT_LE(part.pages[0].ops.size(), 1u);
    }
}

TEST(Bitmap, SizesOfBmpFilesAndDibs) {
    std::string bmp = makeBmp(33, 7);
    // bmpSize reads the width and height from the info header, which follows the 14-byte file
    // header.
    auto size = ticket::bmpSize(bmp);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 33);
    EXPECT_EQ(size->height, 7);
    // Converting a DIB gives exactly the BMP file that makeBmp builds for the same picture.
    EXPECT_EQ(ticket::dibToBmp(makeDib(33, 7)), bmp);

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string topDown = bmp;
    // The height field is at 14 + 8; -7 there means the rows run top down, and the reported height
    // is still positive.
    topDown[14 + 8] = '\xF9';  // height -7 (top-down rows)
    topDown[14 + 9] = topDown[14 + 10] = topDown[14 + 11] = '\xFF';
    EXPECT_EQ(ticket::bmpSize(topDown)->height, 7);
    std::string noBits = bmp.substr(0, bmp.size() - 10);
    std::string zeroWide = bmp;
    // A width of 33 fits in the field's low byte, so zeroing that byte alone makes the width 0.
    // The bit count at 14 + 14 is set to 7, a depth the reader does not accept.
    zeroWide[14 + 4] = 0;
    std::string oddDepth = bmp;
    oddDepth[14 + 14] = 7;
    std::string badOffset = bmp;
    // Bytes 10 and 11 are the low half of the pixel-data offset, which now points past the end of
    // the file.
    badOffset[10] = '\x7F';
    badOffset[11] = '\x7F';
    for (const Case& c : std::vector<Case>{{"empty", ""},
                                           {"not BM", "XM" + bmp.substr(2)},
                                           {"bits missing", noBits},
                                           {"zero wide", zeroWide},
                                           {"7 bits", oddDepth},
                                           {"offset past the end", badOffset},
                                           {"header only", bmp.substr(0, 20)}})
        EXPECT_FALSE(ticket::bmpSize(c.bytes)) << c.name;
    // A DIB cut to 50 bytes is too short to convert, so dibToBmp gives nothing.
    EXPECT_FALSE(ticket::dibToBmp(makeDib(4, 4).substr(0, 50)));
}

}  // namespace
