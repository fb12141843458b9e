// The text of a printed ticket, read back from its PDF with pdftotext, and
// its pictures, listed by pdfimages.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

// The pictures of a PDF, each as "<width>x<height>" in its own pixels.
inline std::vector<std::string> pdfImages(const QString& path)
{
    QProcess p;
    p.start("pdfimages", {"-list", path});
    EXPECT_TRUE(p.waitForFinished(20000)) << "pdfimages did not finish";
    std::vector<std::string> images;
    // Two lines of heading, then one line per picture: page, number, type,
    // width, height, ...
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList columns = lines[i].simplified().split(' ');
        if (columns.size() > 4)
            images.push_back((columns[3] + "x" + columns[4]).toStdString());
    }
    return images;
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

} // namespace support
