#include "services/printing.h"

#include "database/shared.h"
#include "platform/ascii.h"
#include "platform/db/db.h"
#include "platform/number.h"
#include "platform/os/clock.h"
#include "platform/os/log.h"
#include "platform/os/ticklog.h"
#include "platform/print/printer.h"
#include "platform/ui/controls.h"
#include "platform/ui/messagebox.h"
#include "services/regional.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "startup/selector.h"

#include <QPainter>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace services {

using platform::db::AppError;

QString HariIni;

namespace {

// A request printed whose delete has not gone through yet: the next attempt
// only deletes it, so that no customer gets two tickets of one number.
struct PrintedRequest {
    platform::db::Value no;
    platform::db::Value loket;
};
std::optional<PrintedRequest> printedNotDeleted;
// While the print error message is open, further failures are not stacked
// on top of it.
bool messageOpen = false;
// The ticket logo that could not be read, said once and not at every ticket.
std::string missingLogoReported;

// "000": at least three digits for a whole number, anything else unchanged.
QString format000(const std::string& text)
{
    const auto n = platform::readNumber<long long>(text);
    if (!n)
        return QString::fromStdString(text);
    if (*n < 0)
        return "-" + QString::number(-*n).rightJustified(3, u'0');
    return QString::number(*n).rightJustified(3, u'0');
}

// A value of the server's text form that is not 0 (NULL counts as 0).
bool notZero(const platform::db::Value& v)
{
    const auto d = v ? platform::readNumber<double>(*v) : std::nullopt;
    return d && *d != 0;
}

QImage ticketLogo()
{
    const std::string path = settings::ticketLogo();
    QImage logo(QString::fromStdString(path));
    if (logo.isNull() && missingLogoReported != path) {
        platform::os::logLine(std::string("ticket logo \"") + path + "\" cannot be read; tickets print without a logo");
        missingLogoReported = path;
    }
    return logo;
}

// One attempt of printing the lowest request: steps 2 to 11.
void printLowest(const QString& dateText, const BranchHeader& header)
{
    database::Open_Rs1("Select * From tprint order by no Asc Limit 1");
    if (database::Rs1.eof())
        return;
    const PrintedRequest request{database::Rs1.field("no"), database::Rs1.field("loket")};
    // Null-safe matching: a request with an empty number or category is still
    // removed after its print, instead of printing once a second for ever.
    auto deleteRequest = [&] {
        database::Exec_SQL("Delete From tprint Where no <=> ? AND loket <=> ?", {request.no, request.loket});
        printedNotDeleted.reset();
    };
    if (printedNotDeleted && printedNotDeleted->no == request.no && printedNotDeleted->loket == request.loket) {
        deleteRequest();
        return;
    }

    const QDateTime now = platform::os::clock().now();
    const std::string today = database::queueDay(now.date());
    database::Open_Rs2("Select count(no_antri) as JmlhX From t_antri Where tgl=? AND loket=? AND ket=0",
                       {today, request.loket});
    const std::string counted = database::Rs2.text("JmlhX");
    const auto inQueue = platform::readNumber<long long>(counted);
    if (!inQueue)
        throw std::runtime_error("the count of waiting tickets, \"" + counted + "\", is no number");
    const long long waiting = *inQueue - 1;

    DrPrintAntrian layout;
    layout.setLogo(ticketLogo());
    database::Open_Rs2("Select * From t_display");
    if (!database::Rs2.eof()) {
        const auto code = database::Rs2.field("bungax");
        const auto n = code ? platform::readNumber<int>(*code) : std::nullopt;
        if (n && startup::boardForCode(*n)) {
            layout.setCaption("LblUkerNya", header.name.toUpper());
            layout.setCaption("LblTlp", header.telephone.toUpper());
        }
    }
    layout.setCaption("Tgl", dateText + QString(10, u' ') + regional::formatTimeHMS(now.time()));

    const std::string category = request.loket.value_or(std::string());
    bool quickx = false;
    if (platform::equalIgnoringCase(category, "TELLER") || platform::equalIgnoringCase(category, "CS"))
        quickx = notZero(database::Rs2.field("quickx")); // no t_display row: fails, the request waits
    const TicketTexts texts = ticketTexts(request.loket.value_or(std::string()), request.no.value_or(std::string()), quickx);
    layout.setCaption("Nomer", texts.number);
    layout.setCaption("loketnya", texts.category);
    layout.setCaption("Nunggu", "Yang Sedang Menunggu : " + QString::number(waiting) + " Orang");

    const platform::print::Target target{settings::config().printer, settings::config().pdfFolder};
    const platform::print::Job job{
        "tiket-" + now.toString("yyyyMMdd-HHmmss").toStdString() + "-" + QString::fromStdString(category).toUpper().toStdString() + "-" +
            texts.number.toStdString(),
        layout.pageTwips(), [&layout](QPainter& p) { layout.draw(p); }};
    try {
        platform::print::printer().print(job, target);
    } catch (const platform::print::PrintError& e) {
        throw AppError(platform::db::kErrPrinter, std::string("Printer error: ") + e.what());
    }
    printedNotDeleted = request;
    deleteRequest();
}

platform::os::TickLog& printLog() { return platform::os::tickLog("tickets", "printing"); }

std::string failureText(const AppError& e) { return std::to_string(e.number()) + ": " + e.description(); }

void report(const AppError& e)
{
    // A database server that is away, or a connection that dropped, is no
    // printing fault the operator can mend: the queue cannot even be read. It
    // is logged like every tick's failure, and the next tick looks again.
    if (const auto connection = database::connectionFailure(e)) {
        printLog().failed("ticket printing: " + *connection + " (" + failureText(e) + ")", e);
        return;
    }
    if (messageOpen) {
        printLog().failed("printing a ticket failed again (" + failureText(e) +
                          "); the request stays queued");
        return;
    }
    messageOpen = true;
    struct Closed {
        ~Closed() { messageOpen = false; }
    } closed;
    platform::ui::messageBoxes().show(startup::failureMessage("Print Antrian - ", e), "Error",
                                      platform::ui::Icon::Critical);
}

template <class Body> void asAppError(Body body)
{
    try {
        body();
    } catch (const AppError&) {
        throw;
    } catch (const std::exception& e) {
        throw AppError(platform::db::kErrUnspecified, e.what());
    }
}

} // namespace

