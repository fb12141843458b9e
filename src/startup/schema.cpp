#include "startup/schema.h"

#include "database/shared.h"
#include "platform/os/log.h"
#include "settings/config.h"
#include "startup/entry.h"

#include <QCryptographicHash>

#include <initializer_list>
#include <vector>

namespace startup {

using settings::config;

using database::Conn;
using database::Rs1;
using database::Rs2;
using database::Exec_SQL;
using database::Open_Rs1;
using database::kNamaDb;

std::string Ada_Kurs;
std::string Ada_Simpanan;

namespace {

// CREATE statements run on the shared connection outside any transaction.
// Returns the rows the statement inserted.
long Cmd(const std::string& sql)
{
    if (!Conn)
        throw platform::db::objectClosed();
    return Conn->execute(sql);
}

// A table's seed rows, each the SQL literals of one row in column order.
using Rows = std::vector<std::vector<std::string>>;

std::string joined(const std::vector<std::string>& values, const char* separator)
{
    std::string out;
    for (const auto& v : values)
        out += (out.empty() ? "" : separator) + v;
    return out;
}

// The column names of a CREATE statement's column list, in order.
std::vector<std::string> columnNames(const std::string& create)
{
    std::vector<std::string> names;
    int depth = 0;
    bool atName = false;
    std::string name;
    for (const char c : create) {
        if (c == '(' && ++depth == 1) {
            atName = true;
            continue;
        }
        if (c == ')')
            --depth;
        if (depth == 1 && c == ',') {
            atName = true;
        } else if (depth == 1 && atName && c != ' ') {
            name += c;
        } else if (atName && !name.empty()) {
            names.push_back(name);
            name.clear();
            atName = false;
        }
    }
    return names;
}

// The table made together with its seed rows, in one statement: a start cut
// off at it (a power loss, a server that stops) leaves the table whole or
// not there, never made without its rows. Returns the rows inserted: none
// when the table was there already.
long createWithRows(const std::string& create, const Rows& rows)
{
    if (rows.empty())
        return Cmd(create);
    const auto names = columnNames(create);
    std::string sql = create;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sql += r == 0 ? " SELECT " : " UNION ALL SELECT ";
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            sql += (i ? ", " : "") + rows[r][i];
            if (r == 0 && i < names.size())
                sql += " AS " + names[i];
        }
    }
    return Cmd(sql);
}

// The common procedure: create with the seed rows; an existing table that
// is empty gets them all again.
void createSeededWhenEmpty(const std::string& table, const std::string& create, const Rows& rows)
{
    createWithRows(create, rows);
    if (rows.empty())
        return;
    Open_Rs1("Select count(*) as tott From " + table);
    if (Rs1.eof())
        return;
    // All the rows in one statement, which the server keeps whole or not
    // at all, whatever the table's engine, when the start is cut off at it.
    if (Rs1.text("tott") == "0") {
        std::vector<std::string> values;
        for (const auto& row : rows)
            values.push_back("(" + joined(row, ",") + ")");
        Exec_SQL("Insert Into " + table + " Values" + joined(values, ","));
    }
}

// t_kurs and t_simpanan: seeded only by the run that creates them.
void createSeededWhenUnlisted(const std::string& marker, const std::string& create, const Rows& rows)
{
    if (!marker.empty())
        return;
    createWithRows(create, rows);
}

std::string md5Hex(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

const char* const kCreateAutoupdate = "CREATE TABLE IF NOT EXISTS t_autoupdate (u_orqvision Integer(11), "
                                      "u_sukubunga Integer(11), u_kurs Integer(11))";

} // namespace

void resetSchemaMarkers()
{
    Ada_Kurs.clear();
    Ada_Simpanan.clear();
}

