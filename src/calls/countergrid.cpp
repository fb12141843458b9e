#include "calls/countergrid.h"

#include "calls/engine.h"
#include "database/shared.h"

#include <optional>
#include <vector>

namespace calls {

namespace {

// One read of the rebuild: the rows it selects, and what it writes from the
// latest of them (the caption first, then the number).
struct Read {
    std::string condition;    // after "Where "
    std::string captionLabel; // a label, or an element of the array CS
    int captionIndex;
    std::string caption;      // the whole caption, or its start before the counter
    bool captionTakesCounter;
    std::string numberLabel;
    int numberIndex;
};

std::vector<Read> makeReads()
{
    const CallBox teller = callBox(CounterType::Teller);
    const CallBox cs = callBox(CounterType::CS);
    std::vector<Read> reads = {
        {"loket='Teller'", teller.counterLabel, -1, "Teller - ", true, teller.numberLabel, -1},
        {"loket='CS'", cs.counterLabel, -1, "CS - ", true, cs.numberLabel, -1},
    };
    const auto cell = [&reads](const std::string& loket, const std::string& counter, int index,
                               const std::string& caption) {
        reads.push_back(
            {"loket='" + loket + "' AND ke='" + counter + "'", "CS", index, caption + counter, false, "CS1", index});
    };
    for (int i = 0; i < 5; ++i)
        cell("Teller", std::to_string(i + 1), i, "Teller ");
    for (int i = 0; i < 5; ++i)
        cell("CS", std::string(1, static_cast<char>('A' + i)), 5 + i, "CS ");
    // Read after the lettered counters: a numbered CS counter with a row today
    // keeps the cell it shares with its lettered partner.
    for (int i = 0; i < 5; ++i)
        cell("CS", std::to_string(i + 1), 5 + i, "CS ");
    return reads;
}

const std::vector<Read>& reads()
{
    static const std::vector<Read> all = makeReads();
    return all;
}

void write(CallBoard& board, const std::string& label, int index, const std::string& text)
{
    if (index < 0)
        board.setText(label, text);
    else
        board.setText(label, index, text);
}

} // namespace

ControlRefs counterGridControls()
{
    ControlRefs out;
    for (const Read& r : reads())
        out.insert(out.end(), {{r.captionLabel, ControlRef::Kind::Label, r.captionIndex},
                               {r.numberLabel, ControlRef::Kind::Label, r.numberIndex}});
    return out;
}

void MunculAntrianNyaGrid(CallBoard& board, const QDate& today)
{
    // The seventeen reads go to the server as one statement: each read is a
    // part of its own, with its own order and limit, tagged with its place.
    // The targets are then written in the reads' order, so every label ends
    // as the seventeen reads one after the other would leave it: one round
    // trip instead of seventeen, once or twice every second. A row without a
    // number is left out, as the polls leave it out.
    const auto& all = reads();
    const std::string day = queueDay(today);
    std::string sql;
    for (std::size_t i = 0; i < all.size(); ++i)
        sql += std::string(i ? " UNION ALL " : "") + "(Select " + std::to_string(i) +
               " as nr, no_antri, ke From t_antri Where " + all[i].condition + " AND ket='2' AND tgl='" + day +
               "' AND no_antri IS NOT NULL order by lm desc Limit 1)";
    auto& rs = database::Rs3;
    database::Open_Rs3(sql);
    struct Latest {
        std::string number, counter;
    };
    std::vector<std::optional<Latest>> latest(all.size());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const auto nr = static_cast<std::size_t>(leadingNumber(rs.text("nr")));
        if (nr < latest.size())
            latest[nr] = Latest{format000(rs.text("no_antri")), rs.text("ke")};
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!latest[i])
            continue;
        const Read& r = all[i];
        write(board, r.captionLabel, r.captionIndex, r.captionTakesCounter ? r.caption + latest[i]->counter : r.caption);
        write(board, r.numberLabel, r.numberIndex, latest[i]->number);
    }
}

} // namespace calls
