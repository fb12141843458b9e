// Printing a page that the board's own code draws: to a system printer
// without a dialog, or as one PDF file per page into a folder. A missing
// printer or a failed print is reported as PrintError, never as a success.
#pragma once

#include <QSizeF>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QPainter;

namespace platform::print {

class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a page goes: pdfFolder set writes a PDF file there; otherwise the
// printer of that name, or the system's default printer when it is empty.
struct Target {
    std::string printer;
    std::string pdfFolder;
};

// One page. `draw` paints in twips (1/1440 inch) from the page's top-left
// corner; the page is `sizeTwips` large. `name` names the print job and the
// PDF file.
struct Job {
    std::string name;
    QSizeF sizeTwips;
    std::function<void(QPainter&)> draw;
};

class Printer {
public:
    virtual ~Printer() = default;
    // Prints the page; returns where it went (the printer's or the file's
    // name). Throws PrintError when it could not be printed.
    virtual std::string print(const Job& job, const Target& target) = 0;
};

Printer& printer();
std::shared_ptr<Printer> setPrinter(std::shared_ptr<Printer> p);

// A file name made of the job name's letters, digits, '-' and '_'.
std::string safeFileStem(const std::string& name);

} // namespace platform::print
