// Recording doubles for what cannot exist in a test: message boxes waiting
// for an operator, real sleeps, the end of the process.
#pragma once

#include "platform/os/os.h"
#include "platform/ui/messagebox.h"

#include <memory>
#include <string>
#include <vector>

namespace support {

struct ShownMessage {
    std::string text;
    std::string title;
    platform::ui::Icon icon;
};

class RecordingMessageBoxes final : public platform::ui::MessageBoxes {
public:
    void show(const std::string& text, const std::string& title, platform::ui::Icon icon) override
    {
        shown.push_back({text, title, icon});
    }
    std::vector<ShownMessage> shown;
};

class RecordingSleeper final : public platform::os::Sleeper {
public:
    void sleep(int milliseconds) override { waits.push_back(milliseconds); }
    std::vector<int> waits;
};

// Thrown instead of ending the process; not a std::exception, so no handler
// of the board can swallow it.
struct ProgramEnded {
    int exitCode;
};

class ThrowingTerminator final : public platform::os::Terminator {
public:
    [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded{exitCode}; }
};

// Installs all three for the lifetime of the object.
struct Doubles {
    Doubles();
    ~Doubles();
    std::shared_ptr<RecordingMessageBoxes> boxes;
    std::shared_ptr<RecordingSleeper> sleeper;

private:
    std::shared_ptr<platform::ui::MessageBoxes> oldBoxes_;
    std::shared_ptr<platform::os::Sleeper> oldSleeper_;
    std::shared_ptr<platform::os::Terminator> oldTerminator_;
};

} // namespace support
