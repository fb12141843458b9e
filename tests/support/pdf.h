// The text of a printed ticket, read back from its PDF with pdftotext.
#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace support {

// The text of a PDF, blanks collapsed, one entry per non-empty line.
inline std::vector<std::string> pdfLines(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {path, "-"});
    EXPECT_TRUE(p.waitForFinished(20000)) << "pdftotext did not finish";
    std::vector<std::string> lines;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        line = line.simplified();
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    }
    return lines;
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

} // namespace support
