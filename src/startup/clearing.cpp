#include "startup/clearing.h"

namespace startup {

WriteThenAct::Outcome WriteThenAct::settle(const std::optional<std::string>& now)
{
    const std::optional<std::string> held = std::move(pending_);
    pending_.reset();
    // The held value first: a write that would leave the row as it was can
    // only be taken as not written, and is done again.
    if (now && held && *now == *held)
        return Outcome::NotWritten;
    // Another program that wrote the same value meanwhile (a cancel writes 0
    // too) cannot be told from the late write.
    if (now && *now == written_)
        return Outcome::WrittenLate;
    return Outcome::Unknown;
}

} // namespace startup
