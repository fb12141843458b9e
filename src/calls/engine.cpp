#include "calls/engine.h"

#include "calls/countergrid.h"
#include "calls/recentcalls.h"

#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/media/soundplayer.h"
#include "platform/os/clock.h"
#include "platform/os/log.h"
#include "platform/os/ticklog.h"
#include "platform/val.h"
#include "settings/config.h"

#include <cctype>

namespace calls {

using platform::db::Value;
using database::Exec_SQL;

namespace {

constexpr int kThreeCsBoxes = 3;
// The hidden text box that paces the announcement, counted up each tick.
constexpr const char* kPace = "angka_cok";

// The polled row's values for the rest of the tick.
struct Call {
    std::string number; // formatted with "000"
    Value loket;
    std::string ke; // NULL counts as an empty text
    Value nama;
};

Call readCall(const database::Recordset& rs)
{
    return {format000(rs.text("no_antri")), rs.field("loket"), rs.text("ke"), rs.field("nama")};
}

// Writes the quick-service panel of the call's category; returns the letter
// to speak ("" for a category outside the table).
std::string showQuickPanel(CallBoard& board, const Call& call)
{
    for (const auto& q : quickCategories())
        if (call.loket && *call.loket == q.loket) {
            board.setText(q.counterLabel, q.prefix + call.ke);
            board.setText(q.numberLabel, q.panelLetter + call.number);
            return q.soundLetter;
        }
    return {};
}

// The name line and the picture of a box on the name-line boards.
struct NameLine {
    const char* label;
    const char* picture;
};
NameLine nameLine(CounterType type)
{
    return type == CounterType::CS ? NameLine{"LblC1x", "GmbrC"} : NameLine{"LblT1x", "GmbrT"};
}

void showInBox(CallBoard& board, const CallBox& box, const std::string& caption, const Call& call)
{
    board.setText(box.counterLabel, caption + call.ke);
    board.setText(box.numberLabel, call.number);
}

void showInBox(CallBoard& board, CounterType type, const Call& call)
{
    showInBox(board, callBox(type), type == CounterType::CS ? "CS - " : "Teller - ", call);
}

// The Teller or the CS box of a name-line board: counter, name line and
// number, and the box's picture shown over the other's. A call without a name
// shows an empty name line.
void showNameLineBox(CallBoard& board, CounterType type, const Call& call)
{
    const CounterType other = type == CounterType::CS ? CounterType::Teller : CounterType::CS;
    showInBox(board, type, call);
    board.setText(nameLine(type).label, call.nama.value_or(std::string()));
    board.setVisible(nameLine(type).picture, true);
    board.setVisible(nameLine(other).picture, false);
}

CounterType typeOf(const Call& call)
{
    return call.loket && *call.loket == "CS" ? CounterType::CS : CounterType::Teller;
}

// Shows a forwarded call (a CS ticket at a teller counter); returns the
// letter to speak.
std::string showForwarded(CallBoard& board, Panels panels, const Call& call)
{
    switch (panels) {
    case Panels::RecentList:
        writeRecentCallsRow(board, 0, "Teller - " + call.ke, call.number);
        return {};
    case Panels::CalledOnly:
        return {};
    case Panels::NameLine:
        showNameLineBox(board, CounterType::Teller, call);
        return {};
    case Panels::Rate:
    case Panels::ThreeCsBoxes:
    case Panels::QuickService:
        break;
    }
    showInBox(board, CounterType::Teller, call);
    return panels == Panels::QuickService ? showQuickPanel(board, call) : std::string();
}

// Shows an ordinary call; returns the letter to speak.
std::string showOrdinary(CallBoard& board, Panels panels, const Call& call)
{
    switch (panels) {
    case Panels::QuickService:
        return showQuickPanel(board, call);
    case Panels::RecentList:
        writeRecentCallsRow(board, 0, call.loket.value_or("") + " - " + call.ke, call.number);
        return {};
    case Panels::CalledOnly:
        return {};
    case Panels::NameLine:
        showNameLineBox(board, typeOf(call), call);
        return {};
    case Panels::Rate:
    case Panels::ThreeCsBoxes:
        break;
    }
    const CounterType type = typeOf(call);
    if (panels == Panels::ThreeCsBoxes && type == CounterType::CS) {
        const long long box = leadingNumber(call.ke);
        if (box >= 1 && box <= kThreeCsBoxes)
            showInBox(board, callBox(CounterType::CS, static_cast<int>(box)), "CS - ", call);
        return {};
    }
    showInBox(board, type, call);
    return {};
}

// The statements that record a spoken call (its close and the day's count)
// wait the board's own lock wait for another program's lock, as every
// statement of the board but the poll does: a call that has been spoken is
// closed once, not spoken again for a moment's lock.
template <class Body> void recordingSpokenCall(Body body)
{
    database::LockWait wait(settings::config().lockWaitSeconds);
    body();
}

void storeDailyCount(const Call& call, const std::string& day)
{
    const bool cs = call.loket && *call.loket == "CS";
    const std::string field = cs ? "CsOn" : "TellerOn";
    database::Open_Rs4("Select count(nama) as " + field + " From t_antri Where tgl='" + day + "' AND loket='" +
                       (cs ? "CS" : "Teller") + "' AND ket='2'");
    if (database::Rs4.eof())
        return;
    Exec_SQL(std::string("Update t_history Set ") + (cs ? "cs_on" : "teller_on") + "=? Where tgl='" + day + "'",
             {database::Rs4.text(field)});
}

// Puts back to waiting every row without a counter. A plain read first finds
// whether any row would change, so an idle tick takes no row locks.
void resetUncounted()
{
    // The rows with ke<='0' (as text) whose ket is not '0', written so that the
    // (ke, ket) index reads only those rows: most rows without a counter are
    // tickets never called, ke '0' and ket '0', and years of them pile up.
    const std::string where = " Where (ke IN ('0','') AND (ket>'0' OR ket<'0' OR ket IS NULL))"
                              " OR (ke<'0' AND ke<>'' AND (ket<>'0' OR ket IS NULL))";
    if (!database::Conn)
        throw platform::db::objectClosed();
    if (database::Conn->query("Select 1 From t_antri" + where + " Limit 1").eof())
        return;
    Exec_SQL("Update t_antri set ket='0'" + where);
}

} // namespace

const std::vector<QuickCategory>& quickCategories()
{
    static const std::vector<QuickCategory> all = {
        {"Teller", "LblT1", "LblTeller1", "Teller - ", "A", "a"},
        {"CS", "LblC1", "LblCS1", "CS - ", "B", "b"},
        {"QTeller", "LblQT", "LblQTeller", "Teller - ", "C", "c"},
        {"QCS", "LblQC", "LblQCS", "CS - ", "D", "d"},
    };
    return all;
}

CallBox callBox(CounterType type, int n)
{
    if (type == CounterType::Teller)
        return {"LblT1", "LblTeller1"};
    const std::string i = std::to_string(n);
    return {"LblC" + i, "LblCS" + i};
}

ControlRefs controlsUsed(const CallDescriptor& d)
{
    using Kind = ControlRef::Kind;
    // The pace counter is a hidden text box; everything the poll shows is a
    // label, but for the name-line boxes' pictures.
    ControlRefs out = {{kCalledNumber, Kind::Label}, {kPace, Kind::TextBox}};
    const auto labels = [&out](const std::string& counter, const std::string& number) {
        out.insert(out.end(), {{counter, Kind::Label}, {number, Kind::Label}});
    };
    const auto box = [&labels](const CallBox& b) { labels(b.counterLabel, b.numberLabel); };
    const auto both = [&box] {
        box(callBox(CounterType::Teller));
        box(callBox(CounterType::CS));
    };
    switch (d.panels) {
    case Panels::Rate:
        both();
        break;
    case Panels::ThreeCsBoxes:
        box(callBox(CounterType::Teller));
        for (int n = 1; n <= kThreeCsBoxes; ++n)
            box(callBox(CounterType::CS, n));
        break;
    case Panels::QuickService:
        for (const QuickCategory& q : quickCategories())
            labels(q.counterLabel, q.numberLabel);
        break;
    case Panels::RecentList: // the list's first row: one of the rebuild step's rows
    case Panels::CalledOnly:
        break;
    case Panels::NameLine:
        both();
        for (CounterType type : {CounterType::Teller, CounterType::CS})
            out.insert(out.end(), {{nameLine(type).label, Kind::Label}, {nameLine(type).picture, Kind::Image}});
        break;
    }
    if (d.waiting != WaitingOrder::None)
        out.push_back({kWaitingLabel, Kind::Label});
    if (d.rebuild && d.rebuild.writes) {
        const ControlRefs step = d.rebuild.writes();
        out.insert(out.end(), step.begin(), step.end());
    }
    return out;
}

long long leadingNumber(const std::string& text) { return static_cast<long long>(platform::val(text)); }

std::string format000(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i >= text.size())
        return text;
    for (std::size_t j = i; j < text.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(text[j])))
            return text;
    std::string digits = text.substr(i);
    while (digits.size() > 1 && digits[0] == '0')
        digits.erase(0, 1);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return (negative && digits != "000" ? "-" : "") + digits;
}

