// A result set held as an in-memory snapshot of its rows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

// A nullable field value as text (numbers, dates and times in the server's
// own text form: 15120.00, 2026-12-17, 07:30:00).
using Value = std::optional<std::string>;

// The snapshot of one query: every row is fetched when it opens, so any
// number of result sets coexist on one connection and move freely.
class Recordset {
public:
    Recordset() = default;
    Recordset(std::vector<std::string> columns, std::vector<std::vector<Value>> rows);

    bool isOpen() const { return open_; }
    bool eof() const { return pos_ >= rows_.size(); }
    void moveFirst() { pos_ = 0; }
    void moveNext();
    void moveLast() { pos_ = rows_.empty() ? 0 : rows_.size() - 1; }
    std::size_t recordCount() const { return rows_.size(); }

    std::size_t fieldCount() const { return columns_.size(); }
    const std::vector<std::string>& columns() const { return columns_; }
    // Field of the current row; names match without regard to case, as the
    // server's column names do. Throws AppError past the end or for a name
    // the result does not have.
    const Value& field(std::size_t index) const;
    const Value& field(std::string_view name) const;
    // The field as text, NULL as "".
    std::string text(std::string_view name) const { return field(name).value_or(std::string()); }
    std::string text(std::size_t index) const { return field(index).value_or(std::string()); }

private:
    const std::vector<Value>& row() const;

    bool open_ = false;
    std::vector<std::string> columns_;
    std::vector<std::vector<Value>> rows_;
    std::size_t pos_ = 0;
};

} // namespace platform::db
