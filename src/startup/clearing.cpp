#include "startup/clearing.h"

namespace startup {

WriteThenAct::Outcome WriteThenAct::settle(const std::optional<std::string>& now)
{
    // The held value first: a write that would leave the row as it was can
    // only be taken as not written, and is done again. It stays pending until
    // that write succeeds: the row may read as before only because the late
    // write still waits in a transaction that the server has not committed
    // yet, whose lock then fails the new write.
    if (now && pending_ && *now == *pending_)
        return Outcome::NotWritten;
    pending_.reset();
    // Another program that wrote the same value meanwhile (a cancel writes 0
    // too) cannot be told from the late write.
    if (now && *now == written_)
        return Outcome::WrittenLate;
    return Outcome::Unknown;
}

} // namespace startup