void Buat_Tabel()
{
    Rs2 = platform::db::Recordset();
    if (!Conn)
        throw platform::db::objectClosed();
    // Only our own database: the listing without a catalog would show every
    // database's tables, and a t_kurs elsewhere would keep ours from being made.
    Rs2 = Conn->tables(kNamaDb);
    bool anyTable = false;
    bool hasAutoupdate = false;
    bool hasAwalx = false;
    for (Rs2.moveFirst(); !Rs2.eof(); Rs2.moveNext()) {
        const auto name = Rs2.text("TABLE_NAME");
        anyTable = true;
        if (name == "t_simpanan")
            Ada_Simpanan = "ADA";
        if (name == "t_kurs")
            Ada_Kurs = "ADA";
        hasAutoupdate = hasAutoupdate || name == "t_autoupdate";
        hasAwalx = hasAwalx || name == "t_awalx";
    }
    // An older installation of fewer tables gets the monthly video update
    // switched off, a new one switched on. A first start cut off half-way
    // must not pass for the older one: in an empty database t_autoupdate is
    // made first, with its row, and t_awalx is always the last table made,
    // so a database that holds the one without the other is a first start
    // of this program to be finished, and t_autoupdate has its row.
    const bool autoupdateDone = !anyTable || (hasAutoupdate && !hasAwalx);
    if (!anyTable)
        Buat_t_autoupdate();
    Buat_setvol();
    Buat_tidak_puas();
    Buat_tprint();
    Buat_t_absen();
    Buat_t_antri();
    Buat_t_data();
    Buat_t_display();
    Buat_t_history();
    Buat_t_loket();
    Buat_t_kurs();
    Buat_t_simpanan();
    Buat_t_text();
    Buat_t_jingle();
    Buat_t_mars();
    Buat_t_greeting();
    Buat_t_os();
    Buat_user();
    Buat_t_tnt();
    Buat_t_shutdown();
    Buat_cek_error();
    Buat_t_windows();
    Buat_t_resolusi();
    Buat_t_autodb();
    if (!autoupdateDone)
        Buat_t_autoupdate();
    Buat_t_awalx();
}

void Buat_Index_Antrian()
{
    // On a connection of its own, which waits for the build of an index over
    // years of rows as long as it takes; the session's short metadata-lock
    // wait keeps a program that holds t_antri open in a long transaction from
    // keeping the board from starting.
    try {
        auto c = database::upkeepConnection();
        c->execute("CREATE INDEX IF NOT EXISTS t_antri_tgl ON t_antri (tgl)");
        c->execute("CREATE INDEX IF NOT EXISTS t_antri_ke_ket ON t_antri (ke, ket)");
        // The reads of one day's rows by state, category and counter, latest
        // first: the counter grid's seventeen reads find their row at once,
        // whatever years of history hold for that counter.
        c->execute("CREATE INDEX IF NOT EXISTS t_antri_day_state ON t_antri (tgl, ket, loket, ke, lm)");
        // The recent-calls list: each counter's latest call of the day.
        c->execute("CREATE INDEX IF NOT EXISTS t_antri_day_counter ON t_antri (tgl, ket, nama, lm)");
        // The forwarded-call poll of every board.
        c->execute("CREATE INDEX IF NOT EXISTS t_antri_day_forwarded ON t_antri (tgl, ket_cs)");
    } catch (const std::exception& e) {
        platform::os::logLine(std::string("the queue indexes could not be made now (tried again at the next start): ") +
                              e.what());
    }
}

void Buat_setvol()
{
    createSeededWhenEmpty("setvol", "CREATE TABLE IF NOT EXISTS setvol (volx Integer(11))",
                          {{"'10'"}});
}

void Buat_tidak_puas()
{
    Cmd("CREATE TABLE IF NOT EXISTS tidak_puas (id_tidak_puas Integer(11) , nama_tidak_puas Varchar(255))");
}

void Buat_tprint() { Cmd("CREATE TABLE IF NOT EXISTS tprint (kd Integer(11), loket Varchar(15), no Integer(11))"); }

void Buat_t_absen()
{
    Cmd("CREATE TABLE IF NOT EXISTS t_absen (tanggal Date, loket Varchar(25), nama Varchar(35), status Varchar(25))");
}

void Buat_t_antri()
{
    Cmd("CREATE TABLE IF NOT EXISTS t_antri (tgl Date, id_tidak_puas Integer(11), no_antri Integer(11), "
        "loket Varchar(7), nama Varchar(75), ket Varchar(2), ket_cs Varchar(2), msk Time, klr Time, "
        "lm Integer(11), ke Varchar(3))");
}

void Buat_t_data()
{
    createSeededWhenEmpty(
        "t_data",
        "CREATE TABLE IF NOT EXISTS t_data (uker Varchar(150), almt Varchar(75), tlp Varchar(25), "
        "jenis_uker Varchar(10), type_uker Varchar(10), kancax Varchar(25), update_orqvision Integer(11), "
        "file_orqvision Varchar(25), update_simpanan Integer(11), file_excel Varchar(10))",
        {{"'Nama Unit Kerja'", "'-'", "'-'", "'Unit'", "'Mikro'", "'Nama Kantor Cabang'", "'0'", "'-'", "'0'", "'-'"}});
}

