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

// Stands in for the board forms: records unloads and shows, and gives the
// code table and pointer-clip boards that the board table gives the program.
class RecordingScreens final : public startup::BoardScreens {
public:
    const std::vector<startup::BoardCode>& codes() const override { return boardCodes; }
    const std::vector<std::string>& pointerClipForms() const override { return pointerForms; }
    std::vector<startup::BoardCode> boardCodes = {
        {1, "TestDesign_1920_1080", 1920, 1080},
        {2, "TestDesign", 1366, 768},
        {3, "FResolusi1024", 1024, 768},
        {4, "FDisplayAjaNew_1920_1080", 1920, 1080},
        {5, "FDisplayAjaNew", 1366, 768},
        {6, "FAntrianRes1024_768", 1024, 768},
        {8, "TestDesignNoKursNew_1920_1080", 1920, 1080},
        {9, "TestDesignNoKursNew", 1366, 768},
        {10, "TestDesignNoKurs1024", 1024, 768},
        {11, "FQuickService_1920_1080", 1920, 1080},
        {12, "FQuickService", 1366, 768},
    };
    std::vector<std::string> pointerForms = {"FDisplay2", "FResolusi1024", "TestDesign"};
    void unload(const std::string& form) override { calls.push_back("unload " + form); }
    void showModal(const std::string& form) override { calls.push_back("show " + form); }
    QWidget* find(const std::string&) override { return nullptr; }
    std::vector<std::string> calls;
};

} // namespace support
