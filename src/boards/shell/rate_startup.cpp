/*
 * Starts the boards that show exchange rates, running one shared sequence of steps with the
 * differences between boards held in kBoards. attachRateStartups hooks rateBoardFormLoad to each
 * form, which finds its row again by form name when it loads. The steps run inside
 * runStartupSteps, so a step that throws leaves the later ones undone. The schedule step reads
 * through the shared record sets Rs4 and Rs5, where each new query replaces the rows before it, so
 * values are taken before the next one is opened.
 */
#include "boards/shell/rate_startup.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/shell/boxes_and_logo.h"
#include "boards/shell/startup_steps.h"
#include "database/shared.h"
#include "panels/ratepanels.h"
#include "panels/video.h"
#include "platform/db/db.h"
#include "services/identity.h"
#include "services/regional.h"

namespace boards {

namespace {

enum class CallPanels { TellerAndCs, FourCategories, ThreeCsBoxes };

struct RateBoard {
    const char* form;
    bool unreadableLogoEnds; // an unreadable logo ends the start-up
    CallPanels panels;
    bool unloadsOthers;      // unloads the boards before it after the video
};

const RateBoard kBoards[] = {
    {"TestDesign", false, CallPanels::TellerAndCs, false},
    {"TestDesign_1920_1080", false, CallPanels::TellerAndCs, false},
    {"FResolusi1024", true, CallPanels::TellerAndCs, false},
    {"FQuickService", false, CallPanels::FourCategories, false},
    {"FQuickService_1920_1080", false, CallPanels::FourCategories, false},
    {"TestDesignCS", false, CallPanels::ThreeCsBoxes, true},
};

// Compares the text of the names; nullptr means the form is not a rate board.
const RateBoard* rateBoard(const std::string& form)
{
    for (const RateBoard& b : kBoards)
        if (form == b.form)
            return &b;
    return nullptr;
}

// Each box is filled by its own call, so an exception from one leaves the boxes after it as they
// were.
void showCallPanels(BoardForm& form, CallPanels panels)
{
    switch (panels) {
    case CallPanels::TellerAndCs:
        showLastServed(form);
        return;
    case CallPanels::FourCategories:
        showLastServedBox(form, "Teller", "LblT1", "Teller - ", "LblTeller1", "A");
        showLastServedBox(form, "CS", "LblC1", "CS - ", "LblCS1", "B");
        showLastServedBox(form, "QTeller", "LblQT", "Teller - ", "LblQTeller", "C");
        showLastServedBox(form, "QCS", "LblQC", "CS - ", "LblQCS", "D");
        return;
    case CallPanels::ThreeCsBoxes:
        showLastServedBox(form, "Teller", "LblT1", "Teller - ", "LblTeller1");
        for (int counter = 1; counter <= 3; ++counter) {
            // The counter number goes into both label names and the extra condition: counter 2
            // fills LblC2 and LblCS2 with \" AND ke='2'\".
            const std::string n = std::to_string(counter);
            showLastServedBox(form, "CS", "LblC" + n, "CS - ", "LblCS" + n, {}, " AND ke='" + n + "'");
        }
        return;
    }
}

// The hidden schedule labels that the minute schedule compares with the
// clock, and the rotation limit.
void readSchedule(BoardForm& form)
{
    database::Open_Rs5("Select * From t_display");
    const platform::db::Value kursx = database::Rs5.field("kursx");
    const double k = kursx ? leadingNumber(QString::fromStdString(*kursx)) : 0;
    // Only a value whose leading number is exactly 1 gives 40; NULL counts as 0 and gives 30, as
    // does any other number.
    form.vars()["BatasTab"] = k == 1 ? 40 : 30;

    database::Open_Rs4("Select * From t_jingle");
    // With no row in the table the label keeps the text it had; the two tables below follow the
    // same rule.
    if (!database::Rs4.eof()) {
        form.setText("LblJingle",
                     services::regional::formatTimeHM(services::regional::parseServerTime(database::Rs4.text("jinglex"))));
        // Set to 0 whatever the row holds, while the name-line boards take this Tag from the jmlh
        // column.
        form.setTag("TimeJingle", QStringLiteral("0"));
    }
    database::Open_Rs4("Select * From t_mars");
    if (!database::Rs4.eof())
        form.setText("LblMars",
                     services::regional::formatTimeHM(services::regional::parseServerTime(database::Rs4.text("marsx"))));
    database::Open_Rs4("Select * From t_greeting");
    if (!database::Rs4.eof()) {
        // The row only has to exist: none of its columns is read, and the three labels get these
        // fixed times.
        form.setText("LblSiang", QStringLiteral("22:00"));
        form.setText("LblSiang2", QStringLiteral("22:30"));
        form.setText("LblSore", QStringLiteral("23:00"));
    }
}

} // namespace

// A form without a row in kBoards throws before runStartupSteps is entered, so that error reaches
// the caller instead of being logged as a failed step.
void rateBoardFormLoad(Forms& forms, BoardForm& form)
{
    const RateBoard* board = rateBoard(form.formName());
    if (!board)
        throw BoardError(form.formName() + " is not a rate board");

    // Comes before the steps, so a second copy ends without touching the board or the database.
    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        try {
            loadLogo(form);
        } catch (const InvalidPicture&) {
            // Rethrown only for FResolusi1024, where it ends the steps: no call panels, rates or
            // video follow. The other boards carry on without the logo. Exceptions of other types
            // from loadLogo are not caught here.
            if (board->unreadableLogoEnds)
                throw;
        }
        services::Cek_Text();
        placeOnHallMonitor(form);
        panels::Load_Bunga_Simpanan(form);
        showCallPanels(form, board->panels);
        panels::fillExchangeRates(form);
        panels::Load_Video(form);
        // Only TestDesignCS does this, and it is not in the list itself.
        if (board->unloadsOthers)
            for (const char* other : {"TestDesign", "FResolusi1024", "FDisplay2", "FAntrianRes1024_768"})
                forms.unload(other);
        services::Load_Identitas(form, true);
        readSchedule(form);
    });
}

void attachRateStartups(Forms& forms)
{
    for (const RateBoard& b : kBoards)
        forms.attach(b.form, "Form_Load", [&forms](BoardForm& f) { rateBoardFormLoad(forms, f); });
}

} // namespace boards
