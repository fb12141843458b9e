#include "platform/os/os.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace platform::os {
namespace {

class RealSleeper final : public Sleeper {
public:
    void sleep(int milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

class RealTerminator final : public Terminator {
public:
    [[noreturn]] void endProgram(int exitCode) override
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
};

std::shared_ptr<Sleeper>& sleeperSlot()
{
    static std::shared_ptr<Sleeper> s = std::make_shared<RealSleeper>();
    return s;
}

std::shared_ptr<Terminator>& terminatorSlot()
{
    static std::shared_ptr<Terminator> t = std::make_shared<RealTerminator>();
    return t;
}

} // namespace

Sleeper& sleeper() { return *sleeperSlot(); }
Terminator& terminator() { return *terminatorSlot(); }

std::shared_ptr<Sleeper> setSleeper(std::shared_ptr<Sleeper> s)
{
    auto old = sleeperSlot();
    sleeperSlot() = std::move(s);
    return old;
}

std::shared_ptr<Terminator> setTerminator(std::shared_ptr<Terminator> t)
{
    auto old = terminatorSlot();
    terminatorSlot() = std::move(t);
    return old;
}

std::string executableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path().string();
    return exe.parent_path().string();
}

} // namespace platform::os
