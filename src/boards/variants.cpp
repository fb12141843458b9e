#include "boards/variants.h"

#include "calls/countergrid.h"
#include "calls/recentcalls.h"

#include <initializer_list>
#include <limits>

namespace boards {

namespace {

using calls::CallDescriptor;
using Kind = calls::ControlRef::Kind;
using calls::Panels;
using calls::WaitingOrder;

// The unload lists of the exits, in unload order (functions, so that no
// static of another file can see them before they are made).

// The list most exits unload: the password and logo exits, and the closing
// of the video, counter-grid and 1024x768 name-line boards.
const FormList& commonExitUnloads()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign"};
    return l;
}

// FDisplay2's password exit and closing: the common list and its 1024x768
// sibling.
const FormList& display2Unloads()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign", "FAntrianRes1024_768"};
    return l;
}

// The closing of the three-CS board: the common list and itself.
const FormList& threeCsClosingUnloads()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign", "TestDesignCS"};
    return l;
}

// The closing of the TestDesign boards and of the 1920x1080 quick-service
// board: the three-CS board's list and the two newer video boards.
const FormList& rateClosingUnloads()
{
    static const FormList l = {"FDisplay2",   "FResolusi1024",       "TestDesign",
                               "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"};
    return l;
}

// The date click of the quick-service boards: the selectable boards of codes
// 1 to 11, in code order.
const FormList& quickServiceDateUnloads()
{
    static const FormList l = {"TestDesign_1920_1080",          "TestDesign",          "FResolusi1024",
                               "FDisplayAjaNew_1920_1080",      "FDisplayAjaNew",      "FAntrianRes1024_768",
                               "TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024",
                               "FQuickService_1920_1080"};
    return l;
}

// The boards that the three-CS board unloads once its video plays.
const FormList& threeCsAfterVideoUnloads()
{
    static const FormList l = {"TestDesign", "FResolusi1024", "FDisplay2", "FAntrianRes1024_768"};
    return l;
}

// Horizontal offsets of the hall monitor, in twips.
constexpr int kWide = 20360;
constexpr int kNarrow = 15615;
constexpr int kNoLimit = std::numeric_limits<int>::max();

ExitAction listThenEnd(const FormList& list) { return {.kind = ExitAction::ListThenEnd, .list = &list}; }
constexpr ExitAction kNothing{.kind = ExitAction::Nothing};
constexpr ExitAction kThisBoard{.kind = ExitAction::ThisBoard};
constexpr ExitAction kEnd{.kind = ExitAction::End};

// The exits of the video and counter-grid boards: a click on the date
// unloads the board, whose closing unloads the common list.
Exits dateExit() { return {.lblJam = kThisBoard, .closing = &commonExitUnloads()}; }

// The two logo files.
LogoFile copyOfLogo() { return {"Image", "Copy of logo.png"}; }
LogoFile logoPng() { return {"image", "logo.png"}; }

// The call poll of the counter-grid boards: the tick shows the call only in
// LblAntri; the panels and the grid follow the announced rows after each
// close and at the end of every tick, and the waiting line names the Teller
// count first.
CallDescriptor counterGridCall()
{
    return {.panels = Panels::CalledOnly,
            .waiting = WaitingOrder::TellerFirst,
            .ordinaryNeedsCounter = true,
            .rebuild = calls::kCounterGrid};
}

