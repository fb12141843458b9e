/*
 * Attaches handlers to the forms whose row names an unshown kind, the largest being the older
 * selector. There, loading maximises the form, and a resize records the width in Label1 and starts
 * CekResolusiYUK. That function prepares the database, shows the board named by t_display and
 * finally unloads the selector's own form. A flag in the form's vars keeps a nested resize from
 * starting the selection again.
 */
#include "app/unshown_forms.h"

#include "boards/forms.h"
#include "boards/variants.h"
#include "database/shared.h"
#include "platform/os/log.h"
#include "platform/os/process.h"
#include "platform/val.h"
#include "services/barcode39.h"
#include "settings/config.h"
#include "startup/backup.h"
#include "startup/selector.h"

#include <QPointer>

#include <algorithm>
#include <cstdint>

namespace app {

using namespace boards;

namespace {

constexpr int kTwipsPerPixel = 15;
// Set on the older selector's form while its selector runs, so that a resize during the
// board's show (a mode switch resizes a maximised window) does not start a
// second selector inside the first.
const char* const kSelecting = "CekResolusiRunning";

void unloadOthers(Forms& forms, const std::string& shown)
{
    // The form about to be shown, or just shown, is left out, so this does not unload it.
    for (const auto& name : olderSelectorUnloads())
        if (name != shown)
            forms.unload(name);
}

// Throws instead of returning null, so the barcode handlers can use the result unchecked.
platform::ui::PictureBox& picture1(BoardForm& f)
{
    auto* box = f.controlAs<platform::ui::PictureBox>("Picture1");
    if (!box)
        throw BoardError(f.formName() + " has no picture box Picture1");
    return *box;
}

void cekResolusiLoad(BoardForm& f)
{
    // Maximises only while Label1 reads as 0; once a resize has stored a width there, a load
    // leaves the window state alone.
    if (platform::val(f.text("Label1").toStdString()) == 0)
        f.setWindowState(f.windowState() | Qt::WindowMaximized);
}

void cekResolusiResize(Forms& forms, BoardForm& f)
{
    // Written before the flag is tested, so a resize during a running selection still updates the
    // width: 1024 pixels are stored as 15360 twips.
    f.setText("Label1", QString::number(f.frameGeometry().width() * kTwipsPerPixel));
    if (f.vars().value(kSelecting).toBool())
        return;
    // The selector unloads this form as its last step, which may destroy it. The guard turns null
    // in that case, and the flag is then removed only from a form that still exists.
    QPointer<BoardForm> guard(&f);
    f.vars()[kSelecting] = true;
    try {
        CekResolusiYUK(forms, f);
    } catch (...) {
        if (guard)
            guard->vars().remove(kSelecting);
        throw;
    }
    if (guard)
        guard->vars().remove(kSelecting);
}

} // namespace

const std::vector<CekResolusiBoard>& cekResolusiBoards()
{
    // Built on the first call and kept until the program ends, so pointers to its entries stay
    // valid while a board is shown.
    static const std::vector<CekResolusiBoard> table = [] {
        std::vector<CekResolusiBoard> t;
        for (const Variant& v : variants())
            if (v.olderSelector.code > 0)
                t.push_back({v.olderSelector.code, v.form, v.layout.width(), v.layout.height(),
                             v.olderSelector.minTwips, v.olderSelector.maxTwips});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
        return t;
    }();
    return table;
}

const CekResolusiBoard* cekResolusiBoard(int code) { return startup::findCode(cekResolusiBoards(), code); }

// Both bounds count as fitting: with limits of 15000 and 16000, a width of 15000 needs no switch
// and 14999 does.
bool needsModeSwitch(const CekResolusiBoard& board, double widthTwips)
{
    return widthTwips < board.minTwips || widthTwips > board.maxTwips;
}

void CekResolusiYUK(Forms& forms, BoardForm& form)
{
    // If one of these statements throws, no board is shown; the exception goes back to
    // cekResolusiResize, which clears the flag and passes it on.
    database::Repair_Table("t_antri");
    database::Repair_Table("tprint");
    database::Exec_SQL("Update cek_error Set jmlh_error='1'");
    database::Exec_SQL("Update t_resolusi Set otomatis='0'");
    // A form 1024 pixels wide moves to x = -1024, so its right edge lies at 0 and it stays loaded
    // beside the visible area while a board is shown.
    form.move(-form.frameGeometry().width(), form.y());

    database::Open_Rs1("Select * From t_display");
    // Without a row in t_display, the forms marked as default are shown in table order, with no
    // backup beforehand.
    if (database::Rs1.eof()) {
        for (const Variant& v : variants())
            if (v.olderSelectorDefault)
                forms.showModal(v.form);
    } else {
        startup::BackUp_Database();
        database::Open_Rs3("Select * From t_resolusi");
        // Read after the update above, so it is 0 whenever the row exists.
        const std::int16_t otomatis = database::Rs3.eof() ? 0 : database::toInt16(database::Rs3.field("otomatis"), database::Int16Rule::ZeroOnFailure);
        const auto bungax = database::Rs1.field("bungax");
        const CekResolusiBoard* board = bungax ? cekResolusiBoard(database::toInt16(bungax, database::Int16Rule::ZeroOnFailure)) : nullptr;
        // A NULL, an unreadable code and an unknown code all end the program. An unreadable one
        // becomes 0, which matches nothing because the table holds only codes above 0.
        if (!board)
            forms.endProgram(0);
        if (otomatis == 1 && needsModeSwitch(*board, platform::val(form.text("Label1").toStdString())))
            startup::Ubah_Resolusi(static_cast<std::int16_t>(board->width), static_cast<std::int16_t>(board->height),
                                   32);
        // Done before and after the show, so that listed forms opened in the meantime are closed
        // too.
        unloadOthers(forms, board->form);
        forms.showModal(board->form);
        unloadOthers(forms, board->form);
    }

    startup::startSettingsProgram();
    // Comes last because form may no longer exist afterwards; code added behind it must not touch
    // the reference.
    forms.unload(form.formName());
}

void attachUnshownForms(Forms& forms)
{
    for (const Variant& v : variants()) {
        switch (v.unshown) {
        case Unshown::None: break;
        case Unshown::OlderSelector:
            forms.attach(v.form, "Form_Load", cekResolusiLoad);
            forms.attach(v.form, "Form_Resize", [&forms](BoardForm& f) { cekResolusiResize(forms, f); });
            break;
        case Unshown::RepairButton:
            forms.attach(v.form, "Command1_Click", [](BoardForm&) { startup::FRepair_Command1_Click(); });
            break;
        case Unshown::DownloadNotice:
            // Placed on the hall monitor at its own height.
            forms.attach(v.form, "Form_Load", [left = v.leftTwips](BoardForm& f) {
                // y() is in pixels while placeTwips expects twips, so a form at y = 100 is placed
                // at 1500 and keeps its height on the screen.
                f.placeTwips(left, f.y() * kTwipsPerPixel);
            });
            break;
        case Unshown::BarcodeBench:
            forms.attach(v.form, "Text1_Change",
                         [](BoardForm& f) { services::Buat_Barcode39(f.text("Text1"), picture1(f)); });
            // The copy is all the button does: nothing on the form prints.
            forms.attach(v.form, "Command1_Click", [](BoardForm& f) { services::Salin_Barcode(picture1(f)); });
            break;
        }
    }
}

} // namespace app
