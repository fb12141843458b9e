// What the call engine needs of the board form it runs on.
#pragma once

#include "platform/ui/controlkind.h"

#include <QDate>

#include <string>
#include <utility>
#include <vector>

namespace calls {

class CallBoard {
public:
    virtual ~CallBoard() = default;
    // The board form's name, for its log lines.
    virtual std::string formName() const = 0;
    // A control's text (caption of a label, text of a text box); "" when the
    // board has no such control.
    virtual std::string text(const std::string& control) const = 0;
    // Writes a control's text; its change handler runs when the text changed.
    // A control the board does not have is left alone.
    virtual void setText(const std::string& control, const std::string& text) = 0;
    // The same for one element of a control array (CS(0), CS1(3), ...).
    virtual void setText(const std::string& control, int index, const std::string& text) = 0;
    // Shows or hides a control (the call boxes' pictures).
    virtual void setVisible(const std::string& control, bool visible) = 0;
    // Repair mode: the repair notice shows, Timer1 stops, the repair timer starts.
    virtual void startRepair() = 0;
    virtual void setTimer1Enabled(bool enabled) = 0;
    // Paints the window now, before the thread blocks in an announcement.
    virtual void repaint() = 0;
};

// The label of the number being called: every board's call poll works
// through its text.
inline constexpr const char* kCalledNumber = "LblAntri";

// A control as the board's code names it, a plain control (index -1) or one
// element of a control array, and the kind of control the code is written
// for: a layout that has it as another kind cannot serve the board.
struct ControlRef {
    using Kind = platform::ui::ControlKind;
    ControlRef(std::string controlName, Kind controlKind, int controlIndex = -1)
        : name(std::move(controlName)), kind(controlKind), index(controlIndex)
    {
    }
    std::string name;
    Kind kind;
    int index = -1;
    bool operator==(const ControlRef&) const = default;
};
using ControlRefs = std::vector<ControlRef>;

// A board method that the tick runs on the board (the recent-calls list or
// the panels rebuilt from the announced rows), given the tick's day, with the
// controls it writes, so that a board is known to carry them before it runs.
struct BoardStep {
    void (*run)(CallBoard& board, const QDate& today) = nullptr;
    ControlRefs (*writes)() = nullptr;

    explicit operator bool() const { return run != nullptr; }
    void operator()(CallBoard& board, const QDate& today) const { run(board, today); }
};

} // namespace calls
