#include "calls/recentcalls.h"

#include "calls/engine.h"
#include "database/shared.h"
#include "platform/db/db.h"

#include <string>
#include <vector>

namespace calls {

namespace {

constexpr int kRows = 4;
// The list's two arrays: the counter text and the number of each row.
constexpr const char* kCounterColumn = "CS";
constexpr const char* kNumberColumn = "CS1";

// A number of the list; a row without one shows the label's design text.
std::string listNumber(const platform::db::Value& number) { return number ? format000(*number) : "-"; }

} // namespace

void writeRecentCallsRow(CallBoard& board, int row, const std::string& counter, const std::string& number)
{
    board.setText(kCounterColumn, row, counter);
    board.setText(kNumberColumn, row, number);
}

void MunculAntrianNya(CallBoard& board, const QDate& today)
{
    const std::string day = queueDay(today);
    // Only the counter's name is read from the groups, so the statement
    // stands whatever the server's sql_mode (ONLY_FULL_GROUP_BY included).
    database::Open_Rs3("Select nama, max(lm) as lm From t_antri Where ket='2' AND tgl='" + day +
                       "' group by nama order by lm desc limit " + std::to_string(kRows));
    std::vector<platform::db::Value> counters;
    for (auto& rs = database::Rs3; !rs.eof(); rs.moveNext())
        counters.push_back(rs.field("nama"));
    if (counters.empty())
        return;

    // The latest call of each counter, all looked up in one statement: one
    // SELECT per counter, tagged with its row of the list. The names compare
    // null-safely: the rows without a name form a group of their own, which
    // shows its own latest call (with "=" it would find nothing and the row
    // would keep an earlier call, shown twice in the list).
    std::string lookups;
    for (std::size_t i = 0; i < counters.size(); ++i)
        lookups += std::string(i ? " UNION ALL " : "") + "(Select " + std::to_string(i) +
                   " as i, no_antri, nama, ke From t_antri Where ket='2' AND nama<=>? AND tgl='" + day +
                   "' order by lm desc limit 1)";
    database::Open_Rs2(lookups, counters);
    for (auto& rs = database::Rs2; !rs.eof(); rs.moveNext()) {
        const int row = static_cast<int>(leadingNumber(rs.text("i")));
        const std::string name = rs.text("nama");
        const bool cs = !name.empty() && name[0] == 'C';
        writeRecentCallsRow(board, row, (cs ? "CS - " : "Teller - ") + rs.text("ke"), listNumber(rs.field("no_antri")));
    }
    for (int row = static_cast<int>(counters.size()); row < kRows; ++row)
        writeRecentCallsRow(board, row, "-", "-");
}

void MunculAntrianNyaOlder(CallBoard& board, const QDate& today)
{
    // Category and counter are those of the counter's rows (one counter
    // keeps both); as aggregates they stand under ONLY_FULL_GROUP_BY too.
    database::Open_Rs2("Select max(no_antri) no_antri, max(lm) as lm2, max(loket) as loket, nama, max(ke) as ke "
                       "From t_antri Where ket='2' AND tgl='" +
                       queueDay(today) + "' group by nama order by lm2 desc limit " + std::to_string(kRows));
    int row = 0;
    for (auto& rs = database::Rs2; !rs.eof() && row < kRows; rs.moveNext(), ++row) {
        const platform::db::Value& number = rs.field("no_antri");
        // A group without any number keeps LblAntri's design text.
        board.setText(kCalledNumber, number ? format000(*number) : "000");
        writeRecentCallsRow(board, row, rs.text("loket") + " - " + rs.text("ke"), listNumber(number));
    }
}

ControlRefs recentCallsControls()
{
    ControlRefs out;
    for (int row = 0; row < kRows; ++row)
        out.insert(out.end(), {{kCounterColumn, ControlRef::Kind::Label, row}, {kNumberColumn, ControlRef::Kind::Label, row}});
    return out;
}

ControlRefs olderRecentCallsControls()
{
    ControlRefs out = recentCallsControls();
    out.push_back({kCalledNumber, ControlRef::Kind::Label});
    return out;
}

} // namespace calls
