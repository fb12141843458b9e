// A real FAT32 or exFAT file system, as a branch's USB stick carries, for the
// tests of what the board writes onto one: an image file in a temp folder,
// made by mkfs and mounted through FUSE (fusefat; exfat-fuse on a loop
// device), unmounted and removed again with the object. Mounting needs root,
// /dev/fuse and the tools: where one of them is missing nothing is mounted,
// and whyNot() says what was missing, for the test to skip with.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace support {

class UsbStick {
public:
    enum class Kind { Fat32, ExFat };

    explicit UsbStick(Kind kind) : kind_(kind)
    {
        namespace fs = std::filesystem;
        if (::geteuid() != 0) {
            whyNot_ = "mounting a file system needs root";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            whyNot_ = std::string("/dev/fuse cannot be used (") + std::strerror(errno) + ")";
            return;
        }
        const std::vector<std::string> tools = kind == Kind::Fat32
                                                   ? std::vector<std::string>{"mkfs.vfat", "fusefat", "umount"}
                                                   : std::vector<std::string>{"mkfs.exfat", "losetup", "mount.exfat-fuse",
                                                                              "umount"};
        for (const auto& tool : tools)
            if (tool_(tool).empty()) {
                whyNot_ = "the tool " + tool + " is not installed";
                return;
            }
        std::string pattern = (fs::temp_directory_path() / "display-usb-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            whyNot_ = std::string("no temp folder (") + std::strerror(errno) + ")";
            return;
        }
        folder_ = pattern;
        dir_ = folder_ / "stick";
        const fs::path image = folder_ / "stick.img";
        fs::create_directory(dir_);
        // Sparse: the file systems write little of it.
        if (int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
            (void)!::ftruncate(fd, 64 << 20);
            ::close(fd);
        }
        if (kind == Kind::Fat32) {
            if (run_({"mkfs.vfat", "-F", "32", image}) && run_({"fusefat", "-o", "rw+", image, dir_}))
                mounted_ = true;
        } else if (run_({"mkfs.exfat", image}) && run_({"losetup", "-f", "--show", image}, &loop_)) {
            while (!loop_.empty() && (loop_.back() == '\n' || loop_.back() == '\r'))
                loop_.pop_back();
            mounted_ = run_({"mount.exfat-fuse", loop_, dir_});
        }
    }

    ~UsbStick()
    {
        namespace fs = std::filesystem;
        bool gone = !mounted_;
        if (mounted_)
            gone = pulled_() || run_({"umount", dir_}) || run_({"umount", "-l", dir_});
        if (!loop_.empty())
            run_({"losetup", "-d", loop_});
        // Never into a file system still mounted there.
        if (!folder_.empty() && gone) {
            std::error_code ec;
            fs::remove_all(folder_, ec);
        } else if (!folder_.empty()) {
            std::cerr << "the test's " << name(kind_) << " at " << dir_ << " could not be unmounted: " << whyNot_
                      << "\n";
        }
    }

    UsbStick(const UsbStick&) = delete;
    UsbStick& operator=(const UsbStick&) = delete;

    bool mounted() const { return mounted_; }
    // Why nothing is mounted.
    const std::string& whyNot() const { return whyNot_; }
    // The stick's top folder.
    const std::filesystem::path& dir() const { return dir_; }

    static const char* name(Kind kind) { return kind == Kind::Fat32 ? "FAT32" : "exFAT"; }

private:
    // A test may pull the stick itself (umount -l): its mount point is then
    // a folder of the file system around it again.
    bool pulled_() const
    {
        struct stat stick {}, around {};
        return ::stat(dir_.c_str(), &stick) == 0 && ::stat(folder_.c_str(), &around) == 0 &&
               stick.st_dev == around.st_dev;
    }

    // The tool's full path: root's tools lie in the sbin folders, which a
    // test's PATH may lack.
    static std::string tool_(const std::string& name)
    {
        const char* env = std::getenv("PATH");
        std::string path = std::string(env ? env : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t end = std::min(path.find(':', start), path.size());
            const std::string candidate = path.substr(start, end - start) + "/" + name;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return {};
    }

    // Runs a tool as an argument list and waits for it; its output goes to
    // `output` (when given) and, on a failure, into whyNot(). The output goes
    // through a file, not a pipe: a FUSE file system stays running after its
    // command returns. The tool gets no descriptor of the test but standard
    // input, output and error, so that it holds none of the test's locks or
    // sockets.
    bool run_(const std::vector<std::string>& argv, std::string* output = nullptr)
    {
        const std::string program = tool_(argv.front());
        const std::string outputFile = (folder_ / "tool-output").string();
        const int out = ::open(outputFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (program.empty() || out < 0) {
            whyNot_ = argv.front() + " cannot be run";
            if (out >= 0)
                ::close(out);
            return false;
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        int status = -1;
        if (error == 0)
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        std::string text;
        char buffer[4096];
        ::lseek(out, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(out);
        if (output)
            *output = text;
        const bool ok = error == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok) {
            std::string line;
            for (const auto& a : argv)
                line += a + " ";
            whyNot_ = line + "failed" + (error ? std::string(" (") + std::strerror(error) + ")" : "") + ": " + text;
        }
        return ok;
    }

    Kind kind_;
    std::filesystem::path folder_;
    std::filesystem::path dir_;
    std::string loop_;
    bool mounted_ = false;
    std::string whyNot_;
};

} // namespace support