std::vector<Variant> makeVariants()
{
    return {
        Variant{
            .form = "TestDesign_1920_1080",
            .code = 1,
            .family = Family::Rate,
            .layout = {1920, 1080},
            .leftTwips = kWide,
            .call = CallDescriptor{.panels = Panels::Rate},
            .logo = copyOfLogo(),
            .jingleTime = JingleTime::HoursMinutes,
            .videoNotice = true,
            .monthlyVideoUpdate = true,
            .exits = {.password = &commonExitUnloads(),
                      .image3 = listThenEnd(commonExitUnloads()),
                      .closing = &rateClosingUnloads()},
        },
        Variant{
            .form = "TestDesign",
            .code = 2,
            .family = Family::Rate,
            .layout = {1366, 768},
            .leftTwips = kWide,
            .call = CallDescriptor{.panels = Panels::Rate},
            .logo = copyOfLogo(),
            .jingleTime = JingleTime::HoursMinutes,
            .videoNotice = true,
            .monthlyVideoUpdate = true,
            .exits = {.password = &commonExitUnloads(),
                      .image3 = listThenEnd(commonExitUnloads()),
                      .closing = &rateClosingUnloads()},
            .olderSelector = {.code = 1, .minTwips = 20000, .maxTwips = 20610},
        },
        // It fills its greeting labels but only ever compares the jingle and
        // the anthem.
        Variant{
            .form = "FResolusi1024",
            .code = 3,
            .family = Family::Rate,
            .layout = {1024, 768},
            .leftTwips = kNarrow,
            .call = CallDescriptor{.panels = Panels::Rate},
            .steps = {.unreadableLogoEnds = true},
            .scheduleSkipsGreetings = true,
            .logo = logoPng(),
            .jingleTime = JingleTime::HoursMinutesSeconds,
            .exits = {.password = &commonExitUnloads(), .image3 = listThenEnd(commonExitUnloads())},
            .waktuCountdown = true,
            .olderSelector = {.code = 2, .minTwips = 1000, .maxTwips = 1030},
        },
        Variant{
            .form = "FDisplayAjaNew_1920_1080",
            .code = 4,
            .family = Family::CounterGrid,
            .layout = {1920, 1080},
            .leftTwips = kNarrow,
            .call = counterGridCall(),
            .exits = dateExit(),
        },
        Variant{
            .form = "FDisplayAjaNew",
            .code = 5,
            .family = Family::CounterGrid,
            .layout = {1366, 768},
            .leftTwips = kNarrow,
            .call = counterGridCall(),
            .exits = dateExit(),
            .olderSelector = {.code = 3, .minTwips = 20000, .maxTwips = kNoLimit},
        },
        // Each box with its name line and picture.
        Variant{
            .form = "FAntrianRes1024_768",
            .code = 6,
            .family = Family::NameLine,
            .layout = {1024, 768},
            .leftTwips = kNarrow,
            .call = CallDescriptor{.panels = Panels::NameLine},
            .logo = logoPng(),
            .date = DateKind::NumericDate,
            .exits = {.image3 = listThenEnd(commonExitUnloads()), .closing = &commonExitUnloads()},
            .olderSelector = {.code = 4, .minTwips = 1000, .maxTwips = 1030},
        },
        // On the video boards the call heads the recent-calls list, which
        // follows the announced rows after each close and at the end of every
        // tick.
        Variant{
            .form = "TestDesignNoKursNew_1920_1080",
            .code = 8,
            .family = Family::Video,
            .layout = {1920, 1080},
            .leftTwips = kNarrow,
            .call = CallDescriptor{.panels = Panels::RecentList,
                                   .waiting = WaitingOrder::CsFirst,
                                   .ordinaryNeedsCounter = true,
                                   .forwardedSpeaksAt = 1,
                                   .ordinarySpeaksAt = 1,
                                   .rebuild = calls::kRecentCalls},
            .exits = dateExit(),
            .olderSelector = {.code = 10, .minTwips = 28800, .maxTwips = kNoLimit},
        },
        Variant{
            .form = "TestDesignNoKursNew",
            .code = 9,
            .family = Family::Video,
            .layout = {1366, 768},
            .leftTwips = kNarrow,
            .call = CallDescriptor{.panels = Panels::RecentList,
                                   .waiting = WaitingOrder::CsFirst,
                                   .ordinaryNeedsCounter = true,
                                   .forwardedSpeaksAt = 1,
                                   .rebuild = calls::kRecentCalls},
            .exits = dateExit(),
            .olderSelector = {.code = 6, .minTwips = 20000, .maxTwips = kNoLimit},
        },
        // Its LblWaiting keeps the design text: nothing counts on this board.
        Variant{
            .form = "TestDesignNoKurs1024",
            .code = 10,
            .family = Family::Video,
            .layout = {1024, 768},
            .leftTwips = kNarrow,
            .call = CallDescriptor{.panels = Panels::RecentList,
                                   .ordinaryNeedsCounter = true,
                                   .forwardedSpeaksAt = 1,
                                   .rebuild = calls::kRecentCalls},
            .date = DateKind::DayNumericDate,
            .exits = dateExit(),
            .olderSelector = {.code = 7, .minTwips = 1000, .maxTwips = 1030},
            .olderSelectorDefault = true,
        },
        Variant{
            .form = "FQuickService_1920_1080",
            .code = 11,
            .family = Family::QuickService,
            .layout = {1920, 1080},
            .leftTwips = kWide,
            .call = CallDescriptor{.panels = Panels::QuickService},
            .logo = copyOfLogo(),
            .date = DateKind::DayLineShortDate,
            .jingleTime = JingleTime::HoursMinutesSeconds,
            .exits = {.password = &commonExitUnloads(),
                      .image3 = kNothing,
                      .lblJam = listThenEnd(quickServiceDateUnloads()),
                      .closing = &rateClosingUnloads()},
        },
        Variant{
            .form = "FQuickService",
            .code = 12,
            .family = Family::QuickService,
            .layout = {1366, 768},
            .leftTwips = kWide,
            .call = CallDescriptor{.panels = Panels::QuickService},
            .logo = copyOfLogo(),
            .date = DateKind::DayLineShortDate,
            .jingleTime = JingleTime::HoursMinutesSeconds,
            .exits = {.password = &commonExitUnloads(),
                      .image3 = kNothing,
                      .lblJam = listThenEnd(quickServiceDateUnloads())},
        },

        // The three boards that the selector never shows.
        Variant{
            .form = "TestDesignCS",
            .family = Family::Rate,
            .layout = {1366, 768},
            .leftTwips = kNarrow,
            .call = CallDescriptor{.panels = Panels::ThreeCsBoxes},
            .steps = {.unloadsAfterVideo = &threeCsAfterVideoUnloads()},
            .logo = copyOfLogo(),
            .exits = {.password = &commonExitUnloads(),
                      .image3 = kNothing,
                      .lblJam = kEnd,
                      .endClicks = {"LblC1", "LblCS1"},
                      .closing = &threeCsClosingUnloads()},
            .keypadTntScript = true,
            .olderSelector = {.code = 5, .minTwips = 20000, .maxTwips = kNoLimit},
        },
        // It has no identity step: its hidden branch boxes and its running
        // text keep their design contents.
        Variant{
            .form = "FDisplay2",
            .family = Family::NameLine,
            .layout = {1287, 746},
            .leftTwips = kNarrow,
            .call = CallDescriptor{.panels = Panels::NameLine},
            .steps = {.identity = false},
            .logo = logoPng(),
            .date = DateKind::NumericDate,
            .exits = {.password = &display2Unloads(),
                      .image3 = listThenEnd(commonExitUnloads()),
                      .closing = &display2Unloads()},
        },
        // This board was left with its design sample and never shows the day.
        Variant{
            .form = "TestDesignNoKurs",
            .family = Family::Video,
            .layout = {1366, 768},
            .leftTwips = kWide,
            .call = CallDescriptor{.panels = Panels::RecentList,
                                   .reset = false,
                                   .rebuild = calls::kOlderRecentCalls,
                                   .rebuildAfterForwarded = false},
            .steps = {.identityAfterVideo = true},
            .date = DateKind::FixedSample,
            .exits = dateExit(),
        },

        Variant{.form = "FAntrianCS", .layout = {957, 506}},

        // Forms that no code shows: the older board selector, the one-button
        // repair, the notice of an up-to-date video content and the test
        // bench of the barcode drawer.
        Variant{.form = "FCekResolusi", .layout = {320, 120}, .unshown = Unshown::OlderSelector},
        Variant{.form = "FRepair", .layout = {240, 96}, .unshown = Unshown::RepairButton},
        Variant{.form = "FDownload", .layout = {897, 36}, .leftTwips = kWide, .unshown = Unshown::DownloadNotice},
        Variant{.form = "Fcetak", .layout = {560, 260}, .unshown = Unshown::BarcodeBench},
    };
}

