/*
 * Packs recorded canvas pages into compact bytes and unpacks them again. add writes each operation
 * as a kind byte followed by its fields, numbers as zigzag varints and fonts as indexes into a
 * list shared by all pages, then deflates the page, using the first page's packed bytes as the
 * preset dictionary for every later page. page inflates and reads the same fields in the same
 * order through Reader, so the put helpers and the Reader methods must change together.
 * PackedCanvas draws into a RecordingCanvas and packs its current page whenever a new one starts.
 */
#include "ports/PackedPages.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace ports {

namespace {

// Seven bits a byte, low bits first, high bit set while more follow: 300 becomes 0xAC 0x02.
void putUnsigned(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void putInt(std::string& out, std::int64_t v) {
    // Zigzag mapping so small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
    putUnsigned(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void putBytes(std::string& out, std::string_view s) {
    putUnsigned(out, s.size());
    out.append(s);
}

void putColor(std::string& out, const Color& c) {
    putInt(out, c.r);
    putInt(out, c.g);
    putInt(out, c.b);
}

void putPen(std::string& out, const Pen& p) {
    putInt(out, p.width);
    putColor(out, p.color);
    out.push_back(static_cast<char>(p.style));
}

void putBrush(std::string& out, const Brush& b) {
    out.push_back(b.none ? 1 : 0);
    if (!b.none) putColor(out, b.color);
}

void putPoints(std::string& out, const std::vector<Point>& points) {
    putUnsigned(out, points.size());
    for (const Point& p : points) {
        putInt(out, p.x);
        putInt(out, p.y);
    }
}

// Reads a packed page from the front; any read past the end throws logic_error.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool done() const { return at_ >= in_.size(); }
    unsigned char byte() {
        if (done()) throw std::logic_error("packed page cut short");
        return static_cast<unsigned char>(in_[at_++]);
    }
    std::uint64_t unsignedNumber() {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    int number() {
        const std::uint64_t z = unsignedNumber();
        // Undoes the zigzag: 3 gives 1 xor -1, which is -2.
        return static_cast<int>(static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1));
    }
    std::string bytes() {
        const size_t n = unsignedNumber();
        // Compared with what is left rather than adding n to at_, so a huge length cannot wrap
        // past the check.
        if (n > in_.size() - at_) throw std::logic_error("packed page cut short");
        std::string s(in_.substr(at_, n));
        at_ += n;
        return s;
    }
    Color color() {
        Color c;
        c.r = number();
        c.g = number();
        c.b = number();
        return c;
    }
    Pen pen() {
        Pen p;
        p.width = number();
        p.color = color();
        p.style = static_cast<PenStyle>(byte());
        return p;
    }
    Brush brush() {
        Brush b;
        b.none = byte() != 0;
        if (!b.none) b.color = color();
        return b;
    }
    std::vector<Point> points() {
        std::vector<Point> pts(unsignedNumber());
        for (Point& p : pts) {
            p.x = number();
            p.y = number();
        }
        return pts;
    }

private:
    std::string_view in_;
    size_t at_ = 0;
};

}  // namespace

int PackedPages::fontIndex(const Font& font) {
    // Consecutive text usually shares its font, so the last hit is tried before the linear search.
    // Indexes go into the packed bytes, so fonts_ is only ever appended to.
    if (lastFont_ < fonts_.size() && fonts_[lastFont_] == font) return static_cast<int>(lastFont_);
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font) return static_cast<int>(lastFont_ = i);
    fonts_.push_back(font);
    return static_cast<int>(lastFont_ = fonts_.size() - 1);
}

void PackedPages::add(const RecordedPage& page) {
    using K = CanvasOp::Kind;
    Packed& p = pages_.emplace_back();
    p.widthTenthsMm = page.widthTenthsMm;
    p.lengthTenthsMm = page.lengthTenthsMm;
    std::string out;
    for (const CanvasOp& op : page.ops) {
        // Each operation starts with its kind byte; page() switches on it to read the fields in
        // this order.
        out.push_back(static_cast<char>(op.kind));
        switch (op.kind) {
            case K::Text:
                putInt(out, op.x);
                putInt(out, op.y);
                out.push_back(static_cast<char>(op.align));
                putUnsigned(out, static_cast<std::uint64_t>(fontIndex(op.font)));
                putColor(out, op.color);
                putBytes(out, op.bytes);
                break;
            case K::Line:
                putInt(out, op.x);
                putInt(out, op.y);
                putInt(out, op.x2);
                putInt(out, op.y2);
                putPen(out, op.pen);
                break;
            case K::Polyline:
            case K::Polygon:
                putPoints(out, op.points);
                putPen(out, op.pen);
                putBrush(out, op.brush);
                break;
            case K::Rectangle:
            case K::Ellipse:
                putInt(out, op.x);
                putInt(out, op.y);
                putInt(out, op.x2);
                putInt(out, op.y2);
                putPen(out, op.pen);
                putBrush(out, op.brush);
                break;
            case K::Bitmap:
                putInt(out, op.x);
                putInt(out, op.y);
                putInt(out, op.x2);
                putInt(out, op.y2);
                putBytes(out, op.bytes);
                break;
            case K::Raw:
                // Set once any page holds raw bytes; never cleared until take() replaces the
                // object.
                raw_ = true;
                putBytes(out, op.bytes);
                break;
        }
    }
    // Compressed quickly, with the job's first page as the dictionary: a report's pages
    // repeat their headings, names and figures from page to page.
    p.size = out.size();
    // An empty first page leaves the dictionary empty, so the next page becomes the dictionary
    // instead; 32768 bytes is deflate's largest window.
    const bool first = dictionary_.empty();
    if (first) dictionary_ = out.substr(0, 32768);
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::bad_alloc();
    // The first page is compressed without a dictionary, so it inflates alone.
    if (!first)
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary_.data()),
                             static_cast<uInt>(dictionary_.size()));
    // deflateBound is large enough for the whole page in one Z_FINISH call, which must end with
    // Z_STREAM_END.
    p.ops.resize(deflateBound(&z, out.size()));
    z.next_in = reinterpret_cast<Bytef*>(out.data());
    z.avail_in = static_cast<uInt>(out.size());
    z.next_out = reinterpret_cast<Bytef*>(p.ops.data());
    z.avail_out = static_cast<uInt>(p.ops.size());
    const int done = deflate(&z, Z_FINISH);
    // Trimmed to the bytes deflate produced.
    p.ops.resize(z.total_out);
    deflateEnd(&z);
    if (done != Z_STREAM_END) throw std::bad_alloc();
    p.ops.shrink_to_fit();
}

