#include "ui/ColumnarReport.h"

#include <algorithm>
#include <cmath>

#include "xbase/Cp874.h"
#include "xbase/Settings.h"
#include "xbase/Transform.h"

namespace ui {

int printedDecimals(const ReportColumn& column, int own) {
    if (column.kind != ColumnKind::Plain)
        if (std::optional<int> d = xbase::pictureDecimals(column.picture)) own = *d;
    return std::clamp(own, 0, 9);
}

namespace {

constexpr std::uint64_t kProgressEvery = 256;
constexpr const char* kContinued = " (CONTINUED)";
constexpr std::string_view kAverageText = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A text is never cut between a consonant and its marks.
bool isThaiMark(unsigned char c) { return xbase::cp874IsMark(c); }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view trimmedRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

int px(double inches, int dpi) { return static_cast<int>(std::lround(inches * dpi)); }
int pxOfTenthsMm(int tenths, int dpi) { return static_cast<int>(std::lround(tenths / 254.0 * dpi)); }

ports::Font bold(ports::Font f) {
    f.weight = 700;
    return f;
}

ports::Font scaled(ports::Font f, double k) {
    f.width = static_cast<int>(std::lround(f.width * k));
    f.height = static_cast<int>(std::lround(f.height * k));
    if (f.height == 0) f.height = -1;
    return f;
}

// Where a font's lines go: `pitch` from one line to the next, the text's cell `offset`
// below the line's top.
struct LineBox {
    int pitch = 0;
    int offset = 0;
};

}  // namespace

struct ColumnarReport::State {
    State(ports::Canvas* canvas, std::vector<ReportColumn> columns, ReportLayout layout, const xbase::Settings& s)
        : c(canvas), cols(std::move(columns)), L(std::move(layout)), settings(s) {}

    ports::Canvas* c;  // none for the lines alone
    std::vector<ReportColumn> cols;
    ReportLayout L;
    const xbase::Settings& settings;
    std::function<void(const ReportLine&)> emit;

    // --- geometry, device units ---
    int paperW = 0, paperL = 0;  // tenths of a millimetre, as the pages are turned
    int pageW = 0, pageH = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    int gap = 0;
    std::vector<int> colX, colW;
    std::vector<bool> alignRight;
    int tableLeft = 0, tableRight = 0;
    LineBox head, group, body;
    int footerPitch = 0;  // a line with a label and totals
    int pad = 0;          // room between a rule and a text line
    int firstTotalled = -1;
    int labelRoom = 0;  // width before the first totalled column
    int bodyLimit = 0;  // lines of the body end at or above this
    int footerY = 0;

    // --- progress ---
    int page = 0;
    int y = 0;
    int tableTop = 0;
    bool bodyUsed = false;  // something stands below the headings of this page
    std::vector<int> grid;  // per column boundary: where its line began, -1 while broken
    std::vector<long double> groupTot, grandTot;
    std::vector<int> groupDec, grandDec;
    std::uint64_t groupCount = 0, count = 0;
    std::string label;    // summary form: the current group's label
    std::string heading;  // detail form: the current group's heading, "" until printed
    std::vector<std::string> groupName =
        std::vector<std::string>(1);  // the current group's heading or label, for onLine
    std::vector<xbase::Value> cells;

    bool totalled() const { return firstTotalled >= 0; }
    int columns() const { return static_cast<int>(cols.size()); }

    int width(const ports::Font& f, std::string_view text) {
        c->setFont(f);
        return c->textWidth(text);
    }

    // Lines 1.3 character heights apart (the Thai faces' cells are far taller, to hold
    // marks stacked two high, and would space a report out); a cell height or a default
    // size keeps the cell.
    LineBox lineOf(const ports::Font& f) {
        c->setFont(f);
        const ports::TextMetrics m = c->textMetrics();
        const int cell = m.ascent + m.descent;
        LineBox b;
        if (f.height < 0) {
            b.pitch = std::max(1, static_cast<int>(std::lround(-f.height * 1.3)));
            b.offset = static_cast<int>(std::lround(b.pitch * 0.78)) - m.ascent;  // the baseline at 78%
        } else {
            b.pitch = std::max(1, cell + cell / 10);
            b.offset = cell / 20;
        }
        return b;
    }

