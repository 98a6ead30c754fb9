#include "ui/PdfStream.h"

#include <zlib.h>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/PageOutput.h"
#include "ui/PainterCanvas.h"
#include "ui/PrintFont.h"
#include "ui/Text.h"
#include "ui/WholeFileDevice.h"

// Qt's PDF engine compresses each page's content stream at zlib's default level, which
// spends several times the time of the fastest level on the one-operation-per-glyph text
// of a report, for a file a quarter smaller. It has no setting for it, so while a page of
// this writer is put out the default level is taken as the fastest: the engine starts its
// streams with deflateInit, and the program's own definition below (this library is
// linked in statically) is found before zlib's. Every other caller, and every level asked
// for by number, is passed through unchanged; any level makes a valid stream.
namespace {
thread_local bool fastDeflate = false;

// Pages put out inside this scope are compressed at zlib's fastest level.
struct FastDeflate {
    FastDeflate() { fastDeflate = true; }
    ~FastDeflate() { fastDeflate = false; }
    FastDeflate(const FastDeflate&) = delete;
    FastDeflate& operator=(const FastDeflate&) = delete;
};
}  // namespace

extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    if (fastDeflate && level == Z_DEFAULT_COMPRESSION) level = Z_BEST_SPEED;
    // What zlib's own deflateInit does: its window and memory level (8) by default.
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}

namespace ui {

namespace {

// A page font with what plain ASCII texts need to be set without shaping: the glyph and
// the advance of every printable ASCII character.
struct PageFont {
    explicit PageFont(const ports::Font& f) : key(f), font(ui::printFont(f)), metrics(font) {
        raw = QRawFont::fromFont(font);
        fast = raw.isValid() && f.width == 0 && f.escapement == 0 && !f.underline && !f.strikeOut;
        if (!fast) return;
        QList<quint32> glyphs;
        for (int c = 0x20; c < 0x7F; ++c) {
            QList<quint32> g = raw.glyphIndexesForString(QString(QChar(c)));
            glyphs.push_back(g.size() == 1 ? g[0] : 0);
        }
        QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        for (int c = 0x20; c < 0x7F; ++c) {
            glyph[static_cast<size_t>(c)] = glyphs[c - 0x20];
            advance[static_cast<size_t>(c)] = c - 0x20 < adv.size() ? adv[c - 0x20].x() : 0;
        }
    }
    // True when every byte of `t` has a glyph of its own here.
    bool plain(std::string_view t) const {
        if (!fast) return false;
        for (char ch : t) {
            auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c >= 0x7F || glyph[c] == 0) return false;
        }
        return true;
    }
    double width(std::string_view t) const {
        double w = 0;
        for (char ch : t) w += advance[static_cast<unsigned char>(ch)];
        return w;
    }

    // Another text (Thai), shaped once and kept: reports repeat their names on every
    // page. The glyph runs stand with the baseline `ascent` below their origin.
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;
        double ascent = 0;
    };
    const Shaped& shaped(std::string_view t) {
        auto it = shapes.find(std::string(t));
        if (it != shapes.end()) return it->second;
        if (shapes.size() >= 4096) shapes.clear();
        QTextLayout layout(ui::qtext(t), font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        Shaped s;
        if (line.isValid()) {
            s.width = line.horizontalAdvance();
            s.ascent = line.ascent();
        }
        s.runs = layout.glyphRuns();
        return shapes.emplace(std::string(t), std::move(s)).first->second;
    }
    double measure(std::string_view t) { return plain(t) ? width(t) : shaped(t).width; }

    ports::Font key;
    QFont font;
    QFontMetricsF metrics;
    QRawFont raw;
    bool fast = false;
    std::array<quint32, 128> glyph{};
    std::array<qreal, 128> advance{};
    std::unordered_map<std::string, Shaped> shapes;
};

}  // namespace

class PdfStreamPrinting::Canvas final : public ports::Canvas {
public:
    // The device is ours, so that a failed write (a full disk) is seen.
    Canvas(const QString& path, const QString& title) : file_(path), writer_(&file_) {
        writer_.setResolution(ui::kPageDpi);
        writer_.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer_.setTitle(title);
        writer_.setCreator(QStringLiteral("truckscale"));
    }

    int dpiX() const override { return ui::kPageDpi; }
    int dpiY() const override { return ui::kPageDpi; }

    void setFont(const ports::Font& font) override {
        if (font_ && font_->key == font) return;
        for (auto& f : fonts_)
            if (f->key == font) {
                font_ = f.get();
                return;
            }
        if (fonts_.size() >= 32) fonts_.clear();
        fonts_.push_back(std::make_unique<PageFont>(font));
        font_ = fonts_.back().get();
    }
    void setTextColor(ports::Color c) override { color_ = c; }
    int textWidth(std::string_view text) override { return static_cast<int>(std::lround(current().measure(text))); }
    ports::TextMetrics textMetrics() override {
        const PageFont& f = current();
        return {static_cast<int>(std::lround(f.metrics.ascent())), static_cast<int>(std::lround(f.metrics.descent()))};
    }

