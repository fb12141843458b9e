#include "platform/os/instance.h"

#include "platform/os/log.h"
#include "platform/service.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

namespace {

std::string defaultLockPath()
{
    if (const char* path = std::getenv("DISPLAY_LOCK_FILE"); path && *path)
        return path;
    struct stat st {};
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode))
        return "/run/lock/Display.lock";
    return "/tmp/Display.lock";
}

// Opens the shared lock file for reading (a lock needs no more), making it
// when it is not there yet. An existing file is opened without O_CREAT: in a
// sticky folder the system refuses O_CREAT on another account's file.
int openLockFile(const std::string& path)
{
    for (int tries = 0; tries < 3; ++tries) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Readable by every account whatever the umask, so that theirs can lock it too.
            ::fchmod(fd, 0644);
            return fd;
        }
        if (errno != EEXIST) // another copy made it meanwhile: open that one
            return fd;
    }
    return -1;
}

} // namespace

FileInstanceLock::FileInstanceLock() : path_(defaultLockPath()) {}

FileInstanceLock::FileInstanceLock(std::string path) : path_(std::move(path)) {}

FileInstanceLock::~FileInstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileInstanceLock::anotherCopyRunning()
{
    if (fd_ >= 0)
        return false;
    const int fd = openLockFile(path_);
    // A lock file that cannot be made or locked cannot tell: the board
    // starts, and says once that it could not make sure.
    const auto cannotTell = [this](int error) {
        if (!saidCannotTell_)
            logLine("the single-copy lock " + path_ + " cannot be used (" + std::strerror(error) +
                    "); the board starts without knowing of another copy");
        saidCannotTell_ = true;
        return false;
    };
    if (fd < 0)
        return cannotTell(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return false;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK)
        return cannotTell(error);
    // The board ends without a window: the line says why, and which file a
    // second board run on purpose must not share. Said once: the backup may
    // ask before the board's start does.
    if (!saidAnotherCopy_)
        logLine("another copy of the board already runs on this PC (it holds " + path_ + "); this copy ends");
    saidAnotherCopy_ = true;
    return true;
}

InstanceLock& instanceLock() { return *serviceSlot<InstanceLock, FileInstanceLock>(); }

std::shared_ptr<InstanceLock> setInstanceLock(std::shared_ptr<InstanceLock> lock)
{
    return replaceService<InstanceLock, FileInstanceLock>(std::move(lock));
}

} // namespace platform::os