    // The columns' places for the fonts as they are; the table's width.
    int place() {
        const int n = columns();
        // A character: the average of the digits and the capitals, so that a width of
        // n holds n digits with room to spare and most texts of n capitals.
        const int digit = std::max(1, width(L.fonts.body, kAverageText) / static_cast<int>(kAverageText.size()));
        gap = std::max(2, L.columnSeparation * width(L.fonts.body, " "));
        colW.assign(static_cast<size_t>(n), 0);
        int tableWidth = gap * n;
        for (int i = 0; i < n; ++i) {
            const ReportColumn& col = cols[static_cast<size_t>(i)];
            colW[static_cast<size_t>(i)] =
                std::max(std::max(1, col.width) * digit, width(L.fonts.heading, trimmed(col.heading)));
            tableWidth += colW[static_cast<size_t>(i)];
        }
        // The footer and grand-total labels stand whole in the table, on a line of their
        // own when a total takes column 1: a narrow table gets a wider last column.
        if (n > 0) {
            const bool anyTotalled = std::any_of(
                cols.begin(), cols.end(), [](const ReportColumn& col) { return col.kind == ColumnKind::Totalled; });
            const std::string count = "  9999999" + L.recordsLabel;
            int labels = anyTotalled ? width(L.fonts.group, L.grandTotalLabel + count) : 0;
            if (!L.summary) labels = std::max(labels, width(L.fonts.group, L.groupFooter + count));
            if (labels > 0 && tableWidth - gap < labels) {
                colW.back() += labels - (tableWidth - gap);
                tableWidth = labels + gap;
            }
        }
        return tableWidth;
    }

    void measure() {
        const int n = columns();
        const int dx = c->dpiX(), dy = c->dpiY();
        left = px(L.page.left, dx);
        right = px(L.page.right, dx);
        top = px(L.page.top, dy);
        bottom = px(L.page.bottom, dy);
        int tableWidth = place();
        bool landscape = L.page.orientation == ReportPage::Orientation::Landscape;
        if (L.page.orientation == ReportPage::Orientation::Automatic)
            landscape = tableWidth > pxOfTenthsMm(L.page.paperWidth, dx) - left - right;
        paperW = landscape ? L.page.paperLength : L.page.paperWidth;
        paperL = landscape ? L.page.paperWidth : L.page.paperLength;
        pageW = pxOfTenthsMm(paperW, dx);
        pageH = pxOfTenthsMm(paperL, dy);
        // Columns wider than the page: every font smaller until they fit, so that nothing
        // is cut off at the paper's edge.
        const int room = std::max(1, pageW - left - right);
        for (int tries = 0; tries < 4 && tableWidth > room; ++tries) {
            const double k = static_cast<double>(room) / tableWidth * 0.995;
            L.fonts.heading = scaled(L.fonts.heading, k);
            L.fonts.group = scaled(L.fonts.group, k);
            L.fonts.body = scaled(L.fonts.body, k);
            tableWidth = place();
        }

        alignRight.assign(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i) {
            const ReportColumn& col = cols[static_cast<size_t>(i)];
            alignRight[static_cast<size_t>(i)] = col.kind != ColumnKind::Plain;
            if (col.kind == ColumnKind::Totalled && firstTotalled < 0) firstTotalled = i;
        }
        tableLeft = left;
        colX.assign(static_cast<size_t>(n), 0);
        int x = tableLeft + gap / 2;
        for (int i = 0; i < n; ++i) {
            colX[static_cast<size_t>(i)] = x;
            x += colW[static_cast<size_t>(i)] + gap;
        }
        tableRight = tableLeft + tableWidth;
        labelRoom = firstTotalled < 0 ? tableWidth - gap : colX[static_cast<size_t>(firstTotalled)] - gap - colX[0];

        head = lineOf(L.fonts.heading);
        group = lineOf(L.fonts.group);
        body = lineOf(L.fonts.body);
        footerPitch = std::max(group.pitch, body.pitch);
        pad = std::max(2, body.pitch / 6);
        footerY = pageH - bottom - head.pitch;
        // Room at the foot for the rule and the running totals (with the grand total's
        // label on a line of its own when it does not fit before the first total).
        int foot = pad;
        if (totalled()) {
            foot += 2 * pad + footerPitch;
            if (width(L.fonts.group, L.grandTotalLabel + "  9999999" + L.recordsLabel) > labelRoom) foot += group.pitch;
        }
        bodyLimit = footerY - head.pitch / 2 - foot;

        grid.assign(static_cast<size_t>(n), -1);
        groupTot.assign(static_cast<size_t>(n), 0);
        grandTot.assign(static_cast<size_t>(n), 0);
        groupDec.assign(static_cast<size_t>(n), 0);
        grandDec.assign(static_cast<size_t>(n), 0);
    }

