// The board table: one row per form holds everything that differs between
// the boards (which display code names it, its screen and place, its call
// poll, its start-up, schedule, logo, date, exits, keypad and what the older
// selector knows of it). Every other file asks the row; a new board is one
// row here and one layout file.
#pragma once

#include "calls/engine.h"
#include "startup/boardscreens.h"

#include <QSize>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boards {

enum class Family {
    Rate,         // video, interest- and exchange-rate panel, CS and Teller boxes
    QuickService, // as Rate, with quick-CS and quick-Teller boxes
    Video,        // video, the four latest calls
    CounterGrid,  // large Teller and CS boxes, the latest number per counter
    NameLine,     // the called number in large type, boxes with name lines
    Bare,         // FAntrianCS and the forms no code shows: no board behaviour
};

using FormList = std::vector<std::string>;

// Which Form_Load a board runs: the quick-service boards run the rate
// boards' start-up.
enum class StartupKind { None, Rate, Video, CounterGrid, NameLine };

// The steps of a start-up that differ between boards of one kind.
struct StartupSteps {
    bool unreadableLogoEnds = false;             // rate: an unreadable logo file ends the start-up
    const FormList* unloadsAfterVideo = nullptr; // rate: the boards unloaded after the video
    bool identity = true;                        // fills the branch boxes and the running text
    bool identityAfterVideo = false;             // video: the identity step comes after the video
};

// Where a board finds its logo file in the program folder ("" : it reads none).
struct LogoFile {
    std::string folder;
    std::string file;
};

// How LblJam writes the date.
enum class DateKind { DayLongDate, DayLineShortDate, DayNumericDate, NumericDate, FixedSample };

// How the jingle time is written into LblJingle of the running board after
// its identity step (None: not written).
enum class JingleTime { None, HoursMinutes, HoursMinutesSeconds };

// What one click or unload does.
struct ExitAction {
    enum Kind {
        None,        // the board has no such handler
        Nothing,     // a handler without effect
        ListThenEnd, // unload `list` in order, end the program
        ThisBoard,   // unload this board (its Form_Unload ends the program)
        End,         // end the program at once
    } kind = None;
    const FormList* list = nullptr;
};

struct Exits {
    const FormList* password = nullptr;   // LblBatasan_Click asks the password, then this list
    ExitAction image3{};                  // Image3_Click
    ExitAction lblJam{};                  // LblJam_Click
    std::vector<std::string> endClicks{}; // other controls (labels) whose click ends at once
    const FormList* closing = nullptr;    // Form_Unload: this list, then the end
};

// The forms the program carries but never shows, each with its own handlers.
enum class Unshown { None, OlderSelector, RepairButton, DownloadNotice, BarcodeBench };

// A board in the older selector's own code table, with the window widths (in
// twips) at which no mode switch is needed.
struct OlderSelectorEntry {
    int code = 0; // 0: not in its table
    int minTwips = 0;
    int maxTwips = 0;
};

// One row of the board table. Rows are written with designated initialisers:
// a field a row leaves out has the default given here. What the family
// decides (the start-up, the schedule, the keypad and repair timers, the
// repair notice's label) is asked of the row, not stored in it.
struct Variant {
    std::string form{};
    int code = 0;               // t_display.bungax; 0 = never chosen by the selector
    Family family = Family::Bare;
    QSize layout{};             // the screen the layout is drawn for (and the selector's mode)
    int leftTwips = 0;          // where the start-up places the window (top 0)
    std::optional<calls::CallDescriptor> call{}; // the call poll of Timer1
    StartupSteps steps{};
    bool scheduleSkipsGreetings = false; // its schedule compares the jingle and the anthem only
    LogoFile logo{};
    DateKind date = DateKind::DayLongDate;
    JingleTime jingleTime = JingleTime::None;
    bool videoNotice = false;        // carries "File Video Tidak Ditemukan "
    bool monthlyVideoUpdate = false; // TimerUpdateVideo_Timer runs the update trigger
    Exits exits{};
    bool keypadTntScript = false;    // the shutdown keys run the installation's script when t_tnt.tnt is 1
    bool waktuCountdown = false;     // its own Command2_Click and Timer3_Timer
    Unshown unshown = Unshown::None;
    OlderSelectorEntry olderSelector{};
    bool olderSelectorDefault = false; // the older selector shows it when t_display has no row

    bool playsVideo() const;    // rate, quick-service and video boards
    bool hasRatePanel() const;  // rate and quick-service boards
    // The minute schedule of the anthem, the jingle and the greetings: the
    // rate, quick-service and name-line boards.
    bool hasSchedule() const;
    StartupKind startup() const;
    // The timers of the keypad poll and of the repair notice, and the notice's
    // label: their names differ on the name-line boards; "" on the bare forms.
    std::string keypadTimer() const;
    std::string repairTimer() const;
    std::string noticeLabel() const;
    // Every control and timer that the board's code reaches by name on this
    // board: its call poll, start-up, ticks, panels and exits. A layout
    // without one of them cannot serve the board.
    calls::ControlRefs controlsUsed() const;
};

// The rows of the rate panel: the arrays Nominal, Persen, LblPair, LblBeli
// and LblJual, elements 0 to 5.
inline constexpr int kRatePanelRows = 6;

// All nineteen forms: the eleven selectable boards in code order, the three
// that are never selected, the bare FAntrianCS, then the four forms that no
// code shows (FCekResolusi, FRepair, FDownload, Fcetak).
const std::vector<Variant>& variants();
const Variant* variantByCode(int code);
const Variant* variantByForm(std::string_view form);

// The boards that the older selector unloads around its show, in its order.
const FormList& olderSelectorUnloads();

// The boards whose pointer clip the remote quit and the power commands release.
const FormList& pointerClipForms();

// The board shown when t_display has no row.
inline constexpr int kDefaultCode = startup::kDefaultBoardCode;

} // namespace boards
