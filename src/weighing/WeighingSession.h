#pragma once
// The weighing screen apart from its widgets: the screen values (in the working variables,
// where formulas and ticket scripts read them), which fields are open and highlighted,
// which buttons are enabled, where the focus is to go, and every procedure behind the
// screen: the opening (PROCESS), showing a record (PRODISP), browsing, the weighing entry
// (PROADD, PTRKCHK, the code checks, the weights, GETTARE, GTARE, PROGETU, PROGETC),
// editing, deleting and searching. The view shows this state after every call and
// forwards field exits, clicks and keys.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Context.h"
#include "core/SoundPlayer.h"
#include "scale/OutputController.h"
#include "scale/ScaleSettings.h"
#include "ui/RecordList.h"
#include "weighing/Conditions.h"
#include "weighing/Formulas.h"
#include "weighing/LoadedRecord.h"
#include "weighing/ScreenValues.h"
#include "weighing/TicketNumbers.h"
#include "weighing/WeighingPorts.h"

namespace weighing {

// Titles and messages of the weighing screen. They are the system's own texts, read by
// operators and sites as they stand: the odd spellings ("WEIHING", "INCOMPLETED") stay.
inline constexpr const char* kScreenTitle = "  TRUCK WEIHING PROCESS : ";  // followed by CHLINE
inline constexpr const char* kIncompleteEntry = "INCOMPLETED ENTRY !";
inline constexpr const char* kProcessTitle = "  TRUCK WEIGHING PROCESS";
inline constexpr const char* kTruckProcessTitle = "  WEIGHING TRUCK PROCESS";
inline constexpr const char* kInProcessTitle = "  TRUCK IN PROCESS";
inline constexpr const char* kHistoryTitle = "  TRUCK HISTORY";
inline constexpr const char* kConditionTitle = "  PROCESS CONDITION";
inline constexpr const char* kUpdateTitle = "  DATA UPDATE";
inline constexpr const char* kConfirmTitle = "  PLEASE CONFIRM";
inline constexpr const char* kSearchTitle = "  TRUCK WEIGHING DATA";
// The messages of the choices this system makes where a save cannot take a ticket number,
// another station changed the weighing first, or a typed number is not one.
inline constexpr const char* kCounterBusy = "TICKET COUNTER IS BUSY, PLEASE SAVE AGAIN !";
inline constexpr const char* kNoTypeCounter = "TICKET No. IS COUNTED BY TYPE, PLEASE ENTER A VALID TYPE !";
inline constexpr const char* kCounterUsedUp = "TICKET No. 9999999999 IS THE LAST, THE COUNTER CANNOT GO ON !";
inline constexpr const char* kAlreadyOut = "THIS TRUCK HAS BEEN WEIGHED OUT BY ANOTHER STATION !";
inline constexpr const char* kAlreadyIn = "THIS TRUCK IS IN PROCESS AT ANOTHER STATION !";
// A one-step weighing of a truck that has a weighing in process would leave that one open.
inline constexpr const char* kInProcessOneStep = "THIS TRUCK IS IN PROCESS, WEIGH IT OUT WITH 2 STEP WEIGHING !";
inline constexpr const char* kDeletedMeanwhile = "THIS WEIGHING HAS BEEN DELETED BY ANOTHER STATION !";
inline constexpr const char* kStateChanged = "THIS WEIGHING HAS BEEN CHANGED BY ANOTHER STATION, NOTHING SAVED !";
// Follows the field's caption ("PRICE", "WEIGHT IN", the site's remark caption).
inline constexpr const char* kFieldChanged = " HAS BEEN CHANGED BY ANOTHER STATION, NOTHING SAVED !";
inline constexpr const char* kNotANumber = "INVALID NUMBER, THE FIELD KEEPS ITS VALUE !";
// Escape during an entry asks before the entry is dropped.
inline constexpr const char* kCancelQuestion = "CANCEL THIS ENTRY ?";

// The buttons of the screen.
enum class Button : int {
    Prev,
    Next,
    Top,
    Bottom,
    TwoStep,
    OneStep,
    Edit,
    Delete,
    Search,
    Print,
    Calc,
    Exit,
    InProcess,  // "C"
    ReadIn,     // "W" of the in row
    TareIn,     // "T" of the in row
    ReadOut,
    TareOut,
    Save,
    Cancel,
};
inline constexpr int kButtonCount = 19;

// Where the session wants the focus.
struct FocusTarget {
    enum Kind { Field, NetWeight, SaveButton } kind = Field;
    weighing::Field field = weighing::Field::Truck;
};

class WeighingSession {
public:
    WeighingSession(core::Context& cx, WeighingPorts ports);
    ~WeighingSession();
    WeighingSession(const WeighingSession&) = delete;
    WeighingSession& operator=(const WeighingSession&) = delete;

    // --- the screen's life (PROCESS) ---
    // Creates the screen values, opens the tables (each failure has told the operator),
    // builds wdata2.ntx when missing, goes to the last record in order 2, shows it and
    // plays sound 3. False when a table could not be opened: the screen is not shown.
    bool open();
    // Closes all tables and removes the screen values.
    void close();
    bool isOpen() const { return open_; }
    // The dialog may close only while browsing.
    bool mayClose() const { return step_ == Step::Browsing; }

    // --- showing and browsing ---
    void PRODISP();
    void PRONEXT();
    void PROPREV();
    void PROTOP();
    void PROBOTTOM();
    void TRKDIR();

