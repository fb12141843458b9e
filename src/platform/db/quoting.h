// Texts quoted for an ODBC connection string and for a SQL literal.
#pragma once

#include <string>

namespace platform::db {

// Builds "KEY=value;" with the value brace-quoted where ODBC needs it.
std::string connectionField(const std::string& key, const std::string& value);

// Escapes a text for a quoted SQL literal on MariaDB (quote and backslash);
// only for the few statements that take no parameters.
std::string escapeLiteral(const std::string& text);

} // namespace platform::db
