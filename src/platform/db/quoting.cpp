/*
 * Writes and reads back the fields of an ODBC connection string, and escapes text for a SQL
 * literal. The writer and the reader share one quoting rule, braces around the value and '}'
 * doubled inside it, so a change to one needs the same change in the other. The server's display
 * name is put together from fields the reader extracts.
 */
#include "platform/db/quoting.h"

#include "platform/ascii.h"

namespace platform::db {

std::string connectionField(const std::string& key, const std::string& value)
{
    if (value.find_first_of(";{}") == std::string::npos && value == std::string(value.c_str()))
        return key + "=" + value + ";";
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        // Only the closing brace is doubled, since a single one would end the value: a;b}c under
        // the key PWD becomes PWD={a;b}}c};.
        if (c == '}')
            quoted += '}';
    }
    quoted += "}";
    return key + "=" + quoted + ";";
}

// Each value is parsed in full even when its key does not match, so that a ';' or '=' inside
// braces is not taken for a field boundary. The first matching key wins, and {a}}b} reads back as
// a}b.
std::string connectionValue(std::string_view s, std::string_view key)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t eq = s.find('=', i);
        if (eq == std::string_view::npos)
            break;
        const std::string_view name = s.substr(i, eq - i);
        std::string value;
        std::size_t next = eq + 1;
        if (next < s.size() && s[next] == '{') {
            for (++next; next < s.size(); ++next) {
                if (s[next] == '}') {
                    if (next + 1 < s.size() && s[next + 1] == '}') {
                        value += '}';
                        ++next;
                        continue;
                    }
                    ++next;
                    break;
                }
                value += s[next];
            }
            next = s.find(';', next);
        } else {
            const std::size_t end = s.find(';', next);
            value = s.substr(next, end == std::string_view::npos ? std::string_view::npos : end - next);
            next = end;
        }
        if (platform::equalIgnoringCase(name, key))
            return value;
        if (next == std::string_view::npos)
            break;
        i = next + 1;
    }
    return {};
}

std::string serverName(std::string_view connectionString)
{
    std::string server = connectionValue(connectionString, "SERVER");
    const std::string socket = connectionValue(connectionString, "SOCKET");
    const std::string port = connectionValue(connectionString, "PORT");
    if (server.empty())
        server = "localhost";
    // A socket takes precedence, so a PORT given beside it is left out.
    if (!socket.empty())
        return server + " (socket " + socket + ")";
    return port.empty() ? server : server + ":" + port;
}

// Adds no surrounding quotes, which the caller must supply: O'Neil becomes O\'Neil.
std::string escapeLiteral(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace platform::db
