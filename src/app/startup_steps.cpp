/*
 * Holds the steps that the board start-ups have in common and the guard they run under. Identity
 * data reaches a form through a small adapter, and the jingle time goes through a callback that
 * looks up the target board by its code. The schedule labels are filled from three tables read in
 * turn through the shared recordset Rs4.
 */
#include "app/startup_steps.h"

#include "app/callengine.h"
#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "database/shared.h"
#include "platform/com/control.h"
#include "platform/db/db.h"
#include "platform/os/instance.h"
#include "platform/os/log.h"
#include "services/identity.h"
#include "services/regional.h"

#include <exception>

namespace app {

using namespace boards;

namespace {

// A board form as the identity step sees it.
class FormIdentity final : public services::IdentityBoard {
public:
    explicit FormIdentity(BoardForm& form) : form_(form) {}
    std::string formName() const override { return form_.formName(); }
    std::string text(const std::string& control) const override { return form_.text(control).toStdString(); }
    void setText(const std::string& control, const std::string& text) override
    {
        form_.setText(control, QString::fromStdString(text));
    }
    platform::com::Control* marquee() override { return form_.marquee("AXMarquee2"); }

private:
    BoardForm& form_;
};

// One time column of the first row of Rs4 into a schedule label.
void showTime(BoardForm& form, const char* label, const char* column, bool skipsMissing)
{
    const platform::db::Value& v = database::Rs4.field(column);
    if (skipsMissing && !v)
        return;
    // When missing times are skipped, the check above has already proved that v holds a value, so
    // it can be dereferenced. Otherwise text() supplies the string, and the result is written to
    // the label even if it is no valid time.
    const QTime t = services::regional::parseServerTime(skipsMissing ? *v : database::Rs4.text(column));
    if (skipsMissing && !t.isValid())
        return;
    form.setText(label, services::regional::formatTimeHM(t));
}

} // namespace

void endIfAnotherCopy(Forms& forms)
{
    if (platform::os::instanceLock().anotherCopyRunning())
        forms.endProgram(0);
}

void placeOnHallMonitor(BoardForm& form)
{
    const Variant* v = form.variant();
    // A form without a row is placed at left edge 0.
    form.placeTwips(v ? v->leftTwips : 0, 0);
}

// The steps share one try block, so their order decides what is lost: if the third throws, the
// first two keep their effect and the rest never run. The caller gets no sign of a failure that
// was caught here.
void runStartupSteps(BoardForm& form, const std::function<void()>& steps)
{
    try {
        steps();
    } catch (const platform::db::AppError& e) {
        if (e.number() == platform::db::kErrDamagedTable) {
            enterRepairMode(form);
            return;
        }
        platform::os::logLine(form.formName() + " Form_Load: " + e.what());
    } catch (const std::exception& e) {
        platform::os::logLine(form.formName() + " Form_Load: " + e.what());
    }
}

// Only a board that runs is written to; a board that is not loaded is not
// loaded for it.
void showJingleOnRunningBoard(int code, const QTime& time)
{
    const Variant* v = variantByCode(code);
    if (!v || v->jingleTime == JingleTime::None)
        return;
    BoardForm* board = forms().find(v->form);
    if (!board)
        return;
    board->setText("LblJingle", v->jingleTime == JingleTime::HoursMinutesSeconds
                                    ? services::regional::formatTimeHMS(time)
                                    : services::regional::formatTimeHM(time));
}

void loadIdentity(BoardForm& form, bool withJingle)
{
    // The adapter lives only until this function returns, so it must not be used after the call.
    FormIdentity identity(form);
    services::Load_Identitas(identity, withJingle, showJingleOnRunningBoard);
}

void readScheduleTimes(BoardForm& form, const ScheduleTimes& rule)
{
    // The recordset is shared, and opening the next table replaces the current rows, so a table's
    // columns have to be read before the following Open_Rs4.
    auto& rs = database::Rs4;
    database::Open_Rs4("Select * From t_jingle");
    if (!rs.eof()) {
        showTime(form, "LblJingle", "jinglex", rule.skipsMissingTimes);
        // The Tag is set to "0" when the count is not taken from the table. When it is, a NULL
        // jmlh leaves the Tag as it was.
        if (!rule.jingleRepeatsFromTable)
            form.setTag("TimeJingle", QStringLiteral("0"));
        else if (const platform::db::Value& count = rs.field("jmlh"))
            form.setTag("TimeJingle", QString::fromStdString(*count));
    }
    database::Open_Rs4("Select * From t_mars");
    if (!rs.eof())
        showTime(form, "LblMars", "marsx", rule.skipsMissingTimes);
    database::Open_Rs4("Select * From t_greeting");
    // An empty t_greeting also skips the fixed times below, so the greeting labels then keep the
    // text they had.
    if (rs.eof())
        return;
    if (rule.greetingsFromTable) {
        showTime(form, "LblSiang", "siang", rule.skipsMissingTimes);
        showTime(form, "LblSiang2", "siang2", rule.skipsMissingTimes);
        showTime(form, "LblSore", "sore", rule.skipsMissingTimes);
    } else {
        form.setText("LblSiang", QStringLiteral("22:00"));
        form.setText("LblSiang2", QStringLiteral("22:30"));
        form.setText("LblSore", QStringLiteral("23:00"));
    }
}

} // namespace app