    void rule(int from, int to, int atY) { c->line({from, atY}, {to, atY}, L.rule); }

    void text(const ports::Font& f, const LineBox& b, int x, std::string_view t, ports::Align a) {
        if (t.empty()) return;
        c->setFont(f);
        c->text(x, y + b.offset, t, a);
    }

    // The grid for a band of `height` from y: the lines between the columns pass, but
    // not those between the first `spanned` columns, where one text runs across them.
    void band(int height, int spanned) {
        for (int i = 1; i < columns(); ++i) {
            int& from = grid[static_cast<size_t>(i)];
            if (i < spanned) {
                if (from >= 0 && from < y) c->line({boundary(i), from}, {boundary(i), y}, L.rule);
                from = -1;
            } else if (from < 0) {
                from = y;
            }
        }
        y += height;
    }
    int boundary(int i) const { return colX[static_cast<size_t>(i)] - gap / 2; }

    // The longest start of `t` no wider than `room`, never ending between a consonant and
    // its marks.
    std::string fit(const ports::Font& f, std::string_view t, int room) {
        if (width(f, t) <= room) return std::string(t);
        size_t lo = 0, hi = t.size();
        while (lo < hi) {
            size_t mid = (lo + hi + 1) / 2;
            if (width(f, t.substr(0, mid)) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        while (lo > 0 && lo < t.size() && isThaiMark(static_cast<unsigned char>(t[lo]))) --lo;
        return std::string(t.substr(0, lo));
    }

    // A number too wide for its column is set narrower, down to 60% of its width; beyond
    // that it shows as asterisks. It is never cut.
    void drawRight(const ports::Font& f, const LineBox& b, int x, const std::string& t, int room) {
        const int w = width(f, t);
        if (w <= room) {
            text(f, b, x, t, ports::Align::Right);
            return;
        }
        const int natural = std::max(1, width(f, kAverageText) / static_cast<int>(kAverageText.size()));
        ports::Font narrow = f;
        narrow.width = natural * room / w;
        while (narrow.width * 10 >= natural * 6 && width(narrow, t) > room) --narrow.width;
        if (narrow.width * 10 >= natural * 6) {
            text(narrow, b, x, t, ports::Align::Right);
            return;
        }
        const int star = std::max(1, width(f, "*"));
        text(f, b, x, std::string(static_cast<size_t>(std::max(1, room / star)), '*'), ports::Align::Right);
    }

    std::string cellText(size_t i, const xbase::Value& v) const {
        if (v.isNil()) return {};
        const ReportColumn& col = cols[i];
        if (col.kind == ColumnKind::Plain) {
            if (v.isText()) return std::string(trimmedRight(v.str()));
            return std::string(trimmed(xbase::transform(v, "", settings)));
        }
        return std::string(trimmed(xbase::transform(v, col.picture, settings)));
    }

    void drawCell(size_t i, const ports::Font& f, const LineBox& b, const std::string& t) {
        if (alignRight[i])
            drawRight(f, b, colX[i] + colW[i], t, colW[i]);
        else
            text(f, b, colX[i], fit(f, t, colW[i]), ports::Align::Left);
    }

    std::string totalText(size_t i, long double total) const {
        xbase::Value v = xbase::Value::number(static_cast<double>(total), 18, std::clamp(grandDec[i], 0, 9));
        return std::string(trimmed(xbase::transform(v, cols[i].picture, settings)));
    }

    // A line of totals: the label before the first totalled column (on a line of its own
    // above when it does not fit there), the totals in their columns.
    void totalsLine(const std::string& lbl, const std::vector<long double>& tot, bool strong) {
        int spanned = 0;
        if (!lbl.empty()) {
            if (width(L.fonts.group, lbl) > labelRoom) {
                text(L.fonts.group, group, colX[0], fit(L.fonts.group, lbl, tableRight - tableLeft - gap),
                     ports::Align::Left);
                band(group.pitch, columns());
            } else {
                text(L.fonts.group, group, colX[0], lbl, ports::Align::Left);
                spanned = firstTotalled < 0 ? columns() : firstTotalled;
            }
        }
        const ports::Font f = strong ? bold(L.fonts.body) : L.fonts.body;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].kind == ColumnKind::Totalled) drawCell(i, f, body, totalText(i, tot[i]));
        band(footerPitch, spanned);
    }

