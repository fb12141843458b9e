// Whether another copy of the program already runs on this PC, started by
// any account in any session. The first copy holds an advisory lock on a
// file for as long as its process lives; the system lets the lock go when
// the process ends, however it ends.
#pragma once

#include <memory>
#include <string>

namespace platform::os {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when another running copy holds the lock (said once). Otherwise
    // this copy takes it (once) and keeps it until it ends.
    virtual bool anotherCopyRunning() = 0;
};

class FileInstanceLock final : public InstanceLock {
public:
    // One path for the whole PC: /run/lock/Display.lock (/tmp/Display.lock
    // where /run/lock is missing); the environment variable
    // DISPLAY_LOCK_FILE names another (tests).
    FileInstanceLock();
    explicit FileInstanceLock(std::string path);
    ~FileInstanceLock() override;
    FileInstanceLock(const FileInstanceLock&) = delete;
    FileInstanceLock& operator=(const FileInstanceLock&) = delete;
    bool anotherCopyRunning() override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool saidCannotTell_ = false;
    bool saidAnotherCopy_ = false;
};

InstanceLock& instanceLock();
std::shared_ptr<InstanceLock> setInstanceLock(std::shared_ptr<InstanceLock> lock);

} // namespace platform::os