void Buat_t_display()
{
    createSeededWhenEmpty("t_display",
                          "CREATE TABLE IF NOT EXISTS t_display (bungax Integer(11), kursx Integer(11), "
                          "quickx Integer(11))",
                          {{"'2'", "'1'", "'0'"}});
}

void Buat_t_history()
{
    Cmd("CREATE TABLE IF NOT EXISTS t_history (tgl Date, cs Integer(11), teller Integer(11), cs_on Integer(11), "
        "teller_on Integer(11))");
}

void Buat_t_loket()
{
    Rows seeds;
    const char* names[] = {"Teller 1",           "Teller 2",           "Teller 3",           "Teller 4",
                           "Teller 5",           "Customer Service 1", "Customer Service 2", "Customer Service 3",
                           "Customer Service 4", "Customer Service 5"};
    for (int i = 0; i < 10; ++i) {
        const char no[3] = {static_cast<char>('0' + (i + 1) / 10), static_cast<char>('0' + (i + 1) % 10), 0};
        seeds.push_back({quoted(no), quoted(names[i])});
    }
    createSeededWhenEmpty("t_loket", "CREATE TABLE IF NOT EXISTS t_loket (no Varchar(2), loket Varchar(25))", seeds);
}

void Buat_t_kurs()
{
    createSeededWhenUnlisted(Ada_Kurs,
                             "CREATE TABLE IF NOT EXISTS t_kurs (negara Varchar(25), beli Decimal(20,2), "
                             "jual Decimal(20,2))",
                             {
                                 {"'USD'", "'15120.00'", "'15190.00'"},
                                 {"'EUR'", "'16252.51'", "'16374.23'"},
                                 {"'SAR'", "'4012.56'", "'4061.03'"},
                                 {"'SGD'", "'11336.03'", "'11420.62'"},
                                 {"'JPY'", "'115.64'", "'116.48'"},
                                 {"'AUD'", "'10036.66'", "'10121.54'"},
                             });
}

void Buat_t_simpanan()
{
    struct Row {
        int kd;
        const char* jenis;
        const char* nama;
        const char* bunga;
    };
    static const Row rows[] = {
        {1, "deposito1", "1 Bulan", "2.25"},
        {2, "deposito2", "2 Bulan", "0.00"},
        {3, "deposito3", "3 Bulan", "2.50"},
        {4, "deposito4", "6 Bulan", "2.75"},
        {5, "deposito5", "12 Bulan", "3.00"},
        {6, "deposito6", "18 - 24 Bulan", "3.00"},
        {7, "tamorix1", "0 s/d < 500,000", "0.00"},
        {8, "tamorix2", "500,000 s/d 5 JT", "0.00"},
        {9, "tamorix3", "> 5 JT s/d 50 JT", "0.00"},
        {10, "tamorix4", "> 50 JT s/d 100 JT", "0.10"},
        {11, "tamorix5", "> 100 JT s/d 1 M", "0.60"},
        {12, "tamorix6", "> 1 Milyar", "0.80"},
        {13, "kulmera1", "0 s/d < 100,000", "0.00"},
        {14, "kulmera2", "100,000 s/d 5 JT", "0.00"},
        {15, "kulmera3", "> 5 JT s/d 10 JT", "0.00"},
        {16, "kulmera4", "> 10 Juta", "0.10"},
        {17, "kulmera5", "-", "0.00"},
        {18, "kulmera6", "-", "0.00"},
    };
    Rows seeds;
    for (const auto& r : rows)
        seeds.push_back({std::to_string(r.kd), quoted(r.jenis), quoted(r.nama), quoted(r.bunga)});
    createSeededWhenUnlisted(Ada_Simpanan,
                             "CREATE TABLE IF NOT EXISTS t_simpanan (kd_simpanan Integer(11), jenis Varchar(50), "
                             "nama Varchar(50), bunga Decimal(20,2))",
                             seeds);
}

void Buat_t_text()
{
    createSeededWhenEmpty("t_text",
                          "CREATE TABLE IF NOT EXISTS t_text (kd_text Integer(11), textNya Text, statusx Integer(11))",
                          {{"'1'", "'-'", "'0'"}, {"'2'", "'-'", "'0'"},
                           {"'3'", "'-'", "'0'"}});
}

