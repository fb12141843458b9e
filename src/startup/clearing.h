// A flag or command in a row that the board writes over and then acts on:
// the power commands of t_shutdown, the video download's request in t_data,
// the monthly video check's flag in t_awalx. A write that meets a lost
// connection or a silent server may still be carried out by the server once
// it runs again, or not. Until a later read of the row tells which, the
// action is neither carried out nor forgotten, so that it is neither lost nor
// done twice.
#pragma once

#include "platform/db/db.h"

#include <optional>
#include <string>

namespace startup {

class WriteThenAct {
public:
    // `written`: the value the write leaves in the row.
    explicit WriteThenAct(std::string written) : written_(std::move(written)) {}

    // Runs `write`, which writes over `held` and returns the rows it wrote. A
    // write that meets a lost connection or a silent server keeps `held`
    // pending; every failure goes on to the caller. A write that wrote its
    // row settles what was pending; one that found no row to write leaves it
    // for the next read of the row.
    template <typename Write>
    auto write(const std::string& held, const Write& write) -> decltype(write())
    {
        try {
            auto result = write();
            if (result)
                pending_.reset();
            return result;
        } catch (const platform::db::DbError& e) {
            if (e.kind() == platform::db::ErrorKind::ConnectionLost)
                pending_ = held;
            throw;
        }
    }

    // The value a write met an outage over, until it is settled.
    const std::optional<std::string>& pending() const { return pending_; }

    enum class Outcome {
        NotWritten,  // the row still holds the pending value: write and act as usual
        WrittenLate, // the row reads what the write wrote: act now, without writing again
        Unknown,     // the row holds something else, or is gone: another program changed it
    };
    // What the row reads now (none: no row, or NULL) says of the pending
    // write, which is then forgotten, but for one not written: that stays
    // pending until write() succeeds.
    Outcome settle(const std::optional<std::string>& now);

    void forget() { pending_.reset(); }

private:
    std::string written_;
    std::optional<std::string> pending_;
};

} // namespace startup
