#include "platform/db/quoting.h"

namespace platform::db {

std::string connectionField(const std::string& key, const std::string& value)
{
    if (value.find_first_of(";{}") == std::string::npos && value == std::string(value.c_str()))
        return key + "=" + value + ";";
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    quoted += "}";
    return key + "=" + quoted + ";";
}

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
