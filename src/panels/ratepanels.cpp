/*
 * Fills the rate panel from the database according to the rotation counter in a form's tag. Only
 * the exact counter values listed here change anything; between them the last panel stays up, so
 * the gaps set how long each is shown. Exchange rates are filled separately, and the rotation
 * merely shows or hides their controls.
 */
#include "panels/ratepanels.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "database/shared.h"
#include "platform/val.h"
#include "services/regional.h"

#include <string>

namespace panels {

namespace {

struct Group {
    int counter;
    const char* query;
    const char* title;
};

// Counters must differ from each other and from kExchangeCounter, because the first match returns.
const Group kGroups[] = {
    {0, "Select * From t_simpanan Where jenis like '%kulmera%' Order By kd_simpanan", "KULMERA"},
    {10, "Select * From t_simpanan Where jenis like '%tamorix%' Order By kd_simpanan", "TAMORIX"},
    {20, "Select * From t_simpanan Where jenis like '%deposito%' Order By kd_simpanan", "DEPOSITO"},
};

inline constexpr int kExchangeCounter = 31;

// A NULL field gives an empty text, not a rate of zero.
QString rateText(const platform::db::Value& v) { return v ? services::regional::formatRate(*v) : QString(); }

QString plainText(const platform::db::Value& v) { return v ? QString::fromStdString(*v) : QString(); }

} // namespace

void KursA(boards::BoardForm& form)
{
    form.setControlVisible("PicKurs", true);
    form.setControlVisible("ImgKurs4", true);
}

void KursB(boards::BoardForm& form)
{
    form.setControlVisible("PicKurs", false);
    form.setControlVisible("ImgKurs4", false);
}

bool Load_Bunga_Simpanan(boards::BoardForm& form)
{
    const double counter = platform::val(form.tag("InformasiBunga").toStdString());
    for (const Group& g : kGroups) {
        if (counter != g.counter)
            continue;
        // The query runs before any control changes, so if it throws, the previous panel stays
        // whole.
        database::Open_Rs1(g.query);
        form.setText("JudulTab", QString::fromLatin1(g.title));
        KursB(form);
        // Clearing comes first so that a group with fewer than six rows leaves no texts of the
        // group before.
        for (int row = 0; row < kPanelRows; ++row) {
            form.setText("Nominal", row, QString());
            form.setText("Persen", row, QString());
        }
        // The panel has six rows; later rows of a group are left out.
        auto& rs = database::Rs1;
        for (int row = 0; !rs.eof() && row < kPanelRows; ++row, rs.moveNext()) {
            form.setText("Nominal", row, plainText(rs.field("nama")));
            form.setText("Persen", row, rateText(rs.field("bunga")));
        }
        return true;
    }
    if (counter == kExchangeCounter)
        KursA(form);
    // False also for the exchange panel, which is shown without a read.
    return false;
}

void fillExchangeRates(boards::BoardForm& form)
{
    database::Open_Rs4("Select * From t_kurs");
    auto& rs = database::Rs4;
    for (int i = 0; !rs.eof() && i < kPanelRows; ++i, rs.moveNext()) {
        form.setText("LblPair", i, plainText(rs.field("negara")));
        form.setText("LblBeli", i, rateText(rs.field("beli")));
        form.setText("LblJual", i, rateText(rs.field("jual")));
    }
}

} // namespace panels
