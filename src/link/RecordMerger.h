#pragma once
// KEEPDATA: received record lines merged into the local tables. A line's type chooses
// its table (opened shared under one alias with the index its key lives in first, then
// its other indexes, so none goes stale); the key from the line finds
// the local record (an audit record, whose date and time do not tell it apart, finds only
// an identical one). A record found is overwritten and, when marked deleted, recalled; a
// record not found is appended. Local records that are not received are left alone.
//
// Every record is written whole under its lock, in one step: a new record is appended,
// filled and written before its lock is released, so no other station and no
// interrupted run ever sees a record that holds only its key. A line is read and checked
// (type and length) before anything is written. A number that came rounded, or as
// asterisks, or too wide for its field (stored as 0) is counted: valueCounts().
//
// A weighing is checked as a weighing first (weighing/IncomingWeighing.h): one that
// fails is refused, nothing of it written, and counted with its reason: refusals().
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "link/RecordLine.h"

namespace datalink {

class RecordMerger {
public:
    explicit RecordMerger(core::Context& cx) : cx_(cx) {}
    ~RecordMerger();
    RecordMerger(const RecordMerger&) = delete;
    RecordMerger& operator=(const RecordMerger&) = delete;

    enum class Result {
        Kept,     // the record is written
        BadLine,  // not a record line of a known type and its length
        NoTable,  // its table could not be opened (the opening told the operator)
        Refused,  // a weighing no weighing of this system can be: nothing written
    };
    Result KEEPDATA(std::string_view line);

    // Writes what is pending to disk and closes all tables; the next line opens its
    // table again, as at the start of a call. Called when the call ends.
    void finish();

    // The numbers of the lines kept so far that did not arrive whole.
    const ValueCounts& valueCounts() const { return counts_; }
    // The weighings refused so far, each as its in-ticket number and the reason
    // ("0000000012: STAT X IS NO STATE").
    const std::vector<std::string>& refusals() const { return refusals_; }

    // The alias the merge targets are opened under.
    static constexpr const char* kAlias = "REMOTE";

private:
    bool openTarget(int type);

    core::Context& cx_;
    int type_ = 0;       // the previous line's type; 0 ("00") at the start of a call
    bool open_ = false;  // its table is open
    ValueCounts counts_;
    std::vector<std::string> refusals_;
};

}  // namespace datalink
