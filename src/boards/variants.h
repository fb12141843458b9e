// The board variants: which form each display code names, its family, the
// screen its layout is drawn for, what it shows and how it can be left.
#pragma once

#include <QSize>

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

const char* familyName(Family family);

struct Exit {
    std::string control; // the control whose click leaves the board
    std::string what;     // "password hot-spot", "logo", "date label", ...
};

struct Variant {
    std::string form;
    int code = 0;               // t_display.bungax; 0 = never chosen by the selector
    Family family = Family::Bare;
    QSize layout;               // the screen the layout is drawn for
    std::string shows;
    std::vector<Exit> exits;
    int leftTwips = 0;          // where the start-up places the window (top 0)
    std::string keypadTimer;    // "" on the bare form
    std::string repairTimer;
    std::string noticeLabel;    // the label of the repair notice PicError

    bool playsVideo() const;    // rate, quick-service and video boards
    bool hasRatePanel() const;  // rate and quick-service boards
    bool isQueueOnly() const;   // counter-grid and name-line boards
};

// All nineteen forms: the eleven selectable boards in code order, the three
// that are never selected, the bare FAntrianCS, then the four forms that no
// code shows (FCekResolusi, FRepair, FDownload, Fcetak).
const std::vector<Variant>& variants();
const Variant* variantByCode(int code);
const Variant* variantByForm(std::string_view form);

// The board shown when t_display has no row.
inline constexpr int kDefaultCode = 2;

} // namespace boards
