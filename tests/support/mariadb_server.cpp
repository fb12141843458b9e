#include "support/mariadb_server.h"

#include "database/shared.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "startup/schema.h"
#include "support/doubles.h"
#include "support/text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace support {
namespace {

constexpr const char* kSupportUser = "display_test_support";
constexpr const char* kSupportPassword = "support-only";

// Starts a program (found on the PATH unless named with a path), its standard
// output and error appended to the file `log`: what the MariaDB programs
// write there is no part of a test's or a benchmark's output. Its process,
// or 0 when it could not start.
pid_t startLogged(const std::string& program, const std::vector<std::string>& args, const fs::path& log)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return started == 0 ? pid : 0;
}

// Runs a program to its end, its output into the file `log` alone; its exit
// status, or -1 when it did not end by itself.
int run(const std::vector<std::string>& args, const fs::path& log)
{
    std::error_code ignored;
    fs::remove(log, ignored);
    const pid_t pid = startLogged(args[0], args, log);
    if (pid == 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool socketAnswers(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

std::string driverLibrary()
{
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libmaodbc.so",
                          "/usr/lib/odbc/libmaodbc.so", "/usr/lib64/libmaodbc.so"})
        if (fs::exists(p))
            return p;
    throw std::runtime_error("MariaDB Connector/ODBC (libmaodbc.so) is not installed");
}

// The template is made once per build folder; concurrent test programs wait
// on a lock for whichever of them makes it.
void ensureTemplate(const fs::path& dir)
{
    fs::create_directories(dir.parent_path());
    std::string lockPath = dir.string() + ".lock";
    int lock = open(lockPath.c_str(), O_CREAT | O_RDWR, 0600);
    flock(lock, LOCK_EX);
    if (!fs::exists(dir / ".ready")) {
        fs::remove_all(dir);
        fs::path work = dir.string() + ".work";
        fs::remove_all(work);
        fs::create_directories(work);
        // The installer's banner goes to a log, shown only when it fails.
        const fs::path log = dir.string() + ".install.log";
        int rc = run({"mariadb-install-db", "--no-defaults", "--auth-root-authentication-method=normal",
                      "--skip-test-db", "--user=root", "--datadir=" + work.string()},
                     log);
        if (rc != 0) {
            std::cerr << readFile(log) << std::flush;
            flock(lock, LOCK_UN);
            close(lock);
            throw std::runtime_error("mariadb-install-db failed with status " + std::to_string(rc) + "; its output is in " +
                                     log.string());
        }
        fs::rename(work, dir);
        std::ofstream(dir / ".ready") << "ok\n";
    }
    flock(lock, LOCK_UN);
    close(lock);
}

class Server {
public:
    Server()
    {
        fs::path templ = DISPLAY_TEST_TEMPLATE_DIR;
        ensureTemplate(templ);
        char pattern[] = "/tmp/display-test-XXXXXX";
        base_ = mkdtemp(pattern);
        info_.dataDir = (base_ / "data").string();
        fs::copy(templ, info_.dataDir, fs::copy_options::recursive);
        fs::remove(fs::path(info_.dataDir) / ".ready");
        info_.socket = (base_ / "mysqld.sock").string();
        fs::create_directories(base_ / "tmp");

        // Our own driver registration, whatever the machine's holds.
        std::ofstream(base_ / "odbcinst.ini") << "[MariaDB Unicode]\nDriver=" << driverLibrary()
                                              << "\nDescription=MariaDB Connector/ODBC (Unicode)\nThreading=0\n";
        std::ofstream(base_ / "odbc.ini") << "";
        setenv("ODBCSYSINI", base_.c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);

        for (int tries = 0; tries < 5 && pid_ == 0; ++tries) {
            info_.port = freePort();
            start();
        }
        if (pid_ == 0)
            throw std::runtime_error("the private MariaDB server did not start; see " + info_.dataDir + "/error.log");

        // The support's own account; root itself may get a password from the board.
        auto root = std::make_unique<platform::db::Connection>();
        root->open(connectionString("root", ""));
        root->execute(std::string("CREATE USER '") + kSupportUser + "'@'localhost' IDENTIFIED BY '" +
                      kSupportPassword + "'");
        root->execute(std::string("GRANT ALL PRIVILEGES ON *.* TO '") + kSupportUser +
                      "'@'localhost' WITH GRANT OPTION");
    }

    ~Server()
    {
        if (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // It ended before the tests did: show why.
                std::cerr << "test support: the private MariaDB server ended early (status " << status
                          << "); the end of its error log:\n";
                std::ifstream log(info_.dataDir + "/error.log");
                std::vector<std::string> lines;
                for (std::string line; std::getline(log, line);)
                    lines.push_back(line);
                for (std::size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
                    std::cerr << "  " << lines[i] << '\n';
            } else {
                kill(pid_, SIGCONT); // a stopped process would never see the SIGTERM
                kill(pid_, SIGTERM);
                waitpid(pid_, &status, 0);
            }
        }
        std::error_code ec;
        // DISPLAY_TEST_KEEP=1 keeps the server's folder (its error.log) for a look.
        if (!std::getenv("DISPLAY_TEST_KEEP"))
            fs::remove_all(base_, ec);
    }

    const ServerInfo& info() const { return info_; }

    // A clean shutdown, as a service stop does it: the server closes every
    // connection and ends.
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }

    // Stops the process and returns once every thread of it stands: a kill()
    // alone returns at once, and a statement sent right after could still be
    // served.
    void freeze()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGSTOP);
        int status = 0;
        while (waitpid(pid_, &status, WUNTRACED) == -1 && errno == EINTR) {
        }
    }

    void thaw()
    {
        if (pid_ > 0)
            kill(pid_, SIGCONT);
    }

    // The same server again: same data folder, socket and port.
    void startAgain()
    {
        if (pid_ > 0)
            return;
        start();
        if (pid_ == 0)
            throw std::runtime_error("the private MariaDB server did not start again; see " + info_.dataDir +
                                     "/error.log");
    }

    std::string connectionString(const std::string& user, const std::string& password,
                                 const std::string& database = "") const
    {
        std::string s = "DRIVER={MariaDB Unicode};SERVER=localhost;SOCKET=" + info_.socket + ";";
        if (!database.empty())
            s += "DATABASE=" + database + ";";
        return s + "UID=" + user + ";PWD=" + password + ";CHARSET=utf8mb4;OPTION=3";
    }

