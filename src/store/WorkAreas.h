#pragma once
// The process's work areas: numbered 1..255, each holding at most one open table under
// an alias; one is selected. The expression language reads alias->field and bare field
// names through this (FieldProvider), and selects an area for alias->( expr ).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/Table.h"
#include "xbase/FieldProvider.h"

namespace store {

class WorkAreas final : public xbase::FieldProvider {
public:
    static constexpr int kMaxAreas = 255;

    WorkAreas() = default;
    ~WorkAreas() override;
    WorkAreas(const WorkAreas&) = delete;
    WorkAreas& operator=(const WorkAreas&) = delete;

    int selected() const { return selected_; }
    // SELECT n; 0 selects the lowest free area.
    void select(int area);
    // SELECT alias (or a number written as text); false when there is no such area.
    bool select(std::string_view aliasOrNumber);
    // The area holding `alias` (without regard to case), or 0.
    int areaOf(std::string_view alias) const;
    // The lowest area with no table, or 0 when all are taken.
    int freeArea() const;

    // The table of an area (0: the selected one); nullptr when none is open there.
    Table* table(int area = 0);
    // The table open under `alias` (without regard to case); nullptr when there is none.
    Table* tableOf(std::string_view alias);
    // The selected area's table; EG_NOTABLE when none is open.
    Table& current();

    // USE: opens a table in the selected area, closing what was there. The alias
    // defaults to the file's base name; an alias already used by another area is
    // EG_DUPALIAS.
    Table& use(const std::string& file, OpenMode mode, std::string alias = {});
    // Whether the last USE was refused because another station holds the table (a sharing
    // violation); a USE that opens clears it. An action that gave up on a table asks this
    // to tell "busy, run it again" from a failure.
    bool lastUseHeldElsewhere() const { return heldElsewhere_; }
    // Closes the table of an area (0: the selected one), dropping relations into it.
    void close(int area = 0);
    void closeAll();
    // UNLOCK ALL: every area writes its pending record and releases its locks.
    void unlockAll();
    void commitAll();

    // SET RELATION TO keyExpr INTO childAlias, on the selected table.
    void setRelation(std::string_view childAlias, const std::string& keyExpr);

    // Compiles key expressions the simple forms do not cover (set by the runtime).
    KeyCompiler* keyCompiler = nullptr;
    // Hard commit for tables opened from now on.
    bool hardCommit = true;

    // FieldProvider
    bool readField(std::string_view alias, std::string_view name, xbase::FieldCache& cache, xbase::Value& out) override;
    bool selectForEval(std::string_view alias, int& previous) override;
    void restoreArea(int previous) override;
    // Raised whenever a table is opened, closed or renamed, so cached field references
    // are looked up again.
    std::uint64_t generation() const { return gen_; }

private:
    int resolve(std::string_view aliasOrNumber) const;

    std::array<std::unique_ptr<Table>, kMaxAreas + 1> areas_;
    int selected_ = 1;
    std::uint64_t gen_ = 1;
    bool heldElsewhere_ = false;
};

// The selection for one scope: a procedure that selects another area to work in restores
// the caller's selection when it leaves, by any way out. Made with an alias or area, it
// selects that area at once; made without, it only restores.
class SelectionGuard {
public:
    explicit SelectionGuard(WorkAreas& areas) : areas_(areas), previous_(areas.selected()) {}
    SelectionGuard(WorkAreas& areas, int area) : SelectionGuard(areas) { areas_.select(area); }
    SelectionGuard(WorkAreas& areas, std::string_view alias) : SelectionGuard(areas) { areas_.select(alias); }
    ~SelectionGuard() { areas_.select(previous_); }
    SelectionGuard(const SelectionGuard&) = delete;
    SelectionGuard& operator=(const SelectionGuard&) = delete;

private:
    WorkAreas& areas_;
    int previous_;
};

}  // namespace store
