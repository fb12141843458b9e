// The name of a control as the board's messages write it: "Name", or
// "Name(3)" for an element of a control array.
#pragma once

#include <QString>

#include <string>

namespace boards {

inline QString displayName(const std::string& name, int index)
{
    const QString n = QString::fromStdString(name);
    return index < 0 ? n : QStringLiteral("%1(%2)").arg(n).arg(index);
}

} // namespace boards
