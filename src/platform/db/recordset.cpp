/*
 * Moves a position over rows already in memory and reads fields there. A lookup by name is
 * resolved to an index first, and the lookup by index gets its row through row(), which checks the
 * state before giving one out. The references returned point into the recordset's own storage.
 */
#include "platform/db/recordset.h"

#include "platform/ascii.h"
#include "platform/db/errors.h"

namespace platform::db {

namespace {

AppError itemNotFound()
{
    return AppError(kErrItemNotFound,
                    "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

} // namespace

Recordset::Recordset(std::vector<std::string> columns, std::vector<std::vector<Value>> rows)
    : open_(true), columns_(std::move(columns)), rows_(std::move(rows))
{
}

void Recordset::moveNext()
{
    // Stops one past the last row: with 3 rows pos_ stays at 3, however often this is called.
    if (pos_ < rows_.size())
        ++pos_;
}

const std::vector<Value>& Recordset::row() const
{
    // Tested before eof(), because a default-constructed recordset has no rows either and would
    // report 3021 instead of 3704.
    if (!open_)
        throw objectClosed();
    if (eof())
        throw AppError(kErrNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. "
                                            "Requested operation requires a current record.");
    return rows_[pos_];
}

const Value& Recordset::field(std::size_t index) const
{
    const auto& r = row();
    if (index >= r.size())
        throw itemNotFound();
    return r[index];
}

const Value& Recordset::field(std::string_view name) const
{
    // Where column names repeat, the leftmost wins; the others can be read only by index.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (platform::equalIgnoringCase(columns_[i], name))
            return field(i);
    throw itemNotFound();
}

} // namespace platform::db
