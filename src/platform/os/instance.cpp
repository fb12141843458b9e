#include "platform/os/instance.h"

#include "platform/service.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::os {

namespace {

std::string defaultLockPath()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/Display.lock";
    return "/tmp/Display-" + std::to_string(::getuid()) + ".lock";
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
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file that cannot be made cannot tell: the board starts.
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return false;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

InstanceLock& instanceLock() { return *serviceSlot<InstanceLock, FileInstanceLock>(); }

std::shared_ptr<InstanceLock> setInstanceLock(std::shared_ptr<InstanceLock> lock)
{
    return replaceService<InstanceLock, FileInstanceLock>(std::move(lock));
}

} // namespace platform::os
