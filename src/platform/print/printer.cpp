/*
 * Turns a page-drawing callback into printed output, either a PDF file or a job on an installed
 * printer. Both routes share two steps: the page setup is applied to a QPrinter first, then the
 * callback paints on it through a scaled painter. The order matters, because the painter takes its
 * page from the layout in force when it begins. Each failure found on the way throws PrintError,
 * so a returned name means that the checks passed.
 */
#include "platform/print/printer.h"

#include "platform/service.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform::print {
namespace {

constexpr double kTwipsPerInch = 1440.0;

class QtPrinter final : public Printer {
public:
    std::string print(const Job& job, const Target& target) override
    {
        // Calling an empty std::function would throw std::bad_function_call, so it is refused here
        // as a PrintError before a folder or file is made.
        if (!job.draw)
            throw PrintError("nothing to print");
        // The folder wins when both fields of the target are set; the printer name is then
        // ignored.
        if (!target.pdfFolder.empty())
            return toPdf(job, target.pdfFolder);
        return toPrinter(job, target.printer);
    }

private:
    static void pageSetup(QPrinter& p, const Job& job)
    {
        // In inches: a size in points would be rounded to whole points.
        const QPageSize size(job.sizeTwips / kTwipsPerInch, QPageSize::Inch, QString(), QPageSize::ExactMatch);
        p.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        p.setFullPage(true);
        p.setDocName(QString::fromStdString(job.name));
    }

    static void paint(QPrinter& p, const Job& job, const std::string& where)
    {
        QPainter painter;
        if (!painter.begin(&p))
            throw PrintError("the print job could not be started on " + where);
        // Device dots per twip: at 1200 dots per inch this is 1200 / 1440 = 0.833, so 1440 twips
        // cover 1200 dots, one inch.
        const double scale = p.resolution() / kTwipsPerInch;
        painter.scale(scale, scale);
        job.draw(painter);
        // Ended by hand, since the destructor could not report a failure; the printer's state is
        // read only after this.
        if (!painter.end())
            throw PrintError("the page could not be finished on " + where);
        if (p.printerState() == QPrinter::Error || p.printerState() == QPrinter::Aborted)
            throw PrintError("the printer " + where + " reported an error");
    }

    static std::string toPdf(const Job& job, const std::string& folder)
    {
        QDir dir(QString::fromStdString(folder));
        if (!dir.exists() && !dir.mkpath("."))
            throw PrintError("the PDF folder " + folder + " cannot be made");
        const QString stem = QString::fromStdString(safeFileStem(job.name));
        QString path = dir.filePath(stem + ".pdf");
        // An existing file is kept: with A12.pdf and A12-2.pdf there, the page goes to A12-3.pdf.
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = dir.filePath(stem + "-" + QString::number(n) + ".pdf");
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        pageSetup(p, job);
        paint(p, job, path.toStdString());
        const QFileInfo written(path);
        if (!written.exists() || written.size() == 0)
            throw PrintError("the PDF file " + path.toStdString() + " was not written");
        return path.toStdString();
    }

    static std::string toPrinter(const Job& job, const std::string& name)
    {
        const QPrinterInfo info =
            name.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QString::fromStdString(name));
        if (info.isNull()) {
            if (name.empty())
                throw PrintError("no default printer is installed");
            throw PrintError("no printer named " + name + " is installed");
        }
        QPrinter p(info, QPrinter::HighResolution);
        if (!p.isValid())
            throw PrintError("the printer " + info.printerName().toStdString() + " cannot be used");
        p.setOutputFormat(QPrinter::NativeFormat);
        pageSetup(p, job);
        paint(p, job, info.printerName().toStdString());
        return info.printerName().toStdString();
    }
};

} // namespace

Printer& printer() { return *serviceSlot<Printer, QtPrinter>(); }
std::shared_ptr<Printer> setPrinter(std::shared_ptr<Printer> p) { return replaceService<Printer, QtPrinter>(std::move(p)); }

// Works byte by byte, so "A/1.5" becomes "A_1_5" and a letter of two UTF-8 bytes becomes two
// underscores. An empty name gives "print".
std::string safeFileStem(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        out += keep ? c : '_';
    }
    return out.empty() ? std::string("print") : out;
}

} // namespace platform::print
