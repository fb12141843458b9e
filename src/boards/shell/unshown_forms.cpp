/*
 * Attaches the handlers of the selector, repair, download and barcode forms. The selector does the
 * most: loading FCekResolusi maximises it, the resize that follows writes its width in twips to
 * Label1, and CekResolusiYUK then picks a board by the code in t_display and shows it modally.
 * When that show returns, the settings program is started and the selector unloads itself. Label1
 * thus carries the width from the resize step to the choice of board.
 */
#include "boards/shell/unshown_forms.h"

#include "boards/forms.h"
#include "database/shared.h"
#include "platform/os/process.h"
#include "services/barcode39.h"
#include "startup/backup.h"
#include "startup/config.h"
#include "startup/selector.h"
#include "platform/os/log.h"

#include <QPointer>

#include <cstdint>
#include <limits>

namespace boards {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kNoLimit = std::numeric_limits<int>::max();
// FDownload's place on the hall monitor, in twips.
constexpr int kDownloadLeft = 20360;
// Set on FCekResolusi while its selector runs, so that a resize during the
// board's show (a mode switch resizes a maximised window) does not start a
// second selector inside the first.
const char* const kSelecting = "CekResolusiRunning";

// NULL, text that does not start with a number, and numbers too large for a long all give 0.
std::int16_t toInt16(const platform::db::Value& v)
{
    if (!v)
        return 0;
    try {
        return static_cast<std::int16_t>(std::stol(*v));
    } catch (const std::exception&) {
        return 0;
    }
}

// A failed start is only logged, so the caller goes on to unload the selector.
void startSettingsProgram()
{
    const std::string program = startup::settingsProgram();
    if (!platform::os::launcher().startDetached({program}))
        platform::os::logLine(std::string("the settings program ") + program + " could not be started");
}

void unloadOthers(Forms& forms, const std::string& shown)
{
    for (const auto& name : cekResolusiUnloads())
        if (name != shown)
            forms.unload(name);
}

// Throws instead of returning null, so callers can use the reference without a test.
platform::ui::PictureBox& picture1(BoardForm& f)
{
    auto* box = f.controlAs<platform::ui::PictureBox>("Picture1");
    if (!box)
        throw BoardError(f.formName() + " has no picture box Picture1");
    return *box;
}

// A leading number of 0 in Label1 means no width has been noted yet; once one is there, loading
// leaves the window state alone.
void cekResolusiLoad(BoardForm& f)
{
    if (leadingNumber(f.text("Label1")) == 0)
        f.setWindowState(f.windowState() | Qt::WindowMaximized);
}

void cekResolusiResize(Forms& forms, BoardForm& f)
{
    // Written even while the selector is running, so the label follows each resize. A window 1366
    // pixels wide gives 1366 * 15 = 20490.
    f.setText("Label1", QString::number(f.frameGeometry().width() * kTwipsPerPixel));
    if (f.vars().value(kSelecting).toBool())
        return;
    // The selector unloads this very form at its end, which may destroy it. QPointer turns null in
    // that case, so the flag is cleared only on a form that still exists.
    QPointer<BoardForm> guard(&f);
    f.vars()[kSelecting] = true;
    try {
        CekResolusiYUK(forms, f);
    } catch (...) {
        // Cleared on failure too, or later resizes would never start the selector again.
        if (guard)
            guard->vars().remove(kSelecting);
        throw;
    }
    if (guard)
        guard->vars().remove(kSelecting);
}

} // namespace

// Each row holds the code, form, width and height in pixels, then the lowest and highest window
// width in twips that need no mode switch. Codes 8 and 9 have no row.
const std::vector<CekResolusiBoard>& cekResolusiBoards()
{
    static const std::vector<CekResolusiBoard> table = {
        {1, "TestDesign", 1366, 768, 20000, 20610},
        {2, "FResolusi1024", 1024, 768, 1000, 1030},
        {3, "FDisplayAjaNew", 1366, 768, 20000, kNoLimit},
        {4, "FAntrianRes1024_768", 1024, 768, 1000, 1030},
        {5, "TestDesignCS", 1366, 768, 20000, kNoLimit},
        {6, "TestDesignNoKursNew", 1366, 768, 20000, kNoLimit},
        {7, "TestDesignNoKurs1024", 1024, 768, 1000, 1030},
        {10, "TestDesignNoKursNew_1920_1080", 1920, 1080, 28800, kNoLimit},
    };
    return table;
}

