// Small helpers for reading what a test captured (standard error, files).
#pragma once

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>

namespace support {

// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// How often `what` stands in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// How many of the board's lines in `err` (each "Display: ...") hold all of
// `parts`.
inline int logLinesWith(const std::string& err, std::initializer_list<std::string> parts)
{
    int n = 0;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        bool all = line.rfind("Display: ", 0) == 0;
        for (const std::string& part : parts)
            all = all && line.find(part) != std::string::npos;
        n += all ? 1 : 0;
    }
    return n;
}

} // namespace support