    void emitTotals(ReportLine::Kind kind, std::string_view lbl, const std::vector<long double>& tot,
                    const std::vector<int>& dec, std::uint64_t n) {
        if (!emit) return;
        ReportLine line;
        line.kind = kind;
        line.label = lbl;
        line.totals = &tot;
        line.decimals = &dec;
        line.count = n;
        if (kind == ReportLine::Kind::Group) line.groups = groupName;
        emit(line);
    }

    // --- pages ---
    void startPage() {
        ++page;
        c->setPaperSize(paperW, paperL);
        y = top;
        const int centre = (left + pageW - right) / 2;
        for (size_t i = 0; i < L.titleLines.size(); ++i) {
            text(i < 2 ? bold(L.fonts.heading) : L.fonts.heading, head, centre, trimmed(L.titleLines[i]),
                 ports::Align::Centre);
            y += head.pitch;
        }
        for (const std::string& h : L.headerLines) {
            text(L.fonts.heading, head, left, trimmedRight(h), ports::Align::Left);
            y += head.pitch;
        }
        y += head.pitch / 2;
        tableTop = y;
        std::fill(grid.begin(), grid.end(), y);
        rule(tableLeft, tableRight, y);
        y += pad;
        for (size_t i = 0; i < cols.size(); ++i) {
            std::string h(trimmed(cols[i].heading));
            const ports::Align a = alignRight[i] ? ports::Align::Right : ports::Align::Left;
            text(L.fonts.heading, head, alignRight[i] ? colX[i] + colW[i] : colX[i], h, a);
        }
        y += head.pitch;
        rule(tableLeft, tableRight, y);
        y += pad;
        bodyUsed = false;
    }

    void finishPage(bool last) {
        if (totalled()) {
            rule(tableLeft, tableRight, y);
            y += pad;
            std::string lbl = last ? L.grandTotalLabel + "  " + std::to_string(count) + L.recordsLabel : std::string();
            totalsLine(lbl, grandTot, true);
            if (last) emitTotals(ReportLine::Kind::Total, L.grandTotalLabel, grandTot, grandDec, count);
        }
        y += pad / 2;
        rule(tableLeft, tableRight, y);
        // The grid: the table's sides and the lines between the columns.
        c->line({tableLeft, tableTop}, {tableLeft, y}, L.rule);
        for (int i = 1; i < columns(); ++i) {
            const int from = grid[static_cast<size_t>(i)];
            if (from >= 0 && from < y) c->line({boundary(i), from}, {boundary(i), y}, L.rule);
        }
        c->line({tableRight, tableTop}, {tableRight, y}, L.rule);
        y = footerY;
        text(L.fonts.heading, head, left, L.pageLabel + std::to_string(page), ports::Align::Left);
    }

    // A group going on over a page break shows its heading again at the top.
    void nextPage() {
        finishPage(false);
        c->newPage();
        startPage();
        if (!heading.empty()) {
            groupHeading(heading + kContinued);
            bodyUsed = false;
        }
    }