const CekResolusiBoard* cekResolusiBoard(int code) { return startup::findCode(cekResolusiBoards(), code); }

// Both limits are inclusive. For TestDesign, 20490 twips lies within 20000 to 20610 and needs no
// switch, while 1280 pixels, or 19200 twips, does.
bool needsModeSwitch(const CekResolusiBoard& board, double widthTwips)
{
    return widthTwips < board.minTwips || widthTwips > board.maxTwips;
}

const std::vector<std::string>& cekResolusiUnloads()
{
    static const std::vector<std::string> list = {
        "TestDesign",   "FResolusi1024",       "FDisplay2",           "FAntrianRes1024_768",
        "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKurs1024", "TestDesignNoKursNew_1920_1080",
    };
    return list;
}

void CekResolusiYUK(Forms& forms, BoardForm& form)
{
    database::Repair_Table("t_antri");
    database::Repair_Table("tprint");
    database::Exec_SQL("Update cek_error Set jmlh_error='1'");
    database::Exec_SQL("Update t_resolusi Set otomatis='0'");
    // Moves the window left by its full width, so its right edge lies at 0 and it does not cover
    // the board about to be shown.
    form.move(-form.frameGeometry().width(), form.y());

    database::Open_Rs1("Select * From t_display");
    // Without a row there is no code to look up, so a fixed board is shown, and neither the backup
    // nor the unloading of the other boards takes place.
    if (database::Rs1.eof()) {
        forms.showModal("TestDesignNoKurs1024");
    } else {
        startup::BackUp_Database();
        database::Open_Rs3("Select * From t_resolusi");
        // Read after the update above, so it is 0 whenever the row exists.
        const std::int16_t otomatis = database::Rs3.eof() ? 0 : toInt16(database::Rs3.field("otomatis"));
        // Still the row opened through Rs1 above; t_resolusi was read through Rs3 so as not to
        // replace it.
        const auto bungax = database::Rs1.field("bungax");
        const CekResolusiBoard* board = bungax ? cekResolusiBoard(toInt16(bungax)) : nullptr;
        // A NULL or unknown code ends the program. The call must not return, since board is
        // dereferenced below.
        if (!board)
            forms.endProgram(0);
        if (otomatis == 1 && needsModeSwitch(*board, leadingNumber(form.text("Label1"))))
            startup::Ubah_Resolusi(static_cast<std::int16_t>(board->width), static_cast<std::int16_t>(board->height),
                                   32);
        unloadOthers(forms, board->form);
        forms.showModal(board->form);
        // Repeated once the modal show returns, for boards that were opened in the meantime.
        unloadOthers(forms, board->form);
    }

    startSettingsProgram();
    // Kept last because the form may be gone afterwards; nothing below may use it.
    forms.unload("FCekResolusi");
}

void attachUnshownForms(Forms& forms)
{
    forms.attach("FCekResolusi", "Form_Load", cekResolusiLoad);
    forms.attach("FCekResolusi", "Form_Resize", [&forms](BoardForm& f) { cekResolusiResize(forms, f); });
    forms.attach("FRepair", "Command1_Click", [](BoardForm&) { startup::FRepair_Command1_Click(); });
    // y() is in pixels and placeTwips takes twips, so the height is converted to keep the form
    // where it was: 40 pixels go in as 600.
    forms.attach("FDownload", "Form_Load",
                 [](BoardForm& f) { f.placeTwips(kDownloadLeft, f.y() * kTwipsPerPixel); });
    // Redraws the barcode at each change of the text, so the picture matches what Command1 copies.
    forms.attach("Fcetak", "Text1_Change",
                 [](BoardForm& f) { services::Buat_Barcode39(f.text("Text1"), picture1(f)); });
    // The copy is all the button does: nothing on the form prints.
    forms.attach("Fcetak", "Command1_Click", [](BoardForm& f) { services::Salin_Barcode(picture1(f)); });
}

} // namespace boards
