// The call engine attached to the boards that run it, and the adapter that
// lets the engine address a board form's controls by name.
#pragma once

#include "boards/boardform.h"
#include "calls/callboard.h"
#include "platform/os/ticklog.h"

namespace boards {
class Forms;
} // namespace boards

namespace app {

class FormCallBoard final : public calls::CallBoard {
public:
    // The start-ups that only rebuild panels never rest: the steady clock.
    explicit FormCallBoard(boards::BoardForm& form, platform::os::SteadyNow steady = std::chrono::steady_clock::now)
        : form_(form), steady_(std::move(steady))
    {
    }
    std::string formName() const override { return form_.formName(); }
    std::string text(const std::string& control) const override;
    void setText(const std::string& control, const std::string& text) override;
    void setText(const std::string& control, int index, const std::string& text) override;
    void setVisible(const std::string& control, bool visible) override;
    void startRepair() override;
    void setTimer1Enabled(bool enabled) override;
    void repaint() override;
    std::chrono::steady_clock::time_point steadyNow() const override { return steady_(); }

private:
    boards::BoardForm& form_;
    platform::os::SteadyNow steady_;
};

// Repair mode of a board: the notice shows, the poll stops, the repair timer runs.
void enterRepairMode(boards::BoardForm& form);

// Timer1_Timer and LblAntri_Change on every board whose row has a call poll;
// the poll's rests read `steady` (the program passes the steady clock).
void attachCallEngine(boards::Forms& forms, platform::os::SteadyNow steady);

} // namespace app
