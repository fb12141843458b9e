// The call engine attached to the boards that run it, and the adapter that
// lets the engine address a board form's controls by name.
#pragma once

#include "boards/boardform.h"
#include "calls/callboard.h"

namespace boards {
class Forms;
} // namespace boards

namespace app {

class FormCallBoard final : public calls::CallBoard {
public:
    explicit FormCallBoard(boards::BoardForm& form) : form_(form) {}
    std::string formName() const override { return form_.formName(); }
    std::string text(const std::string& control) const override;
    void setText(const std::string& control, const std::string& text) override;
    void setText(const std::string& control, int index, const std::string& text) override;
    void setVisible(const std::string& control, bool visible) override;
    void startRepair() override;
    void setTimer1Enabled(bool enabled) override;
    void repaint() override;

private:
    boards::BoardForm& form_;
};

// Repair mode of a board: the notice shows, the poll stops, the repair timer runs.
void enterRepairMode(boards::BoardForm& form);

// Timer1_Timer and LblAntri_Change on every board whose row has a call poll.
void attachCallEngine(boards::Forms& forms);

} // namespace app
