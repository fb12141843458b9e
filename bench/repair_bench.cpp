// How long the board's REPAIR TABLE of a crashed queue table takes: t_antri
// as MyISAM with the board's indexes, its index file cut off as the tests
// crash it, repaired by the board's own call (its own connection, as the
// repair screen and the start-up run it), then repaired again, no longer
// crashed: what a repair costs when there is nothing to mend. Run by hand, never a test; it uses
// the tests' private MariaDB server:
//   build/bin/repair_bench [rows] [rounds]   (default 1000000 rows, 3 rounds)
#include "queue_fill.h"

#include "database/shared.h"
#include "platform/number.h"
#include "startup/schema.h"
#include "support/damage.h"
#include "support/mariadb_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

double repairSeconds()
{
    const auto t0 = std::chrono::steady_clock::now();
    database::Repair_Table("t_antri");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The argument at `index` as a whole number above 0, `otherwise` when it is
// not given; nothing when it is no such number.
template <typename T> std::optional<T> positive(int argc, char** argv, int index, T otherwise, const char* what)
{
    if (argc <= index)
        return otherwise;
    const auto n = platform::readNumber<T>(argv[index]);
    if (n && *n > 0)
        return n;
    std::fprintf(stderr, "repair_bench: %s is no number of %s (a whole number above 0)\n", argv[index], what);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    const auto rows = positive<long>(argc, argv, 1, 1000000, "rows");
    const auto rounds = positive<int>(argc, argv, 2, 3, "rounds");
    if (!rows || !rounds)
        return 2;
    support::freshDatabase();
    bench::fillQueue(*rows);
    startup::Buat_Index_Antrian();
    support::adminExec("ALTER TABLE antrian_orq.t_antri ENGINE=MyISAM");

    std::vector<double> crashed, repaired;
    for (int i = 0; i < *rounds; ++i) {
        if (!support::cutQueueIndex()) {
            std::fprintf(stderr, "the queue table's index file holds nothing to cut\n");
            return 1;
        }
        crashed.push_back(repairSeconds());
        repaired.push_back(repairSeconds());
        std::printf("round %d: crashed %.2f s, then once repaired %.2f s\n", i + 1, crashed.back(), repaired.back());
        std::fflush(stdout);
    }
    const auto count = support::adminQuery("SELECT COUNT(*) FROM antrian_orq.t_antri").text(std::size_t{0});
    std::sort(crashed.begin(), crashed.end());
    std::sort(repaired.begin(), repaired.end());
    std::printf("t_antri of %s rows, MyISAM, 5 indexes: REPAIR TABLE of the crashed table %.2f s (median of %d, "
                "longest %.2f s); of the same table once repaired %.2f s\n",
                count.c_str(), crashed[crashed.size() / 2], *rounds, crashed.back(), repaired[repaired.size() / 2]);
    return 0;
}
