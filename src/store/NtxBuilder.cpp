#include "store/NtxBuilder.h"

#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "store/StoreError.h"

namespace store {

namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// How many keys each page of each level gets. Pages are filled to the maximum; one key
// goes up at every page boundary; when the last page of a level would be under half
// full, it and the page before it share their keys.
struct LevelPlan {
    std::uint64_t pages = 0;
    int lastA = 0, lastB = 0;  // keys of the second-to-last and last page
    int keysOf(std::uint64_t page, int maxKeys) const {
        if (page + 1 == pages) return lastB;
        if (page + 2 == pages) return lastA;
        return maxKeys;
    }
};

std::vector<LevelPlan> plan(std::uint64_t n, int maxKeys, int half) {
    std::vector<LevelPlan> levels;
    for (;;) {
        LevelPlan lp;
        if (n <= static_cast<std::uint64_t>(maxKeys)) {
            lp.pages = 1;
            lp.lastB = static_cast<int>(n);
            levels.push_back(lp);
            return levels;
        }
        std::uint64_t per = static_cast<std::uint64_t>(maxKeys) + 1;
        lp.pages = (n + 1 + per - 1) / per;
        int last = static_cast<int>(n - (lp.pages - 1) * per);
        lp.lastA = maxKeys;
        lp.lastB = last;
        if (last < half) {
            int both = maxKeys + last;
            lp.lastB = both / 2;
            lp.lastA = both - lp.lastB;
        }
        levels.push_back(lp);
        n = lp.pages - 1;  // the separators
    }
}

// Writes finished pages one after another from offset 1024, in large blocks.
class PageSink {
public:
    explicit PageSink(OsFile& f) : f_(f) { buf_.reserve(kBlock); }
    std::uint32_t put(const std::uint8_t* page) {
        std::uint64_t off = next_;
        if (off + kNtxPage > 0xFFFFFFFFULL)
            throw tableError(xbase::EG_LIMIT, EDBF_LIMITEXCEEDED, "Index file too large", f_.path());
        next_ += kNtxPage;
        buf_.insert(buf_.end(), page, page + kNtxPage);
        if (buf_.size() >= kBlock) flush();
        return static_cast<std::uint32_t>(off);
    }
    void flush() {
        if (buf_.empty()) return;
        f_.writeAt(bufStart_, buf_.data(), buf_.size());
        bufStart_ += buf_.size();
        buf_.clear();
    }

private:
    static constexpr std::size_t kBlock = 256 * kNtxPage;
    OsFile& f_;
    std::vector<std::uint8_t> buf_;
    std::uint64_t next_ = kNtxPage;
    std::uint64_t bufStart_ = kNtxPage;
};

}  // namespace

NtxBuilder::NtxBuilder(NtxFile& index, std::size_t memoryBudget) : index_(index) {
    const NtxHeader& h = index.header();
    sorter_ = std::make_unique<KeySorter>(h.keySize, h.descend, memoryBudget, folderOf(index.path()));
}

NtxBuilder::~NtxBuilder() = default;

void NtxBuilder::finish() {
    // A new index is built in the file it lives in until it is put in place; an index
    // already in place (pack, zap, reindex: the table is this process's alone) is built
    // in a new file that takes its place once whole. Either way a build cut short leaves
    // the index as it was, never a partial one under its name.
    const bool fresh = !index_.pendingPath().empty();
    if (!fresh && index_.shared()) {
        auto e = tableError(xbase::EG_SHARED, EDBF_SHARED, "Exclusive required", index_.path());
        e.operation = "INDEX";
        throw e;
    }
    std::shared_ptr<OsFile> built = fresh ? nullptr : OsFile::createBeside(index_.path(), EDBF_CREATE_INDEX);
    OsFile& f = fresh ? index_.osFile() : *built;
    NtxHeader h = index_.header();
    const NtxPageLayout L = index_.layout();
    const int M = h.maxItem;
    const int ks = h.keySize;
    try {
        // The page plan needs the number of entries: for a unique index, the distinct
        // keys are counted in a first pass over the sorted pairs.
        std::uint64_t n = sorter_->size();
        std::vector<std::uint8_t> prev;
        auto firstOfKey = [&](const std::uint8_t* key) {
            if (!prev.empty() && std::memcmp(prev.data(), key, static_cast<std::size_t>(ks)) == 0) return false;
            prev.assign(key, key + ks);
            return true;
        };
        if (h.unique) {
            n = 0;
            sorter_->drain([&](const std::uint8_t* key, std::uint32_t) {
                if (firstOfKey(key)) ++n;
            });
            prev.clear();
        }

        std::vector<LevelPlan> levels = plan(n, M, h.halfPage);
        std::vector<std::vector<std::uint8_t>> pages(levels.size(), std::vector<std::uint8_t>(kNtxPage));
        std::vector<std::uint64_t> pageNo(levels.size(), 0);
        for (auto& p : pages) L.init(p.data());

        f.truncate(kNtxPage);
        PageSink sink(f);

        // Adds a key with its left subtree to a level; a full page is written and the key
        // goes up a level instead.
        std::function<void(std::size_t, const std::uint8_t*, std::uint32_t, std::uint32_t)> push =
            [&](std::size_t lv, const std::uint8_t* key, std::uint32_t recno, std::uint32_t child) {
                std::uint8_t* pg = pages[lv].data();
                int cnt = NtxPageLayout::count(pg);
                if (cnt < levels[lv].keysOf(pageNo[lv], M)) {
                    L.appendKey(pg, key, recno, child);
                    return;
                }
                L.setChild(pg, cnt, child);
                std::uint32_t off = sink.put(pg);
                L.init(pg);
                ++pageNo[lv];
                if (lv + 1 >= levels.size()) throw corruption(index_.path(), "index build plan overflow");
                push(lv + 1, key, recno, off);
            };

        sorter_->drain([&](const std::uint8_t* key, std::uint32_t recno) {
            if (!h.unique || firstOfKey(key)) push(0, key, recno, 0);
        });

        // Close every level from the bottom; each page becomes the last child of the page
        // above it, and the top page is the root.
        std::uint32_t child = 0;
        for (std::size_t lv = 0; lv < levels.size(); ++lv) {
            std::uint8_t* pg = pages[lv].data();
            L.setChild(pg, NtxPageLayout::count(pg), child);
            child = sink.put(pg);
        }
        sink.flush();

        h.version = 1;
        h.root = child;
        h.nextFree = 0;
        std::uint8_t hb[kNtxPage];
        writeNtxHeader(h, hb);
        f.writeAt(0, hb, kNtxPage);
    } catch (...) {
        if (built) ::unlink(built->path().c_str());
        throw;
    }
    if (fresh)
        index_.reload();
    else
        index_.replaceFile(std::move(built));
}

}  // namespace store
