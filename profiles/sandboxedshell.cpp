#include "profiles/sandboxedshell.h"

#include "profiles/memoryfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A shell prints little more than the text it reads; more than this is no answer.
constexpr qsizetype maxOutput = qsizetype(256) << 20;

struct Descriptor
{
    explicit Descriptor(int fd) : fd(fd) { }
    ~Descriptor() { close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd;
};

// Sets the limits the judged shell runs under, then becomes that shell. A trampoline,
// because the process is made without a copy of this one (posix_spawn), and limits
// cannot be set there. Its words are fixed; the shell's come as "$@".
QByteArray limitsScript(int seconds)
{
    return "ulimit -c 0; ulimit -t " + QByteArray::number(seconds)
        + "; ulimit -v 4194304; ulimit -s 1048576 2>/dev/null; ulimit -f 0; exec \"$@\"";
}

// A descriptor out of the way of 0 to 3, where the child's are placed.
int raised(int fd)
{
    if (fd < 0)
        return -1;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

// A shell that makes no progress at all (stopped, or given no processor) is waited for
// this long beyond its deadline, then given up.
constexpr int stallMs = 60000;

// The deadline counts the processor time the shell itself has used, not the time that
// passes: a busy machine slows the shell down but adds nothing to its work, and an
// edit must not be refused because other programs run.
class Budget
{
public:
    Budget(pid_t pid, int deadline) : deadline(deadline)
    {
        clock.start();
        cpuClockKnown = ::clock_getcpuclockid(pid, &cpuClock) == 0;
    }

    // Milliseconds before the deadline can pass at the earliest, 0 once it has: the
    // shell runs one thread, so its processor time grows no faster than the clock.
    int remaining() const
    {
        const qint64 left = qMin(deadline - used(), qint64(deadline) + stallMs - clock.elapsed());
        return int(qBound<qint64>(0, left, std::numeric_limits<int>::max()));
    }

private:
    qint64 used() const
    {
        timespec time;
        if (!cpuClockKnown || ::clock_gettime(cpuClock, &time) != 0)
            return clock.elapsed();
        return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
    }

    int deadline;
    QElapsedTimer clock;
    clockid_t cpuClock = 0;
    bool cpuClockKnown = false;
};

// Reads both channels to their end; false at the deadline or beyond the size limit.
bool collect(int out, int err, const Budget &budget, QByteArray *output, QByteArray *errors)
{
    pollfd channels[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    QByteArray *targets[2] = {output, errors};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        const int left = budget.remaining();
        if (left == 0)
            return false;
        const int ready = ::poll(channels, 2, left);
        if ((ready < 0 && errno == EINTR) || ready == 0)
            continue;
        if (ready < 0)
            return false;
        for (int i = 0; i < 2; ++i) {
            if (channels[i].fd < 0 || channels[i].revents == 0)
                continue;
            const ssize_t got = ::read(channels[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                channels[i].fd = -1;
                --open;
                continue;
            }
            targets[i]->append(buffer, int(got));
            if (targets[i]->size() > maxOutput)
                return false;
        }
    }
    return true;
}

// The exit status once the child has ended, or false when it has not by the deadline.
bool ended(pid_t pid, const Budget &budget, int *status)
{
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (budget.remaining() == 0)
            return false;
        const timespec pause {0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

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

SandboxedShell::Result SandboxedShell::check(Shell shell, const QByteArray &text) const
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

SandboxedShell::Result SandboxedShell::print(const QByteArray &text) const
{
    return run(Shell::Bash,
        {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("--restricted"),
            QStringLiteral("--pretty-print")},
        text);
}

SandboxedShell::Result SandboxedShell::run(
    Shell shell, const QStringList &options, const QByteArray &text) const
{
    Result result;
    const QByteArray executable = QFile::encodeName(program(shell));
    QString trampoline = program(Shell::Dash);
    if (trampoline.isEmpty())
        trampoline = program(Shell::Bash);
    if (executable.isEmpty() || trampoline.isEmpty())
        return result;
    const Descriptor input(raised(ShellFile::sealedMemoryFile("vutra-judged-text", text)));
    const Descriptor nothing(raised(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) != 0)
        err[0] = err[1] = -1;
    const Descriptor outRead(raised(out[0]));
    Descriptor outWrite(raised(out[1]));
    const Descriptor errRead(raised(err[0]));
    Descriptor errWrite(raised(err[1]));
    if (input.fd < 0 || nothing.fd < 0 || outRead.fd < 0 || outWrite.fd < 0 || errRead.fd < 0
        || errWrite.fd < 0)
        return result;

    QList<QByteArray> arguments {QFile::encodeName(trampoline), QByteArrayLiteral("-c"),
        limitsScript(deadline / 1000 + 1), QByteArrayLiteral("judged-shell"), executable};
    for (const QString &option : options)
        arguments << option.toLocal8Bit();
    arguments << QByteArrayLiteral("/dev/fd/3");
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    char path[] = "PATH=/nonexistent";
    char *envp[] = {path, nullptr};

    // Made without copying this process (a copy of a large or instrumented process
    // costs far more than the shell's whole run).
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    bool prepared = ::posix_spawn_file_actions_adddup2(&actions, nothing.fd, 0) == 0
        && ::posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1) == 0
        && ::posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2) == 0
        && ::posix_spawn_file_actions_adddup2(&actions, input.fd, 3) == 0
        && ::posix_spawn_file_actions_addclosefrom_np(&actions, 4) == 0
        && ::posix_spawn_file_actions_addchdir_np(&actions, "/") == 0
        && ::posix_spawnattr_setpgroup(&attributes, 0) == 0
        && ::posix_spawnattr_setsigmask(&attributes, &none) == 0
        && ::posix_spawnattr_setsigdefault(&attributes, &all) == 0
        && ::posix_spawnattr_setflags(
               &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)
            == 0;
    pid_t pid = -1;
    if (prepared)
        prepared = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), envp) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (!prepared)
        return result;
    outWrite.close();
    errWrite.close();

    const Budget budget(pid, deadline);
    int status = 0;
    const bool answered = collect(outRead.fd, errRead.fd, budget, &result.output, &result.errors)
        && ended(pid, budget, &status);
    if (!answered) {
        // The group is the child's own: nothing else is in it.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        result.output.clear();
        result.errors.clear();
        return result;
    }
    // 127: the shell could not be started; none of them says so of a text.
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    result.exitCode = result.finished ? WEXITSTATUS(status) : -1;
    return result;
}
