// Texts quoted for an ODBC connection string and for a SQL literal.
#pragma once

#include <string>
#include <string_view>

namespace platform::db {

// Builds "KEY=value;" with the value brace-quoted where ODBC needs it.
std::string connectionField(const std::string& key, const std::string& value);

// The value of `key` in a connection string ("" when it has none), read back
// as connectionField writes it: keys match without regard to case, a
// brace-quoted value loses its braces and its doubled '}'.
std::string connectionValue(std::string_view connectionString, std::string_view key);

// The server of a connection string as the board's lines name it:
// "localhost (socket /run/mysqld/mysqld.sock)", "192.168.1.5:3306". Never the
// account or its password.
std::string serverName(std::string_view connectionString);

// Escapes a text for a quoted SQL literal on MariaDB (quote and backslash);
// only for the few statements that take no parameters.
std::string escapeLiteral(const std::string& text);

} // namespace platform::db
