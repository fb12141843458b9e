// The single-instance lock: one for the whole PC, held by the first copy.
#include "platform/os/instance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(InstanceLock, AnotherProcessHoldingTheLockIsAnotherCopy)
{
    const std::string path = (fs::temp_directory_path() / ("display-lock-" + std::to_string(::getpid()))).string();
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::os::FileInstanceLock mine(path);
        const char c = mine.anotherCopyRunning() ? 'x' : 'k';
        (void)!::write(ready[1], &c, 1);
        char d;
        (void)!::read(release[0], &d, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'k');
    {
        platform::os::FileInstanceLock second(path);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(second.anotherCopyRunning());
        EXPECT_TRUE(second.anotherCopyRunning()); // asked again (the backup asks first): said once
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Display: another copy of the board already runs on this PC (it holds " + path +
                      "); this copy ends\n");
    }
    (void)!::write(release[1], "q", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    platform::os::FileInstanceLock third(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(third.anotherCopyRunning());
    EXPECT_FALSE(third.anotherCopyRunning()); // it holds the lock now
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    fs::remove(path);
}

// The lock is one for the whole PC: not per account, not per session.
TEST(InstanceLock, OneLockForEveryAccountAndSession)
{
    {
        const char* old = std::getenv("DISPLAY_LOCK_FILE");
        const std::string keep = old ? old : "";
        ::unsetenv("DISPLAY_LOCK_FILE");
        ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
        const std::string first = platform::os::FileInstanceLock().path();
        ::setenv("XDG_RUNTIME_DIR", "/run/user/4343", 1);
        EXPECT_EQ(platform::os::FileInstanceLock().path(), first);
        EXPECT_TRUE(first == "/run/lock/Display.lock" || first == "/tmp/Display.lock") << first;
        ::unsetenv("XDG_RUNTIME_DIR");
        if (old)
            ::setenv("DISPLAY_LOCK_FILE", keep.c_str(), 1);
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root to stand in for it";

    // A folder like /run/lock: open to all, sticky. The first copy runs as
    // root with a strict umask; the second as another account, in another
    // session.
    const fs::path dir = fs::temp_directory_path() / ("display-lockdir-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 01777);
    const std::string path = (dir / "Display.lock").string();
    ::setenv("DISPLAY_LOCK_FILE", path.c_str(), 1);
    const mode_t oldMask = ::umask(077);
    platform::os::FileInstanceLock mine;
    EXPECT_FALSE(mine.anotherCopyRunning());
    ::umask(oldMask);
    auto otherAccountSees = [] {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("XDG_RUNTIME_DIR", "/run/user/65534", 1);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            platform::os::FileInstanceLock theirs;
            ::_exit(theirs.anotherCopyRunning() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(otherAccountSees(), 1); // held by root's copy
    ::unsetenv("DISPLAY_LOCK_FILE");
    fs::remove_all(dir);
}

// A lock file that cannot be made (its folder is missing) cannot tell of
// another copy: the board starts, and says so once.
TEST(InstanceLock, ALockFileThatCannotBeMadeIsSaidOnceAndTheBoardStarts)
{
    const std::string path = "/nonexistent-display-folder/Display.lock";
    platform::os::FileInstanceLock lock(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lock.anotherCopyRunning());
    EXPECT_FALSE(lock.anotherCopyRunning());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: the single-copy lock " + path +
                  " cannot be used (No such file or directory); the board starts without knowing of another copy\n");
}