// ------------------------------------------------------------------ layout

DrPrintAntrian::DrPrintAntrian()
    : fields_{
          {"Label1", {525, 135, 2520, 225}, 6.75, false, "SELAMAT DATANG DI"},
          {"Image1", {0, 195, 525, 540}, 0, false, {}},
          {"LblUkerNya", {525, 360, 2520, 210}, 8.25, false, {}},
          {"LblTlp", {525, 570, 2520, 210}, 8.25, false, {}},
          {"Tgl", {0, 885, 3030, 300}, 8.25, false, {}},
          {"Label3", {0, 1335, 3030, 285}, 8.25, false, "No. Antrian Anda :"},
          {"Nomer", {0, 1575, 3030, 1005}, 48, false, {}},
          {"loketnya", {0, 2745, 3030, 285}, 9, false, {}},
          {"Nunggu", {0, 3075, 3030, 285}, 9, false, {}},
          {"Label8", {0, 3705, 3030, 390}, 9.75, true,
           QString::fromStdString(settings::config().tagline)},
      }
{
}

QSizeF DrPrintAntrian::pageTwips() const
{
    return {double(kWidthTwips), double(kDetailHeightTwips + 2 * kMarginTwips)};
}

DrPrintAntrian::Field& DrPrintAntrian::field(const std::string& name)
{
    for (auto& f : fields_)
        if (f.name == name)
            return f;
    throw std::out_of_range("the ticket layout has no field " + name);
}

QString DrPrintAntrian::caption(const std::string& name) const
{
    for (const auto& f : fields_)
        if (f.name == name)
            return f.text;
    throw std::out_of_range("the ticket layout has no field " + name);
}

void DrPrintAntrian::setCaption(const std::string& name, const QString& text) { field(name).text = text; }

