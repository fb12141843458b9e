// The board's wall clock, injectable so that tests set the time of day.
#pragma once

#include <QDateTime>
#include <memory>

namespace platform::os {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

const Clock& clock();
std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> c);

// A clock standing at a fixed moment until moved (tests).
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(QDateTime t) { t_ = std::move(t); }

private:
    QDateTime t_;
};

} // namespace platform::os
