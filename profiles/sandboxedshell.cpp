#include "profiles/sandboxedshell.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void lower(int resource, rlim_t value)
{
    rlimit current {};
    if (::getrlimit(resource, &current) != 0)
        return;
    if (current.rlim_max != RLIM_INFINITY && value > current.rlim_max)
        value = current.rlim_max;
    current.rlim_cur = value;
    ::setrlimit(resource, &current);
}

// Set up in the child between fork and exec, where only async-signal-safe calls are
// allowed.
class ConfinedProcess : public QProcess
{
public:
    explicit ConfinedProcess(int seconds) : cpuSeconds(rlim_t(seconds)) { }

protected:
    void setupChildProcess() override
    {
        ::setpgid(0, 0);
        lower(RLIMIT_CORE, 0);
        lower(RLIMIT_FSIZE, 0);
        lower(RLIMIT_CPU, cpuSeconds);
        lower(RLIMIT_AS, rlim_t(4) << 30);
        // bash parses nested constructs by recursion: a file nested 200,000 deep needs
        // far more stack than the usual 8 MB, and the reading shell gets the same.
        rlimit stack {};
        if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
            stack.rlim_cur = stack.rlim_max == RLIM_INFINITY
                ? rlim_t(1) << 30
                : qMin(stack.rlim_max, rlim_t(1) << 30);
            ::setrlimit(RLIMIT_STACK, &stack);
        }
    }

private:
    rlim_t cpuSeconds;
};

} // namespace

SandboxedShell::SandboxedShell() : directory(std::make_unique<QTemporaryDir>()) { }

SandboxedShell::~SandboxedShell() = default;

QString SandboxedShell::program(Shell shell)
{
    const QString base = name(shell);
    for (const QString &directory : {QStringLiteral("/usr/bin/"), QStringLiteral("/bin/")}) {
        const QFileInfo info(directory + base);
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    return QString();
}

QString SandboxedShell::name(Shell shell)
{
    switch (shell) {
    case Shell::Bash:
        return QStringLiteral("bash");
    case Shell::Dash:
        return QStringLiteral("dash");
    case Shell::Tcsh:
        return QStringLiteral("tcsh");
    }
    return QString();
}

SandboxedShell::Result SandboxedShell::check(Shell shell, const QByteArray &text)
{
    switch (shell) {
    case Shell::Bash:
        return run(shell,
            {QStringLiteral("--norc"), QStringLiteral("--noprofile"),
                QStringLiteral("--restricted"), QStringLiteral("-n")},
            text);
    case Shell::Dash:
        return run(shell, {QStringLiteral("-n")}, text);
    case Shell::Tcsh:
        return run(shell, {QStringLiteral("-f"), QStringLiteral("-n")}, text);
    }
    return Result();
}

SandboxedShell::Result SandboxedShell::print(const QByteArray &text)
{
    return run(Shell::Bash,
        {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("--restricted"),
            QStringLiteral("--pretty-print")},
        text);
}

SandboxedShell::Result SandboxedShell::run(
    Shell shell, const QStringList &options, const QByteArray &text)
{
    Result result;
    const QString executable = program(shell);
    if (executable.isEmpty() || !directory->isValid())
        return result;
    const QString path = directory->filePath(QStringLiteral("text"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()
        || !file.flush())
        return result;
    file.close();

    ConfinedProcess process(deadline / 1000 + 1);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory->path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProgram(executable);
    process.setArguments(QStringList(options) << path);
    process.start();
    if (!process.waitForStarted(deadline) || !process.waitForFinished(deadline)) {
        // The group is the child's own from before it runs the shell: nothing else is
        // in it.
        const qint64 pid = process.processId();
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.kill();
        process.waitForFinished(-1);
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}
