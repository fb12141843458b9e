#include "app/callengine.h"

#include "boards/forms.h"
#include "calls/engine.h"

namespace app {

using namespace boards;

std::string FormCallBoard::text(const std::string& control) const
{
    return form_.hasControl(control) ? form_.text(control).toStdString() : std::string();
}

void FormCallBoard::setText(const std::string& control, const std::string& text)
{
    // A layout without the control (the three-CS board's hidden boxes are
    // there; a quick panel on a rate board is not) simply shows nothing.
    if (form_.hasControl(control))
        form_.setText(control, QString::fromStdString(text));
}

void FormCallBoard::setText(const std::string& control, int index, const std::string& text)
{
    if (form_.hasControl(control, index))
        form_.setText(control, index, QString::fromStdString(text));
}

void FormCallBoard::setVisible(const std::string& control, bool visible)
{
    if (form_.hasControl(control))
        form_.setControlVisible(control, visible);
}

void FormCallBoard::startRepair() { enterRepairMode(form_); }

void FormCallBoard::setTimer1Enabled(bool enabled) { form_.setTimerEnabled("Timer1", enabled); }

void FormCallBoard::repaint() { form_.repaint(); }

void enterRepairMode(BoardForm& form)
{
    form.setControlVisible("PicError", true);
    form.setTimerEnabled("Timer1", false);
    if (const Variant* v = form.variant(); v && !v->repairTimer().empty())
        form.setTimerEnabled(v->repairTimer(), true);
}

void attachCallEngine(Forms& forms)
{
    for (const Variant& v : variants()) {
        if (!v.call)
            continue;
        const std::string& name = v.form;
        const calls::CallDescriptor* d = &*v.call;
        forms.attach(name, "Timer1_Timer", [d](BoardForm& f) {
            FormCallBoard board(f);
            calls::Timer1_Timer(board, *d);
        });
        // Every writer of the called-number label (the boards with a call
        // poll) gets it back in "000" form.
        forms.attach(name, "LblAntri_Change", [](BoardForm& f) {
            FormCallBoard board(f);
            calls::LblAntri_Change(board);
        });
    }
}

} // namespace app
