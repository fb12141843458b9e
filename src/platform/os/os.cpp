#include "platform/os/os.h"

#include "platform/ascii.h"
#include "platform/service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <thread>
#include <vector>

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
std::shared_ptr<Sleeper> heldSleeper() { return heldService<Sleeper, RealSleeper>(); }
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

namespace fs = std::filesystem;

bool isKind(const fs::path& path, Kind kind)
{
    std::error_code ec;
    return kind == Kind::Folder ? fs::is_directory(path, ec) : fs::is_regular_file(path, ec);
}

// The names of `relative` between its slashes; empty ones (a doubled or a
// trailing slash) are left out.
std::vector<std::string_view> componentsOf(std::string_view relative)
{
    std::vector<std::string_view> parts;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    }
    return parts;
}

// `folder` and `parts` below it; a part that starts with a slash cannot
// replace the folder, as it would with `folder / relative`.
fs::path joined(const std::string& folder, const std::vector<std::string_view>& parts)
{
    fs::path path(folder);
    for (const std::string_view part : parts)
        path /= part;
    return path;
}

// The first path, depth first, whose components from `at` on match `rest`:
// at each level the name as written, then its case variants in byte order.
// A variant's folder is read only when the name as written leads nowhere.
std::optional<fs::path> descend(const fs::path& at, std::span<const std::string_view> rest, Kind kind)
{
    if (rest.empty())
        return isKind(at, kind) ? std::optional<fs::path>(at) : std::nullopt;
    const std::string_view name = rest.front();
    const Kind wanted = rest.size() == 1 ? kind : Kind::Folder;
    const auto follow = [&](const fs::path& entry) -> std::optional<fs::path> {
        if (!isKind(entry, wanted))
            return std::nullopt;
        return rest.size() == 1 ? std::optional<fs::path>(entry) : descend(entry, rest.subspan(1), kind);
    };
    if (auto found = follow(at / name))
        return found;
    std::vector<std::string> variants;
    std::error_code ec;
    for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (entry != name && platform::equalIgnoringCase(entry, name))
            variants.push_back(std::move(entry));
    }
    std::sort(variants.begin(), variants.end());
    for (const std::string& variant : variants)
        if (auto found = follow(at / variant))
            return found;
    return std::nullopt;
}

} // namespace

std::string findIgnoringCase(const std::string& folder, std::string_view relative, Kind kind)
{
    // A NUL would end the name where the system reads it.
    if (relative.find('\0') != std::string_view::npos)
        return {};
    const std::vector<std::string_view> parts = componentsOf(relative);
    const fs::path asWritten = joined(folder, parts);
    if (isKind(asWritten, kind))
        return asWritten.string();
    const std::optional<fs::path> found = descend(folder, parts, kind);
    return found ? found->string() : std::string();
}

std::string pathIgnoringCase(const std::string& folder, std::string_view relative, Kind kind)
{
    std::string found = findIgnoringCase(folder, relative, kind);
    return found.empty() ? joined(folder, componentsOf(relative)).string() : found;
}

} // namespace platform::os
