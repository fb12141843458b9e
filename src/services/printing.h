// Ticket printing: once a second the board prints the queued print request
// with the lowest number on the ticket layout DrPrintAntrian and deletes it.
#pragma once

#include <QDate>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <string>
#include <vector>

class QPainter;

namespace services {

// The weekday name that Nama_Hari found last ("" at program start).
extern QString HariIni;

// Sets HariIni to the Indonesian name of the weekday of `day`, from the
// first three letters of the regional weekday name (English or Indonesian).
void Nama_Hari(const QDate& day);
void Nama_Hari();

// The ticket layout: a narrow page whose detail band carries these fields,
// positions in twips from the band's top-left corner.
class DrPrintAntrian {
public:
    struct Field {
        std::string name;
        QRect twips;
        double points = 0; // font size; 0 for the picture
        bool bold = false;
        QString text;
    };

    // Every field in its starting state: the fixed texts set, the variable
    // ones empty, so that nothing of an earlier ticket can remain.
    DrPrintAntrian();

    static constexpr int kWidthTwips = 3045;
    static constexpr int kMarginTwips = 10;
    static constexpr int kDetailHeightTwips = 4305;
    QSizeF pageTwips() const;

    const std::vector<Field>& fields() const { return fields_; }
    QString caption(const std::string& field) const;
    // Throws std::out_of_range for a field the layout does not have.
    void setCaption(const std::string& field, const QString& text);
    void setLogo(const QImage& logo) { logo_ = logo; }
    const QImage& logo() const { return logo_; }

    // Draws the page in twips (Times New Roman, black, centred).
    void draw(QPainter& painter) const;
    // The page as a picture, `dpi` dots per inch on white.
    QImage render(double dpi) const;

private:
    Field& field(const std::string& name);
    std::vector<Field> fields_;
    QImage logo_;
};

// The branch name and telephone as the running board holds them (tt1, tt3).
struct BranchHeader {
    QString name;
    QString telephone;
};

// Prints at most one queued ticket (see the source for the failure rules).
void Cetak_Antrian(const BranchHeader& runningBoard);

// The fields of the ticket a request gives, without printing it (tests and
// the print itself use it). `quickx` is t_display.quickx; `waiting` the
// count of other waiting tickets of the category.
struct TicketTexts {
    QString number;   // Nomer
    QString category; // loketnya
    bool known = false;
};
TicketTexts ticketTexts(const std::string& loket, const std::string& no, bool quickx);

// Forgets the run-wide state of printing (tests).
void resetPrintingState();

} // namespace services
