#include "platform/val.h"

#include "platform/number.h"

#include <limits>
#include <string>

namespace platform {

double val(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else if (c != ' ') {
            break;
        }
    }
    if (!digits)
        return 0.0;
    if (auto n = readNumber<double>(number))
        return *n;
    // Only a number too large for a double is left: it stays too large, so
    // that a range check after this still fails.
    const double huge = std::numeric_limits<double>::infinity();
    return number.front() == '-' ? -huge : huge;
}

} // namespace platform
