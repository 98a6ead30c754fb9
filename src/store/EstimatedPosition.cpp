#include "store/EstimatedPosition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

namespace {

// Holds the index read lock across several index calls, so that a path found by one
// call is still the tree's path when the next reads its pages.
class ReadSession {
public:
    explicit ReadSession(NtxFile& ix) : ix_(ix) { ix_.beginRead(); }
    ~ReadSession() { ix_.endRead(); }
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;

private:
    NtxFile& ix_;
};

// A page divides its span into count + 1 parts, one per subtree (a leaf: one per gap
// between keys), and key i sits on the boundary after part i. Where the span is large
// enough for it to show, the parts are weighted by the key counts of the child pages, so
// that a half-filled last subtree (every index has one on its right edge) does not pull
// the estimate off; deeper down the parts are taken as equal. Returns the count + 2
// boundaries from 0 to 1.
constexpr double kWeighAbove = 1.0 / 4096;

std::vector<double> boundaries(NtxFile& ix, const std::uint8_t* d, double span) {
    const NtxPageLayout& L = ix.layout();
    int n = NtxPageLayout::count(d);
    std::vector<double> b(static_cast<std::size_t>(n) + 2);
    std::vector<double> w(static_cast<std::size_t>(n) + 1, 1.0);
    if (!L.leaf(d) && span > kWeighAbove) {
        std::vector<std::uint32_t> children(static_cast<std::size_t>(n) + 1);
        for (int j = 0; j <= n; ++j) children[static_cast<std::size_t>(j)] = L.child(d, j);
        // The page pointer `d` may go when the cache makes room: only the copies are used.
        for (int j = 0; j <= n; ++j)
            w[static_cast<std::size_t>(j)] =
                NtxPageLayout::count(ix.pageAt(children[static_cast<std::size_t>(j)])) + 1.0;
    }
    double total = 0;
    for (double x : w) total += x;
    double acc = 0;
    b[0] = 0.0;
    for (int j = 0; j <= n; ++j) {
        acc += w[static_cast<std::size_t>(j)];
        b[static_cast<std::size_t>(j) + 1] = acc / total;
    }
    b[static_cast<std::size_t>(n) + 1] = 1.0;
    return b;
}

double fractionOfPath(NtxFile& ix, const NtxFile::Cursor& c) {
    double lo = 0.0, span = 1.0;
    for (std::size_t i = 0; i < c.path.size(); ++i) {
        const NtxFile::Step& s = c.path[i];
        std::vector<double> b = boundaries(ix, ix.pageAt(s.page), span);
        auto idx = static_cast<std::size_t>(s.idx);
        if (idx + 1 >= b.size()) return lo + span;  // not a position in a sound page
        if (i + 1 == c.path.size()) return lo + span * b[idx + 1];
        lo += span * b[idx];
        span *= b[idx + 1] - b[idx];
    }
    return lo;
}

double recordOrderFraction(Table& t) {
    std::uint32_t n = t.recCount();
    if (t.eof() || n == 0) return 1.0;
    return static_cast<double>(t.recno()) / n;
}

}  // namespace

double keyPosition(Table& t) {
    if (t.order() == 0) return recordOrderFraction(t);
    if (t.eof()) return 1.0;
    NtxFile& ix = t.index(t.order());
    std::string key = t.currentKey(t.order());
    ReadSession rs(ix);
    NtxFile::Cursor c;
    const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
    // A record whose key is missing from the index stands where its key would be.
    if (!ix.locate(c, k, t.recno()) && !ix.seek(c, k, static_cast<int>(key.size()))) return 1.0;
    return fractionOfPath(ix, c);
}

double prefixPosition(Table& t, std::string_view prefix, bool last) {
    if (t.order() == 0) {
        std::uint32_t n = t.recCount();
        if (n == 0) return -1.0;
        return last ? 1.0 : 1.0 / n;
    }
    NtxFile& ix = t.index(t.order());
    ReadSession rs(ix);
    NtxFile::Cursor c;
    const auto* k = reinterpret_cast<const std::uint8_t*>(prefix.data());
    int len = static_cast<int>(std::min<std::size_t>(prefix.size(), static_cast<std::size_t>(ix.keySize())));
    bool ok;
    if (len == 0)
        ok = last ? ix.last(c) : ix.first(c);
    else
        ok = ix.seek(c, k, len, last) && ix.compare(reinterpret_cast<const std::uint8_t*>(c.key.data()), k, len) == 0;
    if (!ok) return -1.0;
    return fractionOfPath(ix, c);
}

bool goToKeyPosition(Table& t, double fraction) {
    if (!(fraction >= 0.0)) fraction = 0.0;  // NaN too
    fraction = std::min(fraction, 1.0);
    if (t.order() == 0) {
        std::uint32_t n = t.recCount();
        if (n == 0) {
            t.goTo(0);
            return false;
        }
        auto r = static_cast<std::uint32_t>(std::lround(fraction * n));
        t.goTo(std::clamp<std::uint32_t>(r, 1, n));
        return true;
    }
    NtxFile& ix = t.index(t.order());
    const NtxPageLayout& L = ix.layout();
    std::uint32_t recno = 0;
    {
        ReadSession rs(ix);
        std::uint32_t page = ix.header().root;
        double f = fraction, span = 1.0;
        // Deeper than any sound tree: a damaged one ends the walk where it is.
        for (int depth = 0; depth < 40; ++depth) {
            std::vector<double> b = boundaries(ix, ix.pageAt(page), span);
            const std::uint8_t* d = ix.pageAt(page);
            int n = NtxPageLayout::count(d);
            if (L.leaf(d)) {
                if (n == 0) break;  // only the root of an empty index is an empty leaf
                int i = std::clamp(static_cast<int>(std::lround(f * (n + 1))) - 1, 0, n - 1);
                recno = L.recno(d, i);
                break;
            }
            auto it = std::upper_bound(b.begin(), b.end(), f);
            int child = std::clamp(static_cast<int>(it - b.begin()) - 1, 0, n);
            double width = b[static_cast<std::size_t>(child) + 1] - b[static_cast<std::size_t>(child)];
            double rest = width > 0 ? (f - b[static_cast<std::size_t>(child)]) / width : 0.0;
            // Near a boundary the key on it is as good a landing as any in the subtree.
            if (child < n && rest > 1.0 - 1e-9) {
                recno = L.recno(d, child);
                break;
            }
            f = std::clamp(rest, 0.0, 1.0);
            span *= width;
            page = L.child(d, child);
        }
    }
    if (recno == 0) {
        t.goTo(0);
        return false;
    }
    t.goTo(recno);
    return true;
}

}  // namespace store