    void groupHeading(const std::string& t) {
        text(L.fonts.group, group, colX.empty() ? tableLeft : colX[0],
             fit(L.fonts.group, t, tableRight - tableLeft - gap), ports::Align::Left);
        band(group.pitch, columns());
    }

    // Starts a new page when `height` more does not fit (a page takes at least one line).
    void ensureRoom(int height) {
        if (bodyUsed && y + height > bodyLimit) nextPage();
    }

    // --- groups ---
    void beginGroup(std::uint64_t number, const GroupStart& g) {
        std::fill(groupTot.begin(), groupTot.end(), 0.0L);
        std::fill(groupDec.begin(), groupDec.end(), 0);
        groupCount = 0;
        groupName[0] = std::string(trimmed(L.summary ? g.label : g.heading));
        if (L.summary) {
            label = g.label;
            return;
        }
        heading.clear();
        if (number > 0 && g.newPage && bodyUsed) nextPage();
        const std::string titled(trimmedRight(g.heading));
        ensureRoom((g.blankLine && bodyUsed ? group.pitch : 0) + (titled.empty() ? 0 : group.pitch) + body.pitch);
        if (g.blankLine && bodyUsed) band(group.pitch, columns());
        if (!titled.empty()) {
            groupHeading(titled);
            heading = titled;
            bodyUsed = true;
        }
    }

    std::string footerLabel(std::uint64_t rows) const {
        return L.groupFooter + "  " + std::to_string(rows) + L.recordsLabel;
    }

    // The room the footer of a group of `rows` takes (detail form).
    int footerHeight(std::uint64_t rows) {
        const bool own = width(L.fonts.group, footerLabel(rows)) > labelRoom;
        return footerPitch + (totalled() ? pad : 0) + (own ? group.pitch : 0);
    }

    void endGroup() {
        std::string lbl;
        if (L.summary) {
            lbl = label;
            if (firstTotalled == 0) {  // column 1 holds a total: the label stands above
                ensureRoom(footerPitch + group.pitch);
                totalsLine(lbl, groupTot, false);
            } else {
                ensureRoom(footerPitch);
                text(L.fonts.group, group, colX[0], fit(L.fonts.group, trimmedRight(lbl), labelRoom),
                     ports::Align::Left);
                totalsLine("", groupTot, false);
            }
        } else {
            lbl = footerLabel(groupCount);
            ensureRoom(footerHeight(groupCount));
            if (totalled()) {
                for (size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].kind == ColumnKind::Totalled) rule(colX[i], colX[i] + colW[i], y + pad / 2);
                band(pad, 0);
            }
            totalsLine(lbl, groupTot, true);
        }
        bodyUsed = true;
        heading.clear();
        emitTotals(ReportLine::Kind::Group, lbl, groupTot, groupDec, groupCount);
    }

    void add(const std::vector<xbase::Value>& row) {
        for (size_t i = 0; i < cols.size() && i < row.size(); ++i) {
            if (cols[i].kind != ColumnKind::Totalled || !row[i].isNumber()) continue;
            long double v = row[i].isInteger() ? static_cast<long double>(row[i].intValue()) : row[i].num();
            groupTot[i] += v;
            grandTot[i] += v;
            groupDec[i] = std::max(groupDec[i], static_cast<int>(row[i].decimals()));
            grandDec[i] = std::max(grandDec[i], static_cast<int>(row[i].decimals()));
        }
        ++groupCount;
        ++count;
    }

    // A row; the last of its group stays on the page of the group's footer.
    void detail(const std::vector<xbase::Value>& row, bool lastOfGroup) {
        ensureRoom(body.pitch + (lastOfGroup ? footerHeight(groupCount + 1) : 0));
        for (size_t i = 0; i < cols.size(); ++i)
            drawCell(i, L.fonts.body, body, i < row.size() ? cellText(i, row[i]) : std::string());
        band(body.pitch, 0);
        bodyUsed = true;
        if (emit) {
            ReportLine line;
            line.cells = &row;
            line.groups = groupName;
            emit(line);
        }
    }
};

