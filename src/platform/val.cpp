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
    // Only a number out of a double's range is left. Too large, it stays too
    // large, so that a range check after this still fails; too small (no
    // digit but zeros before the point), it is as good as 0.
    const std::string whole = number.substr(0, number.find('.'));
    if (whole.find_first_of("123456789") == std::string::npos)
        return 0.0;
    const double huge = std::numeric_limits<double>::infinity();
    return number.front() == '-' ? -huge : huge;
}

} // namespace platform