private:
    void start()
    {
        std::vector<std::string> args = {"mariadbd",
                                         "--no-defaults",
                                         "--user=root",
                                         "--datadir=" + info_.dataDir,
                                         "--socket=" + info_.socket,
                                         "--port=" + std::to_string(info_.port),
                                         "--bind-address=127.0.0.1",
                                         "--pid-file=" + (base_ / "mysqld.pid").string(),
                                         "--log-error=" + info_.dataDir + "/error.log",
                                         "--innodb-buffer-pool-size=32M",
                                         "--innodb-log-file-size=16M",
                                         "--skip-log-bin",
                                         // A server removes every "#sql" file of its temporary folder
                                         // when it starts: servers that share /tmp delete each other's
                                         // temporary tables.
                                         "--tmpdir=" + (base_ / "tmp").string()};
        // What the server says before it opens its error log (a warning
        // about the open-files limit at every start) goes there too.
        const fs::path log = info_.dataDir + "/error.log";
        pid_t pid = startLogged("/usr/sbin/mariadbd", args, log);
        if (pid == 0)
            pid = startLogged("mariadbd", args, log);
        if (pid == 0)
            throw std::runtime_error("cannot start mariadbd");
        for (int i = 0; i < 600; ++i) {
            if (socketAnswers(info_.socket)) {
                pid_ = pid;
                return;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return; // it died (a port taken meanwhile): try another port
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    fs::path base_;
    ServerInfo info_;
    pid_t pid_ = 0;
};

Server& instance()
{
    static Server s;
    return s;
}

} // namespace

const ServerInfo& server() { return instance().info(); }

void stopServer() { instance().stop(); }

void startServerAgain() { instance().startAgain(); }

void freezeServer() { instance().freeze(); }

void thawServer() { instance().thaw(); }

FrozenServer::FrozenServer(std::chrono::seconds limit)
{
    freezeServer();
    watchdog_ = std::thread([this, limit] {
        std::unique_lock lock(mutex_);
        if (!done_.wait_for(lock, limit, [this] { return thawed_; })) {
            ranOut_ = true;
            thawServer();
        }
    });
}

FrozenServer::~FrozenServer() { thaw(); }

void FrozenServer::thaw()
{
    {
        std::lock_guard lock(mutex_);
        thawed_ = true;
    }
    done_.notify_all();
    if (watchdog_.joinable())
        watchdog_.join();
    thawServer();
}

long connectionAttempts()
{
    auto rs = adminQuery("SHOW GLOBAL STATUS LIKE 'Connections'");
    return std::stol(rs.text(std::size_t{1}));
}

std::unique_ptr<platform::db::Connection> adminConnection(const std::string& database)
{
    auto c = std::make_unique<platform::db::Connection>();
    c->open(instance().connectionString(kSupportUser, kSupportPassword, database));
    return c;
}

std::string adminConnectionString(const std::string& database)
{
    return instance().connectionString(kSupportUser, kSupportPassword, database);
}

void adminExec(const std::string& sql) { adminConnection()->execute(sql); }

platform::db::Recordset adminQuery(const std::string& sql) { return adminConnection()->query(sql); }

std::string rows(const std::string& sql)
{
    auto rs = adminQuery(sql);
    std::string out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        std::string row;
        for (std::size_t i = 0; i < rs.fieldCount(); ++i)
            row += (i ? "," : "") + rs.field(i).value_or("NULL");
        out += (out.empty() ? "" : ";") + row;
    }
    return out;
}

