// Thread creation fails in this process while one lives: a new thread's
// stack cannot be mapped, as when threads or memory have run out.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace support {

class ThreadsRefused {
public:
    ThreadsRefused()
    {
        pthread_getattr_default_np(&previous_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadsRefused()
    {
        pthread_setattr_default_np(&previous_);
        pthread_attr_destroy(&previous_);
    }
    ThreadsRefused(const ThreadsRefused&) = delete;
    ThreadsRefused& operator=(const ThreadsRefused&) = delete;

private:
    pthread_attr_t previous_;
};

} // namespace support
