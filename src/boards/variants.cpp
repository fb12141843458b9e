#include "boards/variants.h"

#include "calls/countergrid.h"
#include "calls/recentcalls.h"

#include <limits>

namespace boards {

namespace {

// The fixed unload lists of the exits, in unload order.
const FormList& exitListA()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign"};
    return l;
}

const FormList& exitListB()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign", "FAntrianRes1024_768"};
    return l;
}

const FormList& exitListC()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign", "TestDesignCS"};
    return l;
}

const FormList& exitListD()
{
    static const FormList l = {"FDisplay2",   "FResolusi1024",       "TestDesign",
                               "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"};
    return l;
}

const FormList& exitListE()
{
    // The selectable boards of codes 1 to 11, in code order.
    static const FormList l = {"TestDesign_1920_1080",          "TestDesign",          "FResolusi1024",
                               "FDisplayAjaNew_1920_1080",      "FDisplayAjaNew",      "FAntrianRes1024_768",
                               "TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024",
                               "FQuickService_1920_1080"};
    return l;
}


using calls::CallDescriptor;
using calls::Panels;
using calls::WaitingOrder;

// Horizontal offsets of the hall monitor, in twips.
constexpr int kWide = 20360;
constexpr int kNarrow = 15615;
constexpr int kNoLimit = std::numeric_limits<int>::max();

// The boards that the three-CS board unloads after its video.
const FormList& rateUnloads()
{
    static const FormList l = {"TestDesign", "FResolusi1024", "FDisplay2", "FAntrianRes1024_768"};
    return l;
}

// Exits shared by several boards.
ExitAction listThenEnd(const FormList& list) { return {ExitAction::ListThenEnd, &list}; }
constexpr ExitAction kNothing{ExitAction::Nothing, nullptr};
constexpr ExitAction kThisBoard{ExitAction::ThisBoard, nullptr};
constexpr ExitAction kEnd{ExitAction::End, nullptr};
// The video and counter-grid boards: a click on the date unloads the board.
Exits dateExit() { return {nullptr, {}, kThisBoard, {}, &exitListA()}; }

// The two logo files (functions, so that no static of another file can see
// them before they are made).
LogoFile copyOfLogo() { return {"Image", "Copy of logo.png"}; }
LogoFile logoPng() { return {"image", "logo.png"}; }

Variant board(std::string form, int code, Family family, QSize layout, int left)
{
    Variant r;
    r.form = std::move(form);
    r.code = code;
    r.family = family;
    r.layout = layout;
    r.leftTwips = left;
    const bool nameLine = family == Family::NameLine;
    r.keypadTimer = nameLine ? "Timer3" : "Timer4";
    r.repairTimer = nameLine ? "Timer4" : "Timer5";
    r.noticeLabel = nameLine ? "Label3" : "lblerror";
    return r;
}

// A rate or quick-service board: the reference call tick, its rate start-up,
// the schedule with the greetings, the logo file in Image/.
Variant rateBoard(std::string form, int code, Family family, QSize layout, int left, Panels panels)
{
    Variant r = board(std::move(form), code, family, layout, left);
    r.call = CallDescriptor{.panels = panels};
    r.startup = StartupKind::Rate;
    r.schedule = {true, true};
    r.logo = copyOfLogo();
    return r;
}

// A video board: the call heads the recent-calls list, which follows the
// announced rows after each close and at the end of every tick.
Variant videoBoard(std::string form, int code, QSize layout, int left, CallDescriptor call)
{
    Variant r = board(std::move(form), code, Family::Video, layout, left);
    call.panels = Panels::RecentList;
    r.call = call;
    r.startup = StartupKind::Video;
    r.exits = dateExit();
    return r;
}

// A counter-grid board: the tick shows the call only in LblAntri; the panels
// and the grid follow the announced rows after each close and at the end of
// every tick, and the waiting line names the Teller count first.
Variant gridBoard(std::string form, int code, QSize layout)
{
    Variant r = board(std::move(form), code, Family::CounterGrid, layout, kNarrow);
    r.call = CallDescriptor{.panels = Panels::CalledOnly,
                            .waiting = WaitingOrder::TellerFirst,
                            .ordinaryNeedsCounter = true,
                            .rebuild = calls::MunculAntrianNyaGrid};
    r.startup = StartupKind::CounterGrid;
    r.exits = dateExit();
    return r;
}

