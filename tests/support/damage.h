// A damaged queue table for the tests of the repair hand-over: t_antri as a
// MyISAM table whose index file lost its index blocks, so that the next read
// through an index fails as a damaged table does.
#pragma once

#include "support/mariadb_server.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace support {

// The index file of a MyISAM t_antri loses everything past its header, as a
// crash that left it half-written; false when it held no more than that.
inline bool cutQueueIndex()
{
    namespace fs = std::filesystem;
    adminExec("FLUSH TABLES");
    const auto index = fs::path(server().dataDir) / "antrian_orq" / "t_antri.MYI";
    if (fs::file_size(index) <= 1024u)
        return false;
    fs::resize_file(index, 1024);
    return true;
}

inline void damageQueueTable()
{
    adminExec("ALTER TABLE antrian_orq.t_antri ENGINE=MyISAM");
    // Enough rows of other days that the server reads today's through an
    // index, which is what the damage breaks.
    adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke) SELECT "
              "'2026-01-01' - INTERVAL (seq % 300) DAY, seq, 'Teller', '2', '2', '1' FROM antrian_orq.seq_1_to_5000");
    adminExec("ANALYZE TABLE antrian_orq.t_antri");
    ASSERT_TRUE(cutQueueIndex());
}

} // namespace support
