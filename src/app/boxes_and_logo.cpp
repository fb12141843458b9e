/*
 * Prepares a board's start-up picture and numbers from two sources: the logo file named by the
 * board's variant, and today's announced rows of t_antri. The box functions share the recordset
 * database::Rs2: lastServed opens it and leaves it on the wanted row, and showLastServedBox must
 * read that row before anything reopens the recordset. A category with no announced row today
 * leaves its labels as they were.
 */
#include "app/boxes_and_logo.h"

#include "boards/boardform.h"
#include "boards/variants.h"
#include "calls/engine.h"
#include "database/shared.h"
#include "platform/os/clock.h"
#include "platform/os/os.h"
#include "settings/config.h"

#include <QPixmap>

namespace app {

using namespace boards;

namespace {

QString number000(const platform::db::Recordset& rs)
{
    return QString::fromStdString(calls::format000(rs.text("no_antri")));
}

// The last announced row of today of one category (and counter condition),
// opened on Rs2 and moved to its highest number; false when there is none.
bool lastServed(const std::string& loket, const std::string& counterCondition)
{
    const std::string today = database::queueDay(platform::os::clock().now().date());
    database::Open_Rs2("Select * From t_antri Where ket='2' AND tgl='" + today + "' AND loket='" + loket + "'" +
                       counterCondition + " order by no_antri");
    if (database::Rs2.eof())
        return false;
    // Rows come in ascending no_antri, so the last one holds the highest number, not the latest
    // announcement: if 12 is announced after 15, the box still shows 15.
    database::Rs2.moveLast();
    return true;
}

} // namespace

std::string findLogoFile(const std::string& programFolder, const std::string& form)
{
    const Variant* v = variantByForm(form);
    // An unknown form and a variant without a logo file both give an empty path, which loadLogo
    // takes as nothing to load.
    if (!v || v->logo.file.empty())
        return {};
    return platform::os::findIgnoringCase(programFolder, v->logo.folder + "/" + v->logo.file);
}

void loadLogo(BoardForm& form)
{
    const std::string path = findLogoFile(settings::programFolder(), form.formName());
    if (path.empty())
        return;
    QPixmap logo;
    if (!logo.load(QString::fromStdString(path)))
        throw InvalidPicture(path);
    form.setPicture("Image3", -1, logo);
}

bool showLastServedBox(BoardForm& form, const std::string& loket, const std::string& counterLabel,
                       const std::string& counterText, const std::string& numberLabel, const std::string& letter,
                       const std::string& counterCondition)
{
    if (!lastServed(loket, counterCondition))
        return false;
    const auto& rs = database::Rs2;
    form.setText("LblAntri", number000(rs));
    // With counterText "Teller - " and ke "2" the label reads "Teller - 2".
    form.setText(counterLabel, QString::fromStdString(counterText + rs.text("ke")));
    form.setText(numberLabel, QString::fromStdString(letter) + number000(rs));
    return true;
}

void showLastServed(BoardForm& form)
{
    const calls::CallBox teller = calls::callBox(calls::CounterType::Teller);
    const calls::CallBox cs = calls::callBox(calls::CounterType::CS);
    // Both calls write LblAntri, so their order decides which number stays: Teller 15 followed by
    // CS 7 leaves the CS number.
    showLastServedBox(form, "Teller", teller.counterLabel, "Teller - ", teller.numberLabel);
    showLastServedBox(form, "CS", cs.counterLabel, "CS - ", cs.numberLabel);
}

} // namespace app
