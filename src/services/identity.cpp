/*
 * Brings a board's branch identity from the database to its form at start. Load_Identitas copies
 * the first row of t_data into tt1 to tt3, has Load_Text build the global Teks_Berjalan, runs
 * Load_Jingle if asked, sets the marquee, and last writes the identity back with the long branch
 * name shortened. The steps share the global recordsets Rs1, Rs2 and Rs4, so a value must be taken
 * out of one before a later step opens it again.
 */
#include "services/identity.h"

#include "database/shared.h"
#include "platform/com/control.h"
#include "platform/os/log.h"
#include "platform/val.h"
#include "services/regional.h"
#include "settings/config.h"
#include "startup/schema.h"

#include <QVariant>

#include <exception>

namespace services {

std::string Teks_Berjalan;

namespace {

const std::string kRunningGap(44, ' ');

// The bank's service slogan after the welcome line; each installation may
// word its own.
std::string slogan()
{
    return settings::config().welcomeSlogan;
}

// The jingle time of the first row of the slot, handed over with the board
// code that t_display names.
void showJingle(platform::db::Recordset& jingle, const ShowJingle& show)
{
    // Uses Rs2 because `jingle` is the caller's still open Rs1, read below.
    database::Open_Rs2("Select * From t_display");
    auto& display = database::Rs2;
    if (display.eof() || jingle.eof())
        return;
    const int code = static_cast<int>(platform::val(display.text("bungax")));
    show(code, services::regional::parseServerTime(jingle.text("jinglex")));
}

} // namespace

// Searches only `name`, going on behind each match, so an inserted short form is not scanned
// again. "ORQ KANTOR CABANG PEMBANTU BOGOR" becomes "ORQ KCP BOGOR"; a name already short comes
// back unchanged, so repeated board starts do no harm.
std::string shortBranchName(const std::string& name)
{
    static const std::string longForm = "ORQ KANTOR CABANG PEMBANTU";
    static const std::string shortForm = "ORQ KCP";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = name.find(longForm); at != std::string::npos; at = name.find(longForm, from)) {
        out.append(name, from, at - from);
        out += shortForm;
        from = at + longForm.size();
    }
    out.append(name, from, std::string::npos);
    return out;
}

std::string marqueeMessage(const std::string& branchName, const std::string& runningText)
{
    // QString raises letters beyond ASCII too. A running text from Load_Text brings its own 44
    // blanks after the three here.
    return "SELAMAT DATANG DI " + QString::fromStdString(branchName).toUpper().toStdString() + ", " + slogan() +
           "   " + runningText;
}

void Cek_Text()
{
    try {
        database::Open_Rs1("Select * From t_text");
        if (database::Rs1.eof()) {
            database::Exec_SQL("Insert Into t_text Values('1','-','0')");
            database::Exec_SQL("Insert Into t_text Values('2','-','0')");
            database::Exec_SQL("Insert Into t_text Values('3','-','0')");
        }
    } catch (const std::exception&) {
        // An insert that fails also ends here, not only a missing table.
        startup::Buat_t_text();
    }
}

void Load_Text()
{
    // Cleared first, so that a failing query leaves no stale text.
    Teks_Berjalan.clear();
    database::Open_Rs4("Select * From t_text Where statusx='1' AND kd_text<'3' Order by kd_text");
    for (auto& rs = database::Rs4; !rs.eof(); rs.moveNext())
        Teks_Berjalan += kRunningGap + rs.text("textNya");
}

void Load_Jingle(const ShowJingle& show)
{
    try {
        database::Open_Rs1("Select * From t_jingle");
        if (database::Rs1.eof()) {
            // An empty table gets its default row and the call ends without `show`.
            database::Exec_SQL("Insert Into t_jingle Values('07:00:00','0')");
            return;
        }
        showJingle(database::Rs1, show);
        return;
    } catch (const std::exception&) {
    }
    // The table is missing or damaged: make it again with its rows and
    // show what it then holds. A failure here goes to the caller.
    startup::Buat_t_jingle();
    database::Exec_SQL("Insert Into t_jingle Values('07:00:00','0')");
    database::Open_Rs1("Select * From t_jingle");
    showJingle(database::Rs1, show);
}

void Load_Identitas(IdentityBoard& form, bool withJingle, const ShowJingle& show)
{
    try {
        database::Open_Rs1("Select * From t_data");
        // Kept apart from Rs1, which Load_Jingle opens again before the write-back needs them.
        // Without a row all three stay unset.
        platform::db::Value name, address, phone;
        if (!database::Rs1.eof()) {
            name = database::Rs1.field("uker");
            address = database::Rs1.field("almt");
            phone = database::Rs1.field("tlp");
        }
        form.setText("tt1", name.value_or(std::string()));
        form.setText("tt2", address.value_or(std::string()));
        form.setText("tt3", phone.value_or(std::string()));

        Load_Text();
        if (withJingle)
            Load_Jingle(show);

        platform::com::Control* marquee = form.marquee();
        // Caught below and logged, so a board without the marquee writes nothing back.
        if (!marquee)
            throw std::runtime_error(form.formName() + ": the marquee AXMarquee2 is not there");
        // tt1 still holds the name as read; only the stored one is shortened, so the marquee shows
        // the short form from the next start on.
        marquee->setProperty("Text", marqueeMessage(form.text("tt1"), Teks_Berjalan));

        // A value that is not set (NULL) shows as empty and is written back
        // unset: a board start changes only the long branch name.
        auto storedBack = [](const platform::db::Value& read, std::string shown) {
            return read ? platform::db::Value(std::move(shown)) : platform::db::Value();
        };
        database::Exec_SQL("Update t_data Set uker=?, almt=?, tlp=?",
                           {storedBack(name, shortBranchName(form.text("tt1"))),
                           storedBack(address, form.text("tt2")),
                           storedBack(phone, form.text("tt3"))});
    } catch (const std::exception& e) {
        platform::os::logLine(form.formName() + " Load_Identitas: " + e.what());
    }
}

} // namespace services