    void text(int x, int y, std::string_view text, ports::Align align) override {
        if (text.empty()) return;
        PageFont& f = current();
        page();
        setPen(QPen(QColor(color_.r, color_.g, color_.b)));
        const bool plain = f.plain(text);
        const double w = f.measure(text);
        const double left = x - (align == ports::Align::Left ? 0 : align == ports::Align::Right ? w : w / 2);
        const double baseline = y + f.metrics.ascent();
        if (plain) {
            glyphs_.resize(static_cast<qsizetype>(text.size()));
            positions_.resize(static_cast<qsizetype>(text.size()));
            double at = 0;
            for (qsizetype i = 0; i < static_cast<qsizetype>(text.size()); ++i) {
                auto c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
                glyphs_[i] = f.glyph[c];
                positions_[i] = QPointF(at, 0);
                at += f.advance[c];
            }
            QGlyphRun run;
            run.setRawFont(f.raw);
            run.setGlyphIndexes(glyphs_);
            run.setPositions(positions_);
            painter_.drawGlyphRun(QPointF(left, baseline), run);
        } else if (f.key.escapement == 0) {
            const PageFont::Shaped& sh = f.shaped(text);
            for (const QGlyphRun& run : sh.runs) painter_.drawGlyphRun(QPointF(left, baseline - sh.ascent), run);
        } else {
            inner_->setFont(f.key);
            inner_->setTextColor(color_);
            inner_->text(x, y, text, align);
            pen_ = QPen(Qt::NoPen);  // the inner canvas changed it
        }
    }

    void line(ports::Point from, ports::Point to, const ports::Pen& pen) override {
        page();
        setPen(ui::PainterCanvas::qpen(pen));
        painter_.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    }
    void polyline(const std::vector<ports::Point>& points, const ports::Pen& pen) override {
        inner().polyline(points, pen);
    }
    void polygon(const std::vector<ports::Point>& points, const ports::Pen& pen, const ports::Brush& brush) override {
        inner().polygon(points, pen, brush);
    }
    void rectangle(int left, int top, int right, int bottom, const ports::Pen& pen,
                   const ports::Brush& brush) override {
        inner().rectangle(left, top, right, bottom, pen, brush);
    }
    void ellipse(int left, int top, int right, int bottom, const ports::Pen& pen, const ports::Brush& brush) override {
        inner().ellipse(left, top, right, bottom, pen, brush);
    }
    void bitmap(int x, int y, int width, int height, std::string_view bmpFile) override {
        inner().bitmap(x, y, width, height, bmpFile);
    }
    void raw(std::string_view) override {}  // a file holds no printer commands

    // The paper of the page being drawn when nothing is on it yet, else of the next one.
    void setPaperSize(int widthTenthsMm, int lengthTenthsMm) override {
        if (widthTenthsMm <= 0 || lengthTenthsMm <= 0) return;
        paper_ = QPageSize(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter, QString(),
                           QPageSize::ExactMatch);
    }
    // The page ends; the next one begins with its first drawing.
    void newPage() override {
        page();
        pageEnded_ = true;
    }

    // Ends the last page and puts the file in place. False when it could not be written
    // (the old file as it was): `error` then says why.
    bool finish(QString& error) {
        bool drawn = false;
        if (file_.isOpen()) {
            page();
            inner_.reset();
            FastDeflate fast;
            drawn = painter_.end();
        }
        if (drawn && file_.file().size() > 0 && file_.commit()) return true;
        drop();
        error = file_.errorText();
        return false;
    }
    // Nothing of the file is kept; the old one stays.
    void drop() {
        inner_.reset();
        if (painter_.isActive()) painter_.end();
        file_.abandon();
    }

private:
    PageFont& current() {
        if (!font_) setFont(ports::Font{});
        return *font_;
    }
    // The page being drawn, begun when its first drawing comes.
    void page() {
        if (!painter_.isActive()) {
            if (paper_.isValid()) writer_.setPageSize(paper_);
            painter_.begin(&writer_);
            painter_.setRenderHint(QPainter::Antialiasing, true);
            painter_.setRenderHint(QPainter::TextAntialiasing, true);
            painter_.setBackgroundMode(Qt::TransparentMode);
            inner_ = std::make_unique<ui::PainterCanvas>(painter_, ui::kPageDpi, ui::kPageDpi);
        } else if (pageEnded_) {
            if (paper_.isValid()) writer_.setPageSize(paper_);
            FastDeflate fast;
            writer_.newPage();
        }
        pageEnded_ = false;
    }
    ui::PainterCanvas& inner() {
        page();
        pen_ = QPen(Qt::NoPen);
        return *inner_;
    }
    void setPen(const QPen& pen) {
        if (pen == pen_) return;
        pen_ = pen;
        painter_.setPen(pen);
    }

    WholeFileDevice file_;
    QPdfWriter writer_;
    QPainter painter_;
    std::unique_ptr<ui::PainterCanvas> inner_;
    QPageSize paper_;
    bool pageEnded_ = false;
    std::vector<std::unique_ptr<PageFont>> fonts_;
    PageFont* font_ = nullptr;
    ports::Color color_;
    QPen pen_ = QPen(Qt::NoPen);
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
};

PdfStreamPrinting::PdfStreamPrinting(QString path) : path_(std::move(path)) {}

PdfStreamPrinting::~PdfStreamPrinting() { abandon(); }

ports::Canvas* PdfStreamPrinting::begin(const ports::PrintRequest& request) {
    abandon();
    error_.clear();
    canvas_ = std::make_unique<Canvas>(path_, ui::qtext(request.jobName));
    return canvas_.get();
}

bool PdfStreamPrinting::end() {
    if (!canvas_) return false;
    const bool written = canvas_->finish(error_);
    canvas_.reset();
    return written;
}

void PdfStreamPrinting::abandon() {
    if (!canvas_) return;
    canvas_->drop();
    canvas_.reset();
}

}  // namespace ui
