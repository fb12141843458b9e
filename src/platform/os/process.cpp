#include "platform/os/process.h"

#include "platform/service.h"

#include <QProcess>
#include <QStringList>

namespace platform::os {
namespace {

class QtLauncher final : public Launcher {
public:
    bool startDetached(const Argv& argv) override
    {
        if (argv.empty())
            return false;
        QStringList args;
        for (std::size_t i = 1; i < argv.size(); ++i)
            args << QString::fromStdString(argv[i]);
        return QProcess::startDetached(QString::fromStdString(argv[0]), args);
    }

    RunResult runAndWait(const Argv& argv, int timeoutMs) override
    {
        RunResult r;
        if (argv.empty())
            return r;
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QStringList args;
        for (std::size_t i = 1; i < argv.size(); ++i)
            args << QString::fromStdString(argv[i]);
        p.start(QString::fromStdString(argv[0]), args);
        if (!p.waitForStarted())
            return r;
        r.started = true;
        if (!p.waitForFinished(timeoutMs)) {
            r.timedOut = true;
            p.kill();
            p.waitForFinished(5000);
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        const auto lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split('\n');
        r.lastErrorLine = lines.isEmpty() ? std::string() : lines.last().trimmed().toStdString();
        return r;
    }
};

} // namespace

Launcher& launcher() { return *serviceSlot<Launcher, QtLauncher>(); }
std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> l) { return replaceService<Launcher, QtLauncher>(std::move(l)); }

Argv splitCommand(const std::string& command)
{
    Argv out;
    std::string word;
    bool inQuotes = false, any = false;
    for (char c : command) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any)
                out.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        out.push_back(word);
    return out;
}

} // namespace platform::os