void DrPrintAntrian::draw(QPainter& p) const
{
    p.save();
    p.translate(kMarginTwips, kMarginTwips);
    p.setPen(Qt::black);
    for (const auto& f : fields_) {
        if (f.points == 0) {
            if (logo_.isNull())
                continue;
            const QSize fitted = logo_.size().scaled(f.twips.size(), Qt::KeepAspectRatio);
            const QRect box(f.twips.topLeft() + QPoint((f.twips.width() - fitted.width()) / 2,
                                                       (f.twips.height() - fitted.height()) / 2),
                            fitted);
            p.drawImage(box, logo_);
            continue;
        }
        QFont font(platform::ui::substituteFace("Times New Roman"));
        // One point is twenty twips; the painter draws in twips.
        font.setPixelSize(static_cast<int>(std::nearbyint(f.points * 20)));
        font.setBold(f.bold);
        p.setFont(font);
        p.drawText(f.twips, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, f.text);
    }
    p.restore();
}

QImage DrPrintAntrian::render(double dpi) const
{
    const double scale = dpi / 1440.0;
    const QSizeF page = pageTwips();
    QImage image(static_cast<int>(std::ceil(page.width() * scale)), static_cast<int>(std::ceil(page.height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    draw(p);
    p.end();
    return image;
}

// ----------------------------------------------------------------- printing

void Nama_Hari(const QDate& day)
{
    const QString first = regional::weekdayName(day).left(3).toUpper();
    static const std::vector<std::pair<std::vector<const char*>, const char*>> names = {
        {{"SUN", "MIN"}, "Minggu"}, {{"MON", "SEN"}, "Senin"}, {{"TUE", "SEL"}, "Selasa"},
        {{"WED", "RAB"}, "Rabu"},   {{"THU", "KAM"}, "Kamis"}, {{"FRI", "JUM"}, "Jum'at"},
        {{"SAT", "SAB"}, "Sabtu"},
    };
    for (const auto& [keys, name] : names)
        for (const char* k : keys)
            if (first == QLatin1String(k)) {
                HariIni = QString::fromLatin1(name);
                return;
            }
}

void Nama_Hari() { Nama_Hari(platform::os::clock().now().date()); }

TicketTexts ticketTexts(const std::string& loket, const std::string& no, bool quickx)
{
    struct Row {
        const char* key;
        const char* words;
        const char* letter;
        bool always;
    };
    static const Row rows[] = {
        {"TELLER", "Teller", "A", false},
        {"CS", "Customer Service", "B", false},
        {"QTELLER", "Quick Teller", "C", true},
        {"QCS", "Quick Customer Service", "D", true},
    };
    for (const auto& r : rows)
        if (platform::equalIgnoringCase(loket, r.key))
            return {QString::fromLatin1(r.always || quickx ? r.letter : "") + format000(no),
                    QString::fromLatin1(r.words), true};
    // A category the layout does not know: the number alone, no words.
    return {format000(no), QString(), false};
}

void Cetak_Antrian(const BranchHeader& runningBoard)
{
    QString dateText;
    try {
        asAppError([&] {
            const QDate today = platform::os::clock().now().date();
            Nama_Hari(today);
            dateText = HariIni + regional::formatDate(today, ", DD-MMM-YYYY");
            printLowest(dateText, runningBoard);
        });
        printLog().succeeded();
    } catch (const AppError& e) {
        if (e.number() != platform::db::kErrDamagedTable) {
            report(e);
            return;
        }
        try {
            asAppError([&] {
                // The print queue holds a handful of rows: its repair here, on
                // the board's thread, waits for its answer no longer than any
                // statement of the board.
                database::Upkeep().repairSmallTable("tprint");
                printLowest(dateText, runningBoard);
            });
            printLog().succeeded();
        } catch (const AppError& again) {
            // The request stays queued; the next tick tries it again. A
            // silent server the repair's connection has said.
            printLog().failed("printing a ticket failed after repairing tprint (" + failureText(again) + ")", again);
        }
    }
}

void resetPrintingState()
{
    HariIni.clear();
    printedNotDeleted.reset();
    messageOpen = false;
    missingLogoReported.clear();
}

} // namespace services
