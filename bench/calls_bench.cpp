// Database time of the call poll on a queue table with years of history:
// an idle tick and the tick that speaks and closes a call, for every kind of
// board the engine drives (its waiting counts, list and panels included).
// Run by hand, never a test. Build it with the tests and the sample sounds
// (the set-up does both), then run it from the build folder:
//   CMAKE_ARGS=-DDISPLAY_BENCH=ON bash scripts/setup.sh
//   build/bin/calls_bench [--without-indexes] [rows...]   (default 10000 200000 1000000)
// --without-indexes measures each size a second time after dropping every
// index of t_antri. It uses the tests' private MariaDB server.
//
// The program folder is the benchmark's own, build/bin, where the set-up puts
// the generated announcement set: a timed call looks its sound files up there
// as the board does; only the playing is left out (the player counts the
// files). Without that set it stops before measuring, rather than timing
// missing-file lines.
#include "queue_fill.h"

#include "boards/variants.h"
#include "calls/engine.h"
#include "platform/media/soundplayer.h"
#include "platform/number.h"
#include "platform/os/clock.h"
#include "settings/config.h"
#include "startup/schema.h"
#include "support/mariadb_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

class CountingPlayer final : public platform::media::SoundPlayer {
public:
    void playSync(const std::string&) override { ++played; }
    long played = 0;
};

// The board's controls as plain texts: only the database time is measured.
class TextBoard final : public calls::CallBoard {
public:
    explicit TextBoard(std::string form) : form_(std::move(form)) {}
    std::string formName() const override { return form_; }
    std::string text(const std::string& c) const override
    {
        auto it = texts.find(c);
        return it == texts.end() ? std::string() : it->second;
    }
    void setText(const std::string& c, const std::string& t) override { texts[c] = t; }
    void setText(const std::string& c, int i, const std::string& t) override
    {
        texts[c + "(" + std::to_string(i) + ")"] = t;
    }
    void setVisible(const std::string&, bool) override {}
    void startRepair() override {}
    void setTimer1Enabled(bool) override {}
    void repaint() override {}
    std::map<std::string, std::string> texts{{"angka_cok", "0"}};

private:
    std::string form_;
};

// One board of each kind; a form without a call poll is left out.
const char* const kBoards[] = {
    "TestDesign_1920_1080",          // rate board
    "FQuickService_1920_1080",       // quick-service board
    "TestDesignNoKursNew",           // video board: waiting counts, four-row list
    "TestDesignNoKursNew_1920_1080", // video board that speaks on the first tick
    "TestDesignNoKurs",              // older video board, one-query list
    "FDisplayAjaNew",                // counter-grid board
    "FAntrianRes1024_768",           // name-line board
};

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The queue table as the schema makes it, without an index: whatever
// indexes the board adds, the figure is the table's own cost.
void dropQueueIndexes()
{
    const std::string listing = "SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
                                "WHERE TABLE_SCHEMA='antrian_orq' AND TABLE_NAME='t_antri'";
    for (auto rs = support::adminQuery(listing); !rs.eof(); rs.moveNext())
        support::adminExec("DROP INDEX `" + rs.text(std::size_t{0}) + "` ON antrian_orq.t_antri");
    if (const auto left = support::adminQuery(listing); !left.eof()) {
        std::fprintf(stderr, "calls_bench: t_antri keeps the index %s\n", left.text(std::size_t{0}).c_str());
        std::exit(1);
    }
}

struct Result {
    double idle, call;
};

// The sound files of every call the benchmark makes (each digit, both
// counter types, its two counters, the quick-service letters) that the
// program folder lacks.
std::vector<std::string> missingSounds()
{
    std::vector<std::vector<std::string>> calls;
    for (char digit = '0'; digit <= '9'; ++digit)
        calls.push_back(calls::announcementFiles(std::string(3, digit), calls::CounterType::Teller, "2", false, ""));
    calls.push_back(calls::announcementFiles("000", calls::CounterType::CS, "B", false, ""));
    for (const auto& q : calls::quickCategories())
        calls.push_back(calls::announcementFiles("000", calls::CounterType::Teller, "2", true, q.soundLetter));
    std::vector<std::string> missing;
    for (const auto& files : calls)
        for (const auto& name : files)
            if (settings::soundFile(name, settings::IfMissing::Empty).empty() && std::find(missing.begin(), missing.end(), name) == missing.end())
                missing.push_back(name);
    return missing;
}

Result measure(const std::string& form, const calls::CallDescriptor& d, CountingPlayer& player, int& next)
{
    TextBoard board(form);
    std::vector<double> idle, call;
    for (int i = 0; i < 15; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        calls::Timer1_Timer(board, d);
        idle.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    for (int i = 0; i < 15; ++i) {
        const int no = ++next;
        support::adminExec("UPDATE antrian_orq.t_antri SET ket='1', ke=IF(loket='CS', 'B', '2'), "
                           "nama=IF(loket='CS', 'CS B', 'Teller 2'), lm=2000000000 + " +
                           std::to_string(no) + " WHERE tgl='2026-12-17' AND no_antri=" + std::to_string(no));
        // Ticks until one speaks (the first or the second, by the board);
        // that one is measured.
        for (int t = 0; t < 3; ++t) {
            const long before = player.played;
            auto t0 = std::chrono::steady_clock::now();
            calls::Timer1_Timer(board, d);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (player.played != before) {
                call.push_back(ms);
                break;
            }
        }
    }
    return {medianMs(idle), call.empty() ? -1 : medianMs(call)};
}

} // namespace

int main(int argc, char** argv)
{
    bool withoutIndexes = false;
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--without-indexes") == 0)
            withoutIndexes = true;
        else if (const auto rows = platform::readNumber<long>(argv[i]); rows && *rows > 0)
            sizes.push_back(*rows);
        else {
            std::fprintf(stderr, "calls_bench: %s is no number of rows (a whole number above 0)\n", argv[i]);
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {10000, 200000, 1000000};
    if (const auto missing = missingSounds(); !missing.empty()) {
        std::string names;
        for (const auto& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        const std::string folder = settings::programFolder();
        std::fprintf(stderr,
                     "calls_bench: %s/Sound lacks %s; put a complete set there (bash "
                     "scripts/sample-sounds.sh %s makes one when Sound/ holds no WAV file)\n",
                     folder.c_str(), names.c_str(), folder.c_str());
        return 2;
    }

    auto player = std::make_shared<CountingPlayer>();
    platform::media::setSoundPlayer(player);
    platform::os::setClock(std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0))));
    support::freshDatabase();
    support::adminExec("INSERT INTO antrian_orq.t_history VALUES ('2026-12-17', 0, 0, 0, 0)");

    std::printf("%-30s %10s %9s %12s %12s\n", "board", "rows", "indexes", "idle tick", "call tick");
    for (long rows : sizes) {
        for (bool indexed : {true, false}) {
            if (!indexed && !withoutIndexes)
                continue;
            bench::fillQueue(rows);
            if (indexed) {
                startup::Buat_Index_Antrian();
            } else {
                dropQueueIndexes();
            }
            int next = 0;
            for (const char* form : kBoards) {
                const boards::Variant* v = boards::variantByForm(form);
                if (!v || !v->call)
                    continue;
                const Result r = measure(form, *v->call, *player, next);
                std::printf("%-30s %10ld %9s %9.2f ms %9.2f ms\n", form, rows, indexed ? "yes" : "no", r.idle,
                            r.call);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