// A control name that differs on the name-line boards; the bare forms have
// none.
std::string byFamily(Family family, const char* nameLine, const char* others)
{
    if (family == Family::Bare)
        return {};
    return family == Family::NameLine ? nameLine : others;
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

bool Variant::hasSchedule() const { return hasRatePanel() || family == Family::NameLine; }

StartupKind Variant::startup() const
{
    switch (family) {
    case Family::Rate:
    case Family::QuickService: return StartupKind::Rate;
    case Family::Video: return StartupKind::Video;
    case Family::CounterGrid: return StartupKind::CounterGrid;
    case Family::NameLine: return StartupKind::NameLine;
    case Family::Bare: break;
    }
    return StartupKind::None;
}

std::string Variant::keypadTimer() const { return byFamily(family, "Timer3", "Timer4"); }

std::string Variant::repairTimer() const { return byFamily(family, "Timer4", "Timer5"); }

std::string Variant::noticeLabel() const { return byFamily(family, "Label3", "lblerror"); }

calls::ControlRefs Variant::controlsUsed() const
{
    calls::ControlRefs out;
    const auto add = [&out](Kind kind, std::initializer_list<std::string> names) {
        for (const std::string& name : names)
            out.push_back({name, kind});
    };
    const auto addArray = [&out](const char* name, int count) {
        for (int i = 0; i < count; ++i)
            out.push_back({name, Kind::Label, i});
    };
    switch (unshown) {
    case Unshown::OlderSelector: add(Kind::Label, {"Label1"}); break;
    case Unshown::RepairButton: add(Kind::Button, {"Command1"}); break;
    case Unshown::BarcodeBench:
        add(Kind::TextBox, {"Text1"});
        add(Kind::Picture, {"Picture1"});
        add(Kind::Button, {"Command1"});
        break;
    case Unshown::DownloadNotice:
    case Unshown::None: break;
    }
    if (family == Family::Bare)
        return out;

    if (call) {
        const calls::ControlRefs polled = calls::controlsUsed(*call);
        out.insert(out.end(), polled.begin(), polled.end());
        add(Kind::Timer, {"Timer1"});
    }
    // The clock, the keypad and print ticks (the branch boxes go on the
    // tickets), the repair notice and the identity step's running text.
    add(Kind::Timer, {"Timer2", "TimerBatasan", keypadTimer(), repairTimer()});
    add(Kind::Label, {"LblJam", "LblJam2", noticeLabel()});
    add(Kind::TextBox, {"tt1", "tt2", "tt3"});
    add(Kind::Marquee, {"AXMarquee2"});
    add(Kind::Picture, {"PicError"});
    add(Kind::ProgressBar, {"ProgressBar1"});
    if (hasSchedule() || jingleTime != JingleTime::None)
        add(Kind::Label, {"LblJingle"});
    if (hasSchedule()) {
        add(Kind::Label, {"LblMars", "LblSiang", "LblSiang2", "LblSore"});
        add(Kind::Timer, {"TimeJingle"});
    }
    if (hasRatePanel()) {
        add(Kind::Label, {"InformasiBunga", "JudulTab"});
        add(Kind::Picture, {"PicKurs", "ImgKurs4"});
        for (const char* array : {"Nominal", "Persen", "LblPair", "LblBeli", "LblJual"})
            addArray(array, kRatePanelRows);
    }
    if (playsVideo()) {
        add(Kind::MediaPlayer, {"MediaPlayer1"});
        add(Kind::TextBox, {"TxtDurasiVideo"});
        add(Kind::ListBox, {"List1", "List2"});
        add(Kind::FileList, {"File1"});
        add(Kind::Timer, {"TimeVolume", "TimerVideo", "TimerVideox"});
    }
    if (videoNotice)
        add(Kind::Picture, {"PictError"});
    if (monthlyVideoUpdate)
        add(Kind::Timer, {"TimerUpdateVideo"});
    if (!logo.file.empty() || exits.image3.kind != ExitAction::None)
        add(Kind::Image, {"Image3"});
    // A picture box that takes the password click.
    if (exits.password)
        add(Kind::Picture, {"LblBatasan"});
    for (const std::string& name : exits.endClicks)
        add(Kind::Label, {name});
    if (waktuCountdown) {
        add(Kind::Button, {"Command2"});
        add(Kind::TextBox, {"Text2"});
        add(Kind::Label, {"Waktu"});
        add(Kind::Timer, {"Timer3"});
    }
    return out;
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

// The release takes no board into account, but the power commands name
// these three, whichever board runs.
const FormList& pointerClipForms()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign"};
    return l;
}

} // namespace boards