void LblAntri_Change(CallBoard& board)
{
    const std::string current = board.text(kCalledNumber);
    const std::string formatted = format000(current);
    if (formatted != current)
        board.setText(kCalledNumber, formatted);
}

std::vector<std::string> announcementFiles(const std::string& number, CounterType type, const std::string& counter,
                                           bool withLetter, const std::string& letter)
{
    std::vector<std::string> files = {"lanjut.wav", "Nomor Antrian.wav"};
    if (withLetter)
        files.push_back(letter + ".wav");
    // The first three characters; a fourth only for a four-character number.
    const std::size_t spoken = number.size() == 4 ? 4 : 3;
    for (std::size_t i = 0; i < spoken; ++i)
        files.push_back((i < number.size() ? std::string(1, number[i]) : std::string()) + ".wav");
    files.push_back(type == CounterType::CS ? "CustomerService.wav" : "Teller.wav");
    files.push_back(counter + ".wav");
    return files;
}

void Umumkan_Antrian(const std::string& number, CounterType type, const std::string& counter, bool withLetter,
                     const std::string& letter)
{
    for (const auto& name : announcementFiles(number, type, counter, withLetter, letter)) {
        const std::string path = settings::soundFile(name, settings::IfMissing::Empty);
        if (path.empty())
            platform::os::logLine(std::string("sound file Sound/") + name + " is missing; a tone plays in its place");
        platform::media::soundPlayer().playSync(path);
    }
}

