// Database time of the call poll on a queue table with years of history:
// an idle tick and a tick that speaks and closes a call, with and without
// the queue indexes. Run by hand: build with -DDISPLAY_BENCH=ON, then
// bin/calls_bench [rows...] (default 10000 200000 1000000).
#include "calls/engine.h"
#include "platform/media/soundplayer.h"
#include "platform/os/clock.h"
#include "startup/config.h"
#include "startup/modcreatedb.h"
#include "startup/module1.h"
#include "support/mariadb_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class SilentPlayer final : public platform::media::SoundPlayer {
public:
    void playSync(const std::string&) override {}
};

// The board's controls as plain texts: only the database time is measured.
class TextBoard final : public calls::CallBoard {
public:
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
};

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fill(long rows)
{
    support::adminExec("TRUNCATE antrian_orq.t_antri");
    // Five years of a busy branch: announced rows of earlier days, a few
    // tickets never called, today's waiting queue.
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm) "
                       "SELECT DATE('2026-12-16') - INTERVAL (seq % 1825) DAY, seq % 500 + 1, "
                       "IF(seq % 3 = 0, 'CS', 'Teller'), 'Nasabah', IF(seq % 50 = 0, '0', '2'), '2', "
                       "IF(seq % 50 = 0, '0', CHAR(49 + seq % 5)), seq FROM antrian_orq.seq_1_to_" +
                       std::to_string(rows));
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke) "
                       "SELECT '2026-12-17', seq, 'Teller', '0', '2', '0' FROM antrian_orq.seq_1_to_40");
    support::adminExec("ANALYZE TABLE antrian_orq.t_antri");
}

struct Result {
    double idle, call;
};

Result measure()
{
    const calls::CallDescriptor& d = *calls::callDescriptorFor("TestDesign_1920_1080");
    TextBoard board;
    std::vector<double> idle, call;
    for (int i = 0; i < 15; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        calls::Timer1_Timer(board, d);
        idle.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    for (int i = 0; i < 15; ++i) {
        support::adminExec("UPDATE antrian_orq.t_antri SET ket='1', ke='2' WHERE tgl='2026-12-17' AND no_antri=" +
                           std::to_string(i + 1));
        calls::Timer1_Timer(board, d); // shows
        auto t0 = std::chrono::steady_clock::now();
        calls::Timer1_Timer(board, d); // speaks, closes, counts
        call.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return {medianMs(idle), medianMs(call)};
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::stol(argv[i]));
    if (sizes.empty())
        sizes = {10000, 200000, 1000000};

    platform::media::setSoundPlayer(std::make_shared<SilentPlayer>());
    platform::os::setClock(std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0))));
    support::freshDatabase();
    support::adminExec("INSERT INTO antrian_orq.t_history VALUES ('2026-12-17', 0, 0, 0, 0)");

    std::printf("%10s  %14s  %14s  %14s  %14s\n", "rows", "idle, indexed", "call, indexed", "idle, no index",
                "call, no index");
    for (long rows : sizes) {
        fill(rows);
        startup::Buat_Index_Antrian();
        const Result with = measure();
        support::adminExec("DROP INDEX t_antri_tgl ON antrian_orq.t_antri");
        support::adminExec("DROP INDEX t_antri_ke_ket ON antrian_orq.t_antri");
        support::adminExec("UPDATE antrian_orq.t_antri SET ket='0', ke='0' WHERE tgl='2026-12-17'");
        const Result without = measure();
        std::printf("%10ld  %11.2f ms  %11.2f ms  %11.2f ms  %11.2f ms\n", rows, with.idle, with.call, without.idle,
                    without.call);
        std::fflush(stdout);
    }
    return 0;
}
