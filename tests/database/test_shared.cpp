// The board's shared connection, its five result-set slots and the 16-bit
// reading of settings, on a freshly seeded database of the private server.
#include "database/shared.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Runs statements and queries through the global connection and record sets of the database
// namespace, and checks what each leaves behind: errors, open transactions, stored rows and slot
// contents. SetUp reseeds the database before each fixture test, so a test may change rows without
// upsetting the next. The record sets are globals that outlive a test, so a test opens each slot
// before reading it. The conversion table at the end needs no database and so uses no fixture.
struct SharedTest : ::testing::Test {
    void SetUp() override { support::freshDatabase(); }

    std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }

    support::Doubles doubles;
};

} // namespace

TEST_F(SharedTest, ExecSqlPassesTheFailureOnAndTheNextStatementCommits)
{
    try {
        database::Exec_SQL("Insert Into no_such_table Values('1')");
        // Reached only if nothing was thrown. FAIL also returns, so the checks below are skipped
        // in that case.
        FAIL() << "the statement should have failed";
    } catch (const platform::db::DbError& e) {
        EXPECT_EQ(e.nativeCode(), 1146);
    }
    // The error reaches the caller as an exception alone, with no message box, and no transaction
    // stays open that would hold back the next statement's change.
    EXPECT_TRUE(doubles.boxes->shown.empty());
    EXPECT_FALSE(database::Conn->inTransaction());
    database::Exec_SQL("Update t_display Set kursx=?", {std::string("0")});
    EXPECT_EQ(one("SELECT kursx FROM antrian_orq.t_display"), "0");
}

TEST_F(SharedTest, FiveSlotsHoldTheirOwnQueries)
{
    // All five slots are opened before any is read: if two shared storage, the later query would
    // show up in the earlier slot.
    database::Open_Rs1("Select * From t_display");
    database::Open_Rs2("Select * From t_kurs");
    database::Open_Rs3("Select * From t_loket Order By no");
    database::Open_Rs4("Select * From t_simpanan Where jenis like '%kulmera%' Order By kd_simpanan");
    database::Open_Rs5("Select volx From setvol");
    EXPECT_EQ(database::Rs1.text("bungax"), "2");
    EXPECT_EQ(database::Rs2.text("negara"), "USD");
    EXPECT_EQ(database::Rs3.recordCount(), 10u);
    database::Rs3.moveLast();
    EXPECT_EQ(database::Rs3.text("loket"), "Customer Service 5");
    EXPECT_EQ(database::Rs4.recordCount(), 6u);
    EXPECT_EQ(database::Rs4.text("bunga"), "0.00");
    EXPECT_EQ(database::Rs5.text("volx"), "10");
    // A failed open leaves its slot closed and the others untouched.
    EXPECT_THROW(database::Open_Rs2("Select * From nothing_here"), platform::db::DbError);
    EXPECT_FALSE(database::Rs2.isOpen());
    EXPECT_EQ(database::Rs1.text("bungax"), "2");
}

TEST(ToInt16, EachRuleReadsASettingItsOwnWay)
{
    using database::Int16Rule;
    struct Case {
        std::optional<std::string> text;
        std::int16_t overflowRule;   // -1 here with `overflows` set: the read fails
        bool overflows;
        std::int16_t zeroRule;
    } cases[] = {
        {std::nullopt, 0, false, 0},
        {std::string("1"), 1, false, 1},
        {std::string(" 12abc"), 12, false, 12},
        {std::string("abc"), 0, false, 0},
        {std::string("1.9"), 1, false, 1},
        {std::string("- 5"), -5, false, 0},        // blanks inside a number: only the runtime's reading skips them
        {std::string("32767"), 32767, false, 32767},
        {std::string("-32768"), -32768, false, -32768},
        {std::string("70000"), -1, true, 4464},    // cut to its low 16 bits
        {std::string("99999999999999999999"), -1, true, 0},
    };
    // Each text goes through both rules. 70000 raises error 6 under Overflow, while ZeroOnFailure
    // gives 70000 - 65536 = 4464.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("NULL"));
        if (c.overflows) {
            try {
                database::toInt16(c.text, Int16Rule::Overflow);
                ADD_FAILURE() << "no Overflow";
            } catch (const platform::db::AppError& e) {
                EXPECT_EQ(e.number(), 6);
            }
        } else {
            EXPECT_EQ(database::toInt16(c.text, Int16Rule::Overflow), c.overflowRule);
        }
        EXPECT_EQ(database::toInt16(c.text, Int16Rule::ZeroOnFailure), c.zeroRule);
    }
}
