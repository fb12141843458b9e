#include "boards/variants.h"

namespace boards {

namespace {

// Horizontal offsets of the hall monitor, in twips.
constexpr int kWide = 20360;
constexpr int kNarrow = 15615;

std::vector<Variant> makeVariants()
{
    const Exit logo{"Image3", "logo"};
    const Exit hotSpot{"LblBatasan", "password hot-spot"};
    const Exit date{"LblJam", "date label"};
    const std::string rateShows = "video, rate panel, CS and Teller box, clock, schedule";
    const std::string quickShows = "video, rate panel, CS, quick-CS, Teller and quick-Teller box, clock, schedule";
    const std::string gridShows = "Teller and CS box, grid of ten counters, waiting counts, clock";
    const std::string videoShows = "video, four latest calls, waiting counts, clock";

    auto v = [](std::string form, int code, Family family, QSize layout, std::string shows, std::vector<Exit> exits,
                int left) {
        Variant r;
        r.form = std::move(form);
        r.code = code;
        r.family = family;
        r.layout = layout;
        r.shows = std::move(shows);
        r.exits = std::move(exits);
        r.leftTwips = left;
        const bool nameLine = family == Family::NameLine;
        r.keypadTimer = nameLine ? "Timer3" : "Timer4";
        r.repairTimer = nameLine ? "Timer4" : "Timer5";
        r.noticeLabel = nameLine ? "Label3" : "lblerror";
        return r;
    };

    std::vector<Variant> all = {
        v("TestDesign_1920_1080", 1, Family::Rate, {1920, 1080}, rateShows + ", monthly video update", {logo}, kWide),
        v("TestDesign", 2, Family::Rate, {1366, 768}, rateShows + ", monthly video update", {hotSpot, logo}, kWide),
        v("FResolusi1024", 3, Family::Rate, {1024, 768},
          "video, rate panel, CS and Teller box, clock, schedule without greetings", {hotSpot, logo}, kNarrow),
        v("FDisplayAjaNew_1920_1080", 4, Family::CounterGrid, {1920, 1080}, gridShows, {date}, kNarrow),
        v("FDisplayAjaNew", 5, Family::CounterGrid, {1366, 768}, gridShows, {date}, kNarrow),
        v("FAntrianRes1024_768", 6, Family::NameLine, {1024, 768},
          "called number, Teller and CS box with name lines and pictures, schedule (date and clock outside the window)",
          {logo}, kNarrow),
        v("TestDesignNoKursNew_1920_1080", 8, Family::Video, {1920, 1080}, videoShows, {date}, kNarrow),
        v("TestDesignNoKursNew", 9, Family::Video, {1366, 768}, videoShows, {date}, kNarrow),
        v("TestDesignNoKurs1024", 10, Family::Video, {1024, 768},
          "video, four latest calls, waiting-count label (not refreshed), clock", {date}, kNarrow),
        v("FQuickService_1920_1080", 11, Family::QuickService, {1920, 1080}, quickShows, {date}, kWide),
        v("FQuickService", 12, Family::QuickService, {1366, 768}, quickShows, {date}, kWide),
        v("TestDesignCS", 0, Family::Rate, {1366, 768}, "video, rate panel, three CS boxes, clock, schedule",
          {hotSpot, date, {"LblC1", "CS counter text of the first box"}, {"LblCS1", "CS number of the first box"}},
          kNarrow),
        v("FDisplay2", 0, Family::NameLine, {1287, 746}, "as FAntrianRes1024_768, with date and clock visible", {logo},
          kNarrow),
        v("TestDesignNoKurs", 0, Family::Video, {1366, 768}, "video, four latest calls, clock", {date}, kWide),
    };
    Variant bare;
    bare.form = "FAntrianCS";
    bare.family = Family::Bare;
    bare.layout = {957, 506};
    bare.shows = "one CS box, a logo and a line";
    all.push_back(bare);
    // Forms that no code shows: the older board selector, the one-button
    // repair, the notice of an up-to-date video content and the test bench
    // of the barcode drawer.
    auto unshown = [&all](std::string form, QSize layout, std::string shows, int left) {
        Variant r;
        r.form = std::move(form);
        r.family = Family::Bare;
        r.layout = layout;
        r.shows = std::move(shows);
        r.leftTwips = left;
        all.push_back(std::move(r));
    };
    unshown("FCekResolusi", {320, 120}, "the window's width and a resolution test caption", 0);
    unshown("FRepair", {240, 96}, "one repair button", 0);
    unshown("FDownload", {897, 36}, "a green running text", kWide);
    unshown("Fcetak", {560, 260}, "a text box whose text is drawn as a Code 39 barcode, and a copy button", 0);
    return all;
}

} // namespace

const char* familyName(Family family)
{
    switch (family) {
    case Family::Rate: return "rate";
    case Family::QuickService: return "quick-service";
    case Family::Video: return "video";
    case Family::CounterGrid: return "counter-grid";
    case Family::NameLine: return "name-line";
    case Family::Bare: return "bare";
    }
    return "?";
}

bool Variant::playsVideo() const
{
    return family == Family::Rate || family == Family::QuickService || family == Family::Video;
}

bool Variant::hasRatePanel() const
{
    return family == Family::Rate || family == Family::QuickService;
}

bool Variant::isQueueOnly() const
{
    return family == Family::CounterGrid || family == Family::NameLine;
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
    for (const auto& v : variants())
        if (v.code == code)
            return &v;
    return nullptr;
}

const Variant* variantByForm(std::string_view form)
{
    for (const auto& v : variants())
        if (v.form == form)
            return &v;
    return nullptr;
}

} // namespace boards