void resetServer()
{
    auto c = adminConnection();
    c->execute("DROP DATABASE IF EXISTS antrian_orq");
    c->execute("DROP USER IF EXISTS 'lorvamedia'@'%'");
    c->execute("ALTER USER 'root'@'localhost' IDENTIFIED BY ''");
    c->execute("FLUSH PRIVILEGES");
}

void keepRootAtLocalhostOnly()
{
    for (auto rs = adminQuery("SELECT host FROM mysql.user WHERE user='root' AND host<>'localhost'"); !rs.eof();
         rs.moveNext())
        adminExec("DROP USER 'root'@'" + rs.text(std::size_t{0}) + "'");
}

void freshDatabase()
{
    resetServer();
    useServerSettings();
    startup::resetRunState();
    adminExec("CREATE DATABASE antrian_orq");
    adminExec("CREATE USER 'lorvamedia'@'%' IDENTIFIED BY '" +
              platform::db::escapeLiteral(settings::config().password) + "'");
    adminExec("GRANT ALL PRIVILEGES ON *.* TO 'lorvamedia'@'%'");
    database::Conn = database::newConnection();
    database::Conn->open(database::connectionString("antrian_orq", "lorvamedia", settings::config().password));
    startup::Buat_Tabel();
    startup::Buat_Index_Antrian();
}

void useServerSettings()
{
    settings::Config cfg;
    cfg.socket = server().socket;
    cfg.port = server().port;
    // Backups of the tests stay inside the private server's folder.
    cfg.backupFolder = fs::path(server().dataDir).parent_path().string() + "/backup";
    settings::config() = cfg;
}

void useServerSettingsThrough(int relayPort)
{
    useServerSettings();
    auto& cfg = settings::config();
    cfg.server = "127.0.0.1";
    cfg.port = relayPort;
    cfg.socket.clear();
    cfg.lockWaitSeconds = 1;
}

Doubles::Doubles()
    : boxes(std::make_shared<RecordingMessageBoxes>()), sleeper(std::make_shared<RecordingSleeper>())
{
    oldBoxes_ = platform::ui::setMessageBoxes(boxes);
    oldSleeper_ = platform::os::setSleeper(sleeper);
    oldTerminator_ = platform::os::setTerminator(std::make_shared<ThrowingTerminator>());
    // The recording launcher runs waited-for programs through the real one.
    auto real = platform::os::setLauncher(nullptr);
    launcher = std::make_shared<RecordingLauncher>(real);
    platform::os::setLauncher(launcher);
    oldLauncher_ = real;
}

Doubles::~Doubles()
{
    platform::ui::setMessageBoxes(oldBoxes_);
    platform::os::setSleeper(oldSleeper_);
    platform::os::setTerminator(oldTerminator_);
    platform::os::setLauncher(oldLauncher_);
}

} // namespace support
