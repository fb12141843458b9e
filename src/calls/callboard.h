// What the call engine needs of the board form it runs on.
#pragma once

#include <string>

namespace calls {

class CallBoard {
public:
    virtual ~CallBoard() = default;
    // A control's text (caption of a label, text of a text box); "" when the
    // board has no such control.
    virtual std::string text(const std::string& control) const = 0;
    // Writes a control's text; its change handler runs when the text changed.
    virtual void setText(const std::string& control, const std::string& text) = 0;
    // Writes element `index` of a control array.
    virtual void setText(const std::string& control, int index, const std::string& text) = 0;
    // Repair mode: the repair notice shows, Timer1 stops, the repair timer starts.
    virtual void startRepair() = 0;
    virtual void setTimer1Enabled(bool enabled) = 0;
    // Paints the window now, before the thread blocks in an announcement.
    virtual void repaint() = 0;
};

} // namespace calls
