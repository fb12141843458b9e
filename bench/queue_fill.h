// A queue table of years of history for the benchmarks that run on the
// tests' private server: announced rows of earlier days from ten counters, a
// few tickets never called, today's (2026-12-17) waiting queue and calls.
#pragma once

#include "support/mariadb_server.h"

#include <string>

namespace bench {

inline void fillQueue(long rows)
{
    support::adminExec("TRUNCATE antrian_orq.t_antri");
    // Five years of a busy branch.
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm) "
                       "SELECT DATE('2026-12-16') - INTERVAL (seq % 1825) DAY, seq % 500 + 1, "
                       "IF(seq % 3 = 0, 'CS', 'Teller'), "
                       "IF(seq % 3 = 0, CONCAT('CS ', CHAR(65 + seq % 5)), CONCAT('Teller ', seq % 5 + 1)), "
                       "IF(seq % 50 = 0, '0', '2'), '2', "
                       "IF(seq % 50 = 0, '0', IF(seq % 3 = 0, CHAR(65 + seq % 5), CHAR(49 + seq % 5))), seq "
                       "FROM antrian_orq.seq_1_to_" +
                       std::to_string(rows));
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke) "
                       "SELECT '2026-12-17', seq, IF(seq % 4 = 0, 'CS', 'Teller'), '0', '2', '0' "
                       "FROM antrian_orq.seq_1_to_200");
    // The day so far: 300 calls already announced at the ten counters.
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm) "
                       "SELECT '2026-12-17', 1000 + seq, IF(seq % 3 = 0, 'CS', 'Teller'), "
                       "IF(seq % 3 = 0, CONCAT('CS ', CHAR(65 + seq % 5)), CONCAT('Teller ', seq % 5 + 1)), '2', '2', "
                       "IF(seq % 3 = 0, CHAR(65 + seq % 5), CHAR(49 + seq % 5)), 1000000000 + seq "
                       "FROM antrian_orq.seq_1_to_300");
    support::adminExec("ANALYZE TABLE antrian_orq.t_antri");
}

} // namespace bench