void Buat_t_jingle()
{
    createSeededWhenEmpty("t_jingle", "CREATE TABLE IF NOT EXISTS t_jingle (jinglex Time, jmlh Integer(11))",
                          {{"'23:00:00'", "'0'"}});
}

void Buat_t_mars()
{
    createSeededWhenEmpty("t_mars", "CREATE TABLE IF NOT EXISTS t_mars (marsx Time, jmlh Integer(11))",
                          {{"'23:20:00'", "'0'"}});
}

void Buat_t_greeting()
{
    createSeededWhenEmpty("t_greeting",
                          "CREATE TABLE IF NOT EXISTS t_greeting (pagi Time, siang Time, siang2 Time, sore Time)",
                          {{"'07:30:00'", "'12:00:00'", "'13:00:00'", "'16:30:00'"}});
}

void Buat_t_os()
{
    createSeededWhenEmpty("t_os", "CREATE TABLE IF NOT EXISTS t_os (os Integer(11))",
                          {{"'64'"}});
}

void Buat_user()
{
    struct Row {
        const char* username;
        const char* level;
        const char* bagian;
        const char* ket;
    };
    static const Row rows[] = {
        {"teller1", "teller", "Teller 1", "Teller"},
        {"teller2", "teller", "Teller 2", "Teller"},
        {"teller3", "teller", "Teller 3", "Teller"},
        {"teller4", "teller", "Teller 4", "Teller"},
        {"teller5", "teller", "Teller 5", "Teller"},
        {"cs1", "cs", "Customer Service 1", "Customer Service"},
        {"cs2", "cs", "Customer Service 2", "Customer Service"},
        {"cs3", "cs", "Customer Service 3", "Customer Service"},
        {"cs4", "cs", "Customer Service 4", "Customer Service"},
        {"cs5", "cs", "Customer Service 5", "Customer Service"},
    };
    // Only the digest (hexadecimal digits) reaches the statement.
    const std::string digest = md5Hex(config().counterPassword);
    Rows seeds;
    for (const auto& r : rows)
        seeds.push_back({quoted(r.username), quoted(digest), quoted(r.level), quoted(r.bagian), quoted(r.ket)});
    createSeededWhenEmpty("user",
                          "CREATE TABLE IF NOT EXISTS user (username Varchar(20), password Varchar(32), "
                          "level Varchar(10), bagian Varchar(20), ket Varchar(25))",
                          seeds);
}

void Buat_t_tnt()
{
    createSeededWhenEmpty("t_tnt",
                          "CREATE TABLE IF NOT EXISTS t_tnt (tnt Integer(11), ket1 Integer(11), ket2 Integer(11), "
                          "ket3 Integer(11), ket4 Integer(11))",
                          {{"'0'", "'0'", "'0'", "'0'", "'0'"}});
}

void Buat_t_shutdown()
{
    createSeededWhenEmpty("t_shutdown", "CREATE TABLE IF NOT EXISTS t_shutdown (matikan Integer(11), ket Integer(11))",
                          {{"'0'", "'0'"}});
}

void Buat_cek_error()
{
    createSeededWhenEmpty("cek_error", "CREATE TABLE IF NOT EXISTS cek_error (jmlh_error Integer(11))",
                          {{"'0'"}});
}

void Buat_t_windows()
{
    createSeededWhenEmpty("t_windows", "CREATE TABLE IF NOT EXISTS t_windows (jenis Integer(11))",
                          {{"'1'"}});
}

void Buat_t_resolusi()
{
    createSeededWhenEmpty("t_resolusi", "CREATE TABLE IF NOT EXISTS t_resolusi (otomatis Integer(11))",
                          {{"'1'"}});
}

void Buat_t_autodb()
{
    createSeededWhenEmpty("t_autodb", "CREATE TABLE IF NOT EXISTS t_autodb (deletedb Integer(11))",
                          {{"'0'"}});
}

void Buat_t_autoupdate()
{
    // A partly built database gets the update switched off.
    const Rows row{{Jumlah_Tabel == 0 || Jumlah_Tabel >= 23 ? "'1'" : "'0'", "'0'", "'0'"}};
    // One row on every run: with the table when it is made, else added.
    if (createWithRows(kCreateAutoupdate, row) == 0)
        Exec_SQL("Insert Into t_autoupdate Values(" + joined(row[0], ",") + ")");
}

void Buat_t_awalx()
{
    createSeededWhenEmpty("t_awalx", "CREATE TABLE IF NOT EXISTS t_awalx (stats Integer(11))",
                          {{"'0'"}});
}

} // namespace startup