void Timer1_Timer(CallBoard& board, const CallDescriptor& d)
{
    auto& log = platform::os::tickLog(board.formName(), "Timer1_Timer");
    try {
        // The poll's reads and its reset give up at once when another
        // program holds the queue table (LOCK TABLES) or the rows the reset
        // would change: the tick ends at once with the lock error and the
        // next tick polls again, so the clock, the running text and the video
        // keep going however long the lock lasts.
        database::LockWait pollWait(0);
        // One day for the whole tick: a call spoken across midnight is closed
        // on the day it was polled.
        const QDate today = platform::os::clock().now().date();
        const std::string day = queueDay(today);
        const std::string isoDay = today.toString("yyyy-MM-dd").toStdString();
        const bool quick = d.panels == Panels::QuickService;

        WaitingList(board, d.waiting, today);
        if (d.reset)
            resetUncounted();
        const long long pace = leadingNumber(board.text(kPace)) + 1;
        board.setText(kPace, std::to_string(pace));

        database::Open_Rs2("Select * From t_antri Where ket_cs='1' AND tgl='" + day +
                           "' AND no_antri IS NOT NULL order by no_antri");
        if (!database::Rs2.eof()) {
            const Call call = readCall(database::Rs2);
            board.setText(kCalledNumber, call.number);
            const std::string letter = showForwarded(board, d.panels, call);
            if (pace >= d.forwardedSpeaksAt) {
                board.repaint();
                Umumkan_Antrian(board.text(kCalledNumber), CounterType::Teller, call.ke, quick, letter);
                // Closed under its own category, so a forwarded row of any
                // category cannot stick at the head of the queue.
                recordingSpokenCall([&] {
                    Exec_SQL("Update t_antri Set ket_cs='2', ket='2' Where no_antri=? AND tgl='" + day +
                                 "' AND loket<=>?",
                             {std::to_string(leadingNumber(board.text(kCalledNumber))), call.loket});
                });
                if (d.rebuild && d.rebuildAfterForwarded)
                    d.rebuild(board, today);
                board.setText(kPace, "0");
            }
        } else {
            database::Open_Rs1(std::string("Select * From t_antri Where ket='1' AND ") +
                               (d.ordinaryNeedsCounter ? "ke>='0' AND " : "") + "tgl='" + day +
                               "' AND no_antri IS NOT NULL order by no_antri");
            if (database::Rs1.eof()) {
                board.setText(kPace, "0");
            } else {
                const Call call = readCall(database::Rs1);
                board.setText(kCalledNumber, call.number);
                const std::string letter = showOrdinary(board, d.panels, call);
                if (pace >= d.ordinarySpeaksAt) {
                    const bool csSound =
                        call.loket && (*call.loket == "CS" || (quick && *call.loket == "QCS"));
                    board.repaint();
                    Umumkan_Antrian(board.text(kCalledNumber), csSound ? CounterType::CS : CounterType::Teller,
                                    call.ke, quick, letter);
                    recordingSpokenCall([&] {
                        Exec_SQL("Update t_antri Set ket='2' Where no_antri=? AND tgl='" + day + "' AND loket<=>?",
                                 {std::to_string(leadingNumber(board.text(kCalledNumber))), call.loket});
                    });
                    if (d.rebuild)
                        d.rebuild(board, today);
                    recordingSpokenCall([&] { storeDailyCount(call, isoDay); });
                    board.setText(kPace, "0");
                }
            }
        }
        if (d.rebuild)
            d.rebuild(board, today);
        board.setTimer1Enabled(true);
        log.succeeded();
    } catch (const platform::db::AppError& e) {
        if (e.number() == platform::db::kErrDamagedTable) {
            board.startRepair();
            return;
        }
        log.failed("call tick failed: " + e.description(), e);
    } catch (const std::exception& e) {
        log.failed(std::string("call tick failed: ") + e.what(), e);
    }
}

} // namespace calls
