#include "platform/os/os.h"

#include "platform/ascii.h"
#include "platform/service.h"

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

} // namespace

Sleeper& sleeper() { return *serviceSlot<Sleeper, RealSleeper>(); }
Terminator& terminator() { return *serviceSlot<Terminator, RealTerminator>(); }
std::shared_ptr<Sleeper> setSleeper(std::shared_ptr<Sleeper> s) { return replaceService<Sleeper, RealSleeper>(std::move(s)); }
std::shared_ptr<Terminator> setTerminator(std::shared_ptr<Terminator> t)
{
    return replaceService<Terminator, RealTerminator>(std::move(t));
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

namespace platform::os {

namespace {

std::string findIgnoringCase(const std::string& folder, const std::string& name, bool wantFolder)
{
    namespace fs = std::filesystem;
    const auto wanted = [wantFolder](const fs::path& p) {
        std::error_code ec;
        return wantFolder ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec);
    };
    fs::path exact = fs::path(folder) / name;
    if (wanted(exact))
        return exact.string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (platform::equalIgnoringCase(it->path().filename().string(), name) && wanted(it->path()))
            return it->path().string();
    return {};
}

} // namespace

std::string findFileIgnoringCase(const std::string& folder, const std::string& name)
{
    return findIgnoringCase(folder, name, false);
}

std::string findFolderIgnoringCase(const std::string& folder, const std::string& name)
{
    return findIgnoringCase(folder, name, true);
}

} // namespace platform::os
