// Recording doubles for the display hardware and the board screens, which a
// headless test machine does not have.
#pragma once

#include "platform/os/display.h"
#include "startup/boardscreens.h"

#include <functional>
#include <string>
#include <vector>

namespace support {

class FakeDisplayModes final : public platform::os::DisplayModes {
public:
    std::vector<platform::os::DisplayMode> modes() override { return available; }
    int change(const platform::os::DisplayMode& m) override
    {
        changes.push_back(m);
        return result;
    }
    std::vector<platform::os::DisplayMode> available;
    std::vector<platform::os::DisplayMode> changes;
    int result = 0;
};

class RecordingPointer final : public platform::os::Pointer {
public:
    bool confine(unsigned long) override
    {
        calls.push_back("confine");
        return true;
    }
    void release() override
    {
        calls.push_back("release");
        if (onRelease)
            onRelease();
    }
    std::vector<std::string> calls;
    std::function<void()> onRelease;
};

// Stands in for the board forms: records unloads and shows.
class RecordingScreens final : public startup::BoardScreens {
public:
    void unload(const std::string& form) override { calls.push_back("unload " + form); }
    void showModal(const std::string& form) override { calls.push_back("show " + form); }
    QWidget* find(const std::string&) override { return nullptr; }
    std::vector<std::string> calls;
};

} // namespace support