RecordedPage PackedPages::page(size_t i) const {
    using K = CanvasOp::Kind;
    // pages_.at throws for an index past the last page, unlike widthTenthsMm.
    const Packed& p = pages_.at(i);
    RecordedPage page;
    page.widthTenthsMm = p.widthTenthsMm;
    page.lengthTenthsMm = p.lengthTenthsMm;
    // The unpacked size recorded by add sizes the buffer exactly and checks the result.
    std::string ops(p.size, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.ops.data()));
    z.avail_in = static_cast<uInt>(p.ops.size());
    z.next_out = reinterpret_cast<Bytef*>(ops.data());
    z.avail_out = static_cast<uInt>(ops.size());
    int done = inflate(&z, Z_FINISH);
    // Pages packed after the dictionary was set stop here with Z_NEED_DICT until it is supplied.
    if (done == Z_NEED_DICT) {
        inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary_.data()),
                             static_cast<uInt>(dictionary_.size()));
        done = inflate(&z, Z_FINISH);
    }
    const size_t size = z.total_out;
    inflateEnd(&z);
    if (done != Z_STREAM_END || size != p.size) throw std::logic_error("packed page damaged");
    Reader in(ops);
    while (!in.done()) {
        CanvasOp& op = page.ops.emplace_back();
        op.kind = static_cast<K>(in.byte());
        switch (op.kind) {
            case K::Text:
                op.x = in.number();
                op.y = in.number();
                op.align = static_cast<Align>(in.byte());
                // fonts_.at throws std::out_of_range for an index the list does not hold.
                op.font = fonts_.at(in.unsignedNumber());
                op.color = in.color();
                op.bytes = in.bytes();
                break;
            case K::Line:
                op.x = in.number();
                op.y = in.number();
                op.x2 = in.number();
                op.y2 = in.number();
                op.pen = in.pen();
                break;
            case K::Polyline:
            case K::Polygon:
                op.points = in.points();
                op.pen = in.pen();
                op.brush = in.brush();
                break;
            case K::Rectangle:
            case K::Ellipse:
                op.x = in.number();
                op.y = in.number();
                op.x2 = in.number();
                op.y2 = in.number();
                op.pen = in.pen();
                op.brush = in.brush();
                break;
            case K::Bitmap:
                op.x = in.number();
                op.y = in.number();
                op.x2 = in.number();
                op.y2 = in.number();
                op.bytes = in.bytes();
                break;
            case K::Raw: op.bytes = in.bytes(); break;
        }
    }
    return page;
}

size_t PackedPages::bytes() const {
    // Capacities, so the count is memory held rather than bytes used.
    size_t n = dictionary_.capacity();
    for (const Packed& p : pages_) n += p.ops.capacity() + sizeof(Packed);
    return n;
}

PackedCanvas::PackedCanvas(int dpiX, int dpiY, FontMeasure* measure) : page_(dpiX, dpiY, measure) {}

void PackedCanvas::newPage() {
    // Packs the page being drawn and replaces it with an empty RecordedPage instead of adding one,
    // so the recorder keeps a single page at a time.
    pages_.add(page_.pages.back());
    page_.pages.back() = RecordedPage();
}

PackedPages PackedCanvas::take() {
    // Packs the current page even when nothing was drawn on it, then resets pages_ so fonts,
    // dictionary and the raw flag start afresh for the next job.
    newPage();
    PackedPages out = std::move(pages_);
    pages_ = PackedPages();
    return out;
}

}  // namespace ports