ColumnarReport::ColumnarReport(ports::Canvas& canvas, std::vector<ReportColumn> columns, ReportLayout layout,
                               const xbase::Settings& settings)
    : s_(std::make_unique<State>(&canvas, std::move(columns), std::move(layout), settings)) {}

ColumnarReport::ColumnarReport(std::vector<ReportColumn> columns, ReportLayout layout, const xbase::Settings& settings)
    : s_(std::make_unique<State>(nullptr, std::move(columns), std::move(layout), settings)) {}

ColumnarReport::~ColumnarReport() = default;

int ColumnarReport::pages() const { return s_->page; }
std::uint64_t ColumnarReport::rows() const { return s_->count; }

bool ColumnarReport::copy(ReportRows& rows) {
    State& s = *s_;
    s.emit = onLine;
    const size_t n = s.cols.size();
    s.groupTot.assign(n, 0);
    s.grandTot.assign(n, 0);
    s.groupDec.assign(n, 0);
    s.grandDec.assign(n, 0);
    s.cells.resize(n);
    std::string key;
    std::uint64_t groups = 0;
    auto endGroup = [&] {
        s.emitTotals(ReportLine::Kind::Group, s.L.summary ? s.label : s.footerLabel(s.groupCount), s.groupTot,
                     s.groupDec, s.groupCount);
    };
    while (rows.next()) {
        std::string next = rows.groupKey();
        if (groups == 0 || next != key) {
            if (groups > 0) endGroup();
            key = std::move(next);
            GroupStart g;
            rows.startGroup(groups++, g);
            std::fill(s.groupTot.begin(), s.groupTot.end(), 0.0L);
            std::fill(s.groupDec.begin(), s.groupDec.end(), 0);
            s.groupCount = 0;
            s.label = g.label;
            s.groupName[0] = std::string(trimmed(s.L.summary ? g.label : g.heading));
        }
        rows.cells(s.cells);
        if (!s.L.summary && onLine) {
            ReportLine line;
            line.cells = &s.cells;
            line.groups = s.groupName;
            onLine(line);
        }
        s.add(s.cells);
        if (s.count % kProgressEvery == 0 && onProgress && !onProgress(s.count)) return false;
    }
    if (groups > 0) endGroup();
    s.emitTotals(ReportLine::Kind::Total, s.L.grandTotalLabel, s.grandTot, s.grandDec, s.count);
    return !onProgress || onProgress(s.count);
}

bool ColumnarReport::print(ReportRows& rows) {
    State& s = *s_;
    s.emit = onLine;
    s.measure();
    s.cells.resize(s.cols.size());
    if (!rows.next()) {
        s.startPage();
        s.finishPage(true);
        return true;
    }
    std::string key = rows.groupKey();
    GroupStart start;
    rows.startGroup(0, start);
    rows.cells(s.cells);
    // A plain column lines up by the type of its values: its heading follows the first row.
    for (size_t i = 0; i < s.cols.size() && i < s.cells.size(); ++i)
        if (s.cols[i].kind == ColumnKind::Plain) s.alignRight[i] = s.cells[i].isNumber();
    s.startPage();
    s.beginGroup(0, start);
    std::uint64_t groups = 1;
    for (;;) {
        // One row ahead, to know the last row of a group. A row counts in the totals once
        // it is printed, so the totals at the foot of a page are those of its rows.
        const bool more = rows.next();
        std::string next = more ? rows.groupKey() : std::string();
        const bool last = !more || next != key;
        if (!s.L.summary) s.detail(s.cells, last);
        s.add(s.cells);
        if (s.count % kProgressEvery == 0 && onProgress && !onProgress(s.count)) return false;
        if (!more) break;
        if (last) {
            s.endGroup();
            key = std::move(next);
            GroupStart g;
            rows.startGroup(groups, g);
            s.beginGroup(groups++, g);
        }
        rows.cells(s.cells);
    }
    s.endGroup();
    s.finishPage(true);
    if (onProgress && !onProgress(s.count)) return false;
    return true;
}

}  // namespace ui