    // --- the entry ---
    void PROADD(Step step);
    // The typed text of a field, as the view's edit field holds it; dates are dd/mm/yyyy.
    // A number is taken only as its picture allows (TypedNumber.h): any other text is
    // refused with a message and the field keeps its value (false).
    bool setFieldText(Field f, std::string_view typed);
    void setField(Field f, xbase::Value v);
    // The check of a field being left; false keeps the focus in it.
    bool fieldExit(Field f);
    bool PTRKCHK();
    bool GTARE();
    // "W" of row 1 or 2.
    void READW(int row);
    bool GETTARE(int row);
    bool PROGETU();
    // "CANCEL".
    void cancel();
    // Escape during an entry: asks, and cancels on Yes; true when the entry was cancelled.
    bool cancelAsked();
    void PROGETC();
    bool CONSEC(char mode, int series);
    bool COMPCHK(Step step);
    void CARINCHK();

    // --- edit, delete, search, print ---
    void PROEDIT();
    void PRODEL();
    void PROCSEEK();
    bool PROCSEEKS(std::string_view text);
    void printTicket(TicketFormat format);
    void calculator();

    // --- the trucks on site ---
    // The list beside the screen of the trucks in process (weigh-in time and weight), over
    // its own opening of WDATA; made on first call, nullptr when it cannot be opened.
    ui::RecordList* onSiteList();
    // Reads the list again after a save or a while: on the same truck while it is still in
    // process, else on the first truck in process.
    void refreshOnSite();
    // Takes the highlighted truck of that list up for its weigh-out: starts a two-step
    // entry when browsing, puts the truck number in and runs its check. False when there
    // is no truck or the screen cannot take one now.
    bool pickOnSite();

    // --- state for the view ---
    Step step() const { return step_; }
    bool fieldOpen(Field f) const { return fieldEnabled_[idx(f)]; }
    bool fieldHighlighted(Field f) const { return highlighted_[idx(f)]; }
    bool enabled(Button b) const { return buttons_[static_cast<std::size_t>(b)]; }
    // The field as the screen shows it (pictures applied).
    std::string displayText(Field f) const;
    // A display-only value by its variable (CSAY11.., CSAY27..) as the screen shows it.
    std::string displayText(std::string_view variable) const;
    std::string statusCaption() const { return cx_.text("CSSAY3"); }
    std::string priceCaption() const { return cx_.text("CSSAY1"); }
    std::string rateCaption() const { return cx_.text("CSSAY2"); }
    int direction() const;
    // What the last save saved, once: "SAVED  TRUCK AB123  TICKET 000124  COMPLETED".
    std::optional<std::string> takeNotice();
    // True while a weigh-out (or one-step weighing) has no weight out yet: the figures that
    // depend on it are then shown empty rather than computed from a zero weight.
    bool outFiguresPending() const;
    // The focus the last call asked for, once.
    std::optional<FocusTarget> takeFocus();
    store::Table& wdata();
    core::Context& context() { return cx_; }

    // Lets the screen paint before the weight is spoken and while an entry ends.
    std::function<void()> processEvents;

private:
    static std::size_t idx(Field f) { return static_cast<std::size_t>(f); }
    void setButton(Button b, bool on) { buttons_[static_cast<std::size_t>(b)] = on; }
    void openField(Field f, bool on = true);
    void setStep(Step s);
    void setNpos(std::uint32_t r);
    std::uint32_t npos() const;
    bool oneStepAllowed() const;
    void enableBrowseButtons(bool on);
    void sendOutput(scale::OutputEvent e);
    void sendReset();
    void refreshOrdinal();
    std::uint64_t browseGeneration();
    void goEmptyRecord();
    void newTruckValues();
    void outValues();
    void openStepFields();
    bool codeCheck(Field f);
    void afterWeight(int row, std::int64_t weight, int scale);
    void respond(Step step, store::Table& w);
    bool saveAbort();
    bool save();
    // A save refused: every lock given up, the message, the entry ended unsaved.
    bool refuseSave(const std::string& message);
    // A save that could not take its numbers: the message; the entry stays open.
    bool refuseDraw(DrawStatus st);
    // Whether the locked record of a weigh-out or an edit changed under this station since
    // it was loaded: deleted, another state, or one of the `changed` fields changed too.
    // The message that refuses the save, or nothing.
    std::optional<std::string> changedElsewhere(store::Table& w, const std::vector<Field>& changed);
    // Whether the truck has a weighing in process; one marked deleted counts when
    // `deletedCounts` (it blocks a weigh-in, not a one-step weighing).
    bool truckInProcess(const std::string& truck, bool deletedCounts = true);
    void beep();
    std::string today() const;

    core::Context& cx_;
    WeighingPorts ports_;
    Formulas formulas_;
    Conditions conditions_;
    scale::ScaleSettings scaleSettings_;
    scale::OutputSettings outputSettings_;
    core::SoundSettings soundSettings_;
    std::unique_ptr<scale::OutputController> outputs_;
    std::unique_ptr<core::SoundPlayer> sounds_;
    bool open_ = false;
    Step step_ = Step::Browsing;
    std::array<bool, kFieldCount> fieldEnabled_{};
    std::array<bool, kFieldCount> highlighted_{};
    std::array<bool, kButtonCount> buttons_{};
    std::optional<FocusTarget> focus_;
    std::optional<std::string> notice_;
    bool outWeightRead_ = true;
    // The weighing as it was when a weigh-out took it up or an edit began.
    LoadedRecord loaded_;
    // The ordinal of the shown record in order 2, kept as the browse moves while the
    // index stays as it was when it was known (its generation); 0 when it must be counted
    // again.
    std::uint64_t ordinal_ = 0;
    std::uint64_t ordinalGeneration_ = 0;
    int wdataArea_ = 0;
    std::unique_ptr<ui::RecordList> onSite_;
};

}  // namespace weighing
