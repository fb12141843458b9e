// What every board's start-up (Form_Load) shares: the single-copy step, the
// placement on the hall monitor and the one failure rule for all its steps.
#pragma once

#include <QTime>

#include <functional>

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// Another running copy of the program ends this one at once.
void endIfAnotherCopy(boards::Forms& forms);

// Moves the board to the left edge its variant names (in twips), at the top.
void placeOnHallMonitor(boards::BoardForm& form);

// Runs the steps of a start-up under its failure rule: the damaged-table
// error hands the board to the repair screen; any other failure ends the
// start-up at the failing step, without a message (one line goes to
// standard error), and the board runs with what the earlier steps did.
void runStartupSteps(boards::BoardForm& form, const std::function<void()>& steps);

// The identity step of a board start (branch boxes, running text and, with
// `withJingle`, the jingle time on the board t_display names); never fails.
void loadIdentity(boards::BoardForm& form, bool withJingle);

// Writes a jingle time into LblJingle of the board a display code names, as
// its row writes it, when that board runs; what the identity step hands the
// jingle time to.
void showJingleOnRunningBoard(int code, const QTime& time);

// How a start-up fills the hidden schedule labels from the first rows of
// t_jingle, t_mars and t_greeting.
struct ScheduleTimes {
    // TimeJingle's Tag := t_jingle.jmlh (when set); else "0".
    bool jingleRepeatsFromTable = false;
    // The greeting times from t_greeting; else the fixed 22:00, 22:30, 23:00.
    bool greetingsFromTable = false;
    // A NULL or a value that is no time of day leaves the label's design
    // text; else the value is written as read.
    bool skipsMissingTimes = false;
};
void readScheduleTimes(boards::BoardForm& form, const ScheduleTimes& rule);

} // namespace app
