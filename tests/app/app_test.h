// Shared by the tests of the program's wiring: a Qt application, the board forms with
// only the handlers a test attaches, and doubles for the keypad and the
// password box.
#pragma once

#include "boards/forms.h"
#include "platform/os/keypad.h"
#include "platform/ui/inputbox.h"
#include "support/app.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <chrono>
#include <deque>
#include <set>
#include <string>
#include <thread>

namespace apptest {

// Unloads every form and gives every form back its own handlers only.
inline void resetForms()
{
    auto& f = boards::forms();
    for (const auto& name : f.formNames()) {
        f.resetHandlers(name);
        f.unload(name);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Loads a board in its design state; its timers never tick on their own
// here, the test raises their events.
inline boards::BoardForm& load(const std::string& form)
{
    support::application();
    auto& f = boards::forms().load(form);
    f.holdTimers();
    return f;
}

// Raises the repair tick while the bar holds half-way, until the repair step
// beside the board's thread has ended (a minute at most): the tick that
// finds it ended moves the bar on.
inline void tickThroughRepairStep(boards::BoardForm& board, const std::string& tick)
{
    for (int i = 0; i < 600 && board.progressBar()->value() == 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        board.raise(tick);
    }
}

class HeldKeys final : public platform::os::Keypad {
public:
    bool isDown(platform::os::KeypadKey key) override { return down.count(key) > 0; }
    std::set<platform::os::KeypadKey> down;
};

// Answers each box with the next scripted answer (nothing: Cancel).
class ScriptedInputBoxes final : public platform::ui::InputBoxes {
public:
    std::optional<std::string> ask(const platform::ui::InputBoxRequest& request) override
    {
        asked.push_back(request);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<platform::ui::InputBoxRequest> asked;
};

} // namespace apptest
