#include "boards/shell/rate_startup.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/shell/startup_steps.h"
#include "boards/variants.h"
#include "calls/engine.h"
#include "database/shared.h"
#include "panels/ratepanels.h"
#include "panels/video.h"
#include "platform/db/db.h"
#include "platform/os/clock.h"
#include "services/identity.h"
#include "services/regional.h"
#include "startup/config.h"

#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace boards {

namespace {

enum class CallPanels { TellerAndCs, FourCategories, ThreeCsBoxes };

struct RateBoard {
    const char* form;
    const char* logoFolder;
    const char* logoFile;
    bool unreadableLogoEnds; // an unreadable logo ends the start-up
    CallPanels panels;
    bool unloadsOthers;      // unloads the boards before it after the video
};

const RateBoard kBoards[] = {
    {"TestDesign", "Image", "Copy of logo.png", false, CallPanels::TellerAndCs, false},
    {"TestDesign_1920_1080", "Image", "Copy of logo.png", false, CallPanels::TellerAndCs, false},
    {"FResolusi1024", "image", "logo.png", true, CallPanels::TellerAndCs, false},
    {"FQuickService", "Image", "Copy of logo.png", false, CallPanels::FourCategories, false},
    {"FQuickService_1920_1080", "Image", "Copy of logo.png", false, CallPanels::FourCategories, false},
    {"TestDesignCS", "Image", "Copy of logo.png", false, CallPanels::ThreeCsBoxes, true},
};

const RateBoard* rateBoard(const std::string& form)
{
    for (const RateBoard& b : kBoards)
        if (form == b.form)
            return &b;
    return nullptr;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An entry of a folder by name, ignoring letter case; "" when none.
std::string findIgnoringCase(const std::string& folder, const std::string& name, bool wantFolder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exact = fs::path(folder) / name;
    if (wantFolder ? fs::is_directory(exact, ec) : fs::is_regular_file(exact, ec))
        return exact.string();
    const std::string wanted = lower(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) != wanted)
            continue;
        if (wantFolder ? it->is_directory(ec) : it->is_regular_file(ec))
            return it->path().string();
    }
    return {};
}

// The picture loader's failure for a file that is no readable picture.
class InvalidPicture : public platform::db::AppError {
public:
    explicit InvalidPicture(const std::string& path) : AppError(481, "Invalid picture: " + path) {}
};

void loadLogo(BoardForm& form)
{
    const std::string path = findLogoFile(startup::programFolder(), form.formName());
    if (path.empty())
        return;
    QPixmap logo;
    if (!logo.load(QString::fromStdString(path)))
        throw InvalidPicture(path);
    form.setPicture("Image3", -1, logo);
}

QString text(const platform::db::Recordset& rs, const char* column)
{
    return QString::fromStdString(rs.text(column));
}

QString number000(const platform::db::Recordset& rs)
{
    return QString::fromStdString(calls::format000(rs.text("no_antri")));
}

// The last announced row of today of one category (and counter), on Rs2;
// false when there is none. The row is the one with the highest number.
bool lastServed(const std::string& loket, const std::string& counterCondition = {})
{
    const std::string today =
        platform::os::clock().now().date().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    database::Open_Rs2("Select * From t_antri Where ket='2' AND tgl='" + today + "' AND loket='" + loket + "'" +
                      counterCondition + " order by no_antri");
    if (database::Rs2.eof())
        return false;
    database::Rs2.moveLast();
    return true;
}

void showCallPanels(BoardForm& form, CallPanels panels)
{
    const auto& rs = database::Rs2;
    switch (panels) {
    case CallPanels::TellerAndCs:
        if (lastServed("Teller")) {
            form.setText("LblAntri", number000(rs));
            form.setText("LblT1", "Teller - " + text(rs, "ke"));
            form.setText("LblTeller1", number000(rs));
        }
        if (lastServed("CS")) {
            form.setText("LblAntri", number000(rs));
            form.setText("LblC1", "CS - " + text(rs, "ke"));
            form.setText("LblCS1", number000(rs));
        }
        return;
    case CallPanels::FourCategories: {
        struct Category {
            const char* loket;
            const char* counterLabel;
            const char* counterText;
            const char* numberLabel;
            const char* letter;
        };
        const Category categories[] = {
            {"Teller", "LblT1", "Teller - ", "LblTeller1", "A"},
            {"CS", "LblC1", "CS - ", "LblCS1", "B"},
            {"QTeller", "LblQT", "Teller - ", "LblQTeller", "C"},
            {"QCS", "LblQC", "CS - ", "LblQCS", "D"},
        };
        for (const Category& c : categories) {
            if (!lastServed(c.loket))
                continue;
            form.setText("LblAntri", number000(rs));
            form.setText(c.counterLabel, QString::fromLatin1(c.counterText) + text(rs, "ke"));
            form.setText(c.numberLabel, QString::fromLatin1(c.letter) + number000(rs));
        }
        return;
    }
    case CallPanels::ThreeCsBoxes:
        if (lastServed("Teller")) {
            form.setText("LblAntri", number000(rs));
            form.setText("LblT1", "Teller - " + text(rs, "ke"));
            form.setText("LblTeller1", number000(rs));
        }
        for (int counter = 1; counter <= 3; ++counter) {
            const std::string n = std::to_string(counter);
            if (!lastServed("CS", " AND ke='" + n + "'"))
                continue;
            form.setText("LblAntri", number000(rs));
            form.setText("LblC" + n, "CS - " + text(rs, "ke"));
            form.setText("LblCS" + n, number000(rs));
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
    form.vars()["BatasTab"] = k == 1 ? 40 : 30;

    database::Open_Rs4("Select * From t_jingle");
    if (!database::Rs4.eof()) {
        form.setText("LblJingle",
                     services::regional::formatTimeHM(services::regional::parseServerTime(database::Rs4.text("jinglex"))));
        form.setTag("TimeJingle", QStringLiteral("0"));
    }
    database::Open_Rs4("Select * From t_mars");
    if (!database::Rs4.eof())
        form.setText("LblMars",
                     services::regional::formatTimeHM(services::regional::parseServerTime(database::Rs4.text("marsx"))));
    database::Open_Rs4("Select * From t_greeting");
    if (!database::Rs4.eof()) {
        form.setText("LblSiang", QStringLiteral("22:00"));
        form.setText("LblSiang2", QStringLiteral("22:30"));
        form.setText("LblSore", QStringLiteral("23:00"));
    }
}

} // namespace

std::string findLogoFile(const std::string& programFolder, const std::string& form)
{
    const RateBoard* board = rateBoard(form);
    if (!board)
        return {};
    const std::string folder = findIgnoringCase(programFolder, board->logoFolder, true);
    if (folder.empty())
        return {};
    return findIgnoringCase(folder, board->logoFile, false);
}

void rateBoardFormLoad(Forms& forms, BoardForm& form)
{
    const RateBoard* board = rateBoard(form.formName());
    if (!board)
        throw BoardError(form.formName() + " is not a rate board");

    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        try {
            loadLogo(form);
        } catch (const InvalidPicture&) {
            if (board->unreadableLogoEnds)
                throw;
        }
        services::Cek_Text();
        const Variant* v = form.variant();
        form.placeTwips(v ? v->leftTwips : 0, 0);
        panels::Load_Bunga_Simpanan(form);
        showCallPanels(form, board->panels);
        panels::fillExchangeRates(form);
        panels::Load_Video(form);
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