// A 1024x768 name-line board: each box with its name line and picture.
Variant nameLineBoard(std::string form, int code, QSize layout)
{
    Variant r = board(std::move(form), code, Family::NameLine, layout, kNarrow);
    r.call = CallDescriptor{.panels = Panels::NameLine};
    r.startup = StartupKind::NameLine;
    r.schedule = {true, true};
    r.logo = logoPng();
    r.date = DateKind::NumericDate;
    return r;
}

std::vector<Variant> makeVariants()
{
    std::vector<Variant> all;

    Variant v = rateBoard("TestDesign_1920_1080", 1, Family::Rate, {1920, 1080}, kWide, Panels::Rate);
    v.jingleTime = JingleTime::HoursMinutes;
    v.videoNotice = true;
    v.monthlyVideoUpdate = true;
    v.exits = {&exitListA(), listThenEnd(exitListA()), {}, {}, &exitListD()};
    all.push_back(v);

    v = rateBoard("TestDesign", 2, Family::Rate, {1366, 768}, kWide, Panels::Rate);
    v.jingleTime = JingleTime::HoursMinutes;
    v.videoNotice = true;
    v.monthlyVideoUpdate = true;
    v.exits = {&exitListA(), listThenEnd(exitListA()), {}, {}, &exitListD()};
    v.olderSelector = {1, 20000, 20610};
    all.push_back(v);

    // It fills its greeting labels but only ever compares the jingle and the
    // anthem.
    v = rateBoard("FResolusi1024", 3, Family::Rate, {1024, 768}, kNarrow, Panels::Rate);
    v.steps.unreadableLogoEnds = true;
    v.schedule.greetings = false;
    v.logo = logoPng();
    v.jingleTime = JingleTime::HoursMinutesSeconds;
    v.exits = {&exitListA(), listThenEnd(exitListA()), {}, {}, nullptr};
    v.waktuCountdown = true;
    v.olderSelector = {2, 1000, 1030};
    all.push_back(v);

    v = gridBoard("FDisplayAjaNew_1920_1080", 4, {1920, 1080});
    all.push_back(v);

    v = gridBoard("FDisplayAjaNew", 5, {1366, 768});
    v.olderSelector = {3, 20000, kNoLimit};
    all.push_back(v);

    v = nameLineBoard("FAntrianRes1024_768", 6, {1024, 768});
    v.exits = {nullptr, listThenEnd(exitListA()), {}, {}, &exitListA()};
    v.olderSelector = {4, 1000, 1030};
    all.push_back(v);

    v = videoBoard("TestDesignNoKursNew_1920_1080", 8, {1920, 1080}, kNarrow,
                   {.waiting = WaitingOrder::CsFirst,
                    .ordinaryNeedsCounter = true,
                    .forwardedSpeaksAt = 1,
                    .ordinarySpeaksAt = 1,
                    .rebuild = calls::MunculAntrianNya});
    v.olderSelector = {10, 28800, kNoLimit};
    all.push_back(v);

    v = videoBoard("TestDesignNoKursNew", 9, {1366, 768}, kNarrow,
                   {.waiting = WaitingOrder::CsFirst,
                    .ordinaryNeedsCounter = true,
                    .forwardedSpeaksAt = 1,
                    .rebuild = calls::MunculAntrianNya});
    v.olderSelector = {6, 20000, kNoLimit};
    all.push_back(v);

    // Its LblWaiting keeps the design text: nothing counts on this board.
    v = videoBoard("TestDesignNoKurs1024", 10, {1024, 768}, kNarrow,
                   {.ordinaryNeedsCounter = true, .forwardedSpeaksAt = 1, .rebuild = calls::MunculAntrianNya});
    v.date = DateKind::DayNumericDate;
    v.olderSelector = {7, 1000, 1030};
    v.olderSelectorDefault = true;
    all.push_back(v);

    v = rateBoard("FQuickService_1920_1080", 11, Family::QuickService, {1920, 1080}, kWide, Panels::QuickService);
    v.date = DateKind::DayLineShortDate;
    v.jingleTime = JingleTime::HoursMinutesSeconds;
    v.exits = {&exitListA(), kNothing, listThenEnd(exitListE()), {}, &exitListD()};
    all.push_back(v);

    v = rateBoard("FQuickService", 12, Family::QuickService, {1366, 768}, kWide, Panels::QuickService);
    v.date = DateKind::DayLineShortDate;
    v.jingleTime = JingleTime::HoursMinutesSeconds;
    v.exits = {&exitListA(), kNothing, listThenEnd(exitListE()), {}, nullptr};
    all.push_back(v);

    // The three boards that the selector never shows.
    v = rateBoard("TestDesignCS", 0, Family::Rate, {1366, 768}, kNarrow, Panels::ThreeCsBoxes);
    v.steps.unloadsAfterVideo = &rateUnloads();
    v.exits = {&exitListA(), kNothing, kEnd, {"LblC1", "LblCS1"}, &exitListC()};
    v.keypadTntScript = true;
    v.olderSelector = {5, 20000, kNoLimit};
    all.push_back(v);

    // It has no identity step: its hidden branch boxes and its running text
    // keep their design contents.
    v = nameLineBoard("FDisplay2", 0, {1287, 746});
    v.steps.identity = false;
    v.exits = {&exitListB(), listThenEnd(exitListA()), {}, {}, &exitListB()};
    all.push_back(v);

    v = videoBoard("TestDesignNoKurs", 0, {1366, 768}, kWide,
                   {.reset = false, .rebuild = calls::MunculAntrianNyaOlder, .rebuildAfterForwarded = false});
    v.steps.identityAfterVideo = true;
    // This board was left with its design sample and never shows the day.
    v.date = DateKind::FixedSample;
    all.push_back(v);

    Variant bare;
    bare.form = "FAntrianCS";
    bare.layout = {957, 506};
    all.push_back(bare);

    // Forms that no code shows: the older board selector, the one-button
    // repair, the notice of an up-to-date video content and the test bench
    // of the barcode drawer.
    auto unshown = [&all](std::string form, QSize layout, int left, Unshown role) {
        Variant r;
        r.form = std::move(form);
        r.layout = layout;
        r.leftTwips = left;
        r.unshown = role;
        all.push_back(std::move(r));
    };
    unshown("FCekResolusi", {320, 120}, 0, Unshown::OlderSelector);
    unshown("FRepair", {240, 96}, 0, Unshown::RepairButton);
    unshown("FDownload", {897, 36}, kWide, Unshown::DownloadNotice);
    unshown("Fcetak", {560, 260}, 0, Unshown::BarcodeBench);
    return all;
}

template <class Matches> const Variant* findVariant(Matches matches)
{
    for (const auto& v : variants())
        if (matches(v))
            return &v;
    return nullptr;
}

} // namespace

bool Variant::playsVideo() const
{
    return family == Family::Rate || family == Family::QuickService || family == Family::Video;
}

bool Variant::hasRatePanel() const
{
    return family == Family::Rate || family == Family::QuickService;
}

const std::vector<Variant>& variants()
{
    static const std::vector<Variant> all = makeVariants();
    return all;
}

const Variant* variantByCode(int code)
{
    if (code <= 0)
        return nullptr;
    return findVariant([code](const Variant& v) { return v.code == code; });
}

const Variant* variantByForm(std::string_view form)
{
    return findVariant([form](const Variant& v) { return v.form == form; });
}

const FormList& olderSelectorUnloads()
{
    static const FormList l = {
        "TestDesign",   "FResolusi1024",       "FDisplay2",           "FAntrianRes1024_768",
        "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKurs1024", "TestDesignNoKursNew_1920_1080",
    };
    return l;
}

const FormList& pointerClipForms() { return exitListA(); }

} // namespace boards
