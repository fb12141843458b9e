#include "calls/recentcalls.h"

#include "calls/engine.h"
#include "startup/module1.h"

#include <string>
#include <vector>

namespace calls {

namespace {

constexpr int kRows = 4;

} // namespace

void MunculAntrianNya(CallBoard& board, const QDate& today)
{
    const std::string day = queueDay(today);
    // Only the counter's name is read from the groups, so the statement
    // stands whatever the server's sql_mode (ONLY_FULL_GROUP_BY included).
    startup::Open_Rs3("Select nama, max(lm) as lm From t_antri Where ket='2' AND tgl='" + day +
                      "' group by nama order by lm desc limit " + std::to_string(kRows));
    // Rs3 is read to its end before the lookups reopen Rs2.
    std::vector<std::string> counters;
    for (auto& rs = startup::Rs3; !rs.eof(); rs.moveNext())
        counters.push_back(rs.text("nama")); // a NULL name is looked up as an empty one

    int row = 0;
    for (const std::string& nama : counters) {
        startup::Open_Rs2("Select no_antri, loket, nama, ke From t_antri Where ket='2' AND nama=? AND tgl='" + day +
                              "' order by lm desc limit 1",
                          {nama});
        if (!startup::Rs2.eof()) {
            const std::string name = startup::Rs2.text("nama");
            const bool cs = !name.empty() && name[0] == 'C';
            board.setText("CS", row, (cs ? "CS - " : "Teller - ") + startup::Rs2.text("ke"));
            board.setText("CS1", row, format000(startup::Rs2.text("no_antri")));
        }
        ++row;
    }
    if (row == 0)
        return;
    for (; row < kRows; ++row) {
        board.setText("CS", row, "-");
        board.setText("CS1", row, "-");
    }
}

void MunculAntrianNyaOlder(CallBoard& board, const QDate& today)
{
    // Category and counter are those of the counter's rows (one counter
    // keeps both); as aggregates they stand under ONLY_FULL_GROUP_BY too.
    startup::Open_Rs2("Select max(no_antri) no_antri, max(lm) as lm2, max(loket) as loket, nama, max(ke) as ke "
                      "From t_antri Where ket='2' AND tgl='" +
                      queueDay(today) + "' group by nama order by lm2 desc limit " + std::to_string(kRows));
    int row = 0;
    for (auto& rs = startup::Rs2; !rs.eof() && row < kRows; rs.moveNext(), ++row) {
        const std::string number = format000(rs.text("no_antri"));
        board.setText("LblAntri", number);
        board.setText("CS", row, rs.text("loket") + " - " + rs.text("ke"));
        board.setText("CS1", row, number);
    }
}

} // namespace calls
