// Shared by the tests of the program's wiring: a Qt application, the board forms with
// only the handlers a test attaches, and doubles for the keypad and the
// password box.
#pragma once

#include "boards/forms.h"
#include "platform/os/keypad.h"
#include "platform/ui/inputbox.h"
#include "support/app.h"

#include <QCoreApplication>

#include <deque>
#include <set>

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
