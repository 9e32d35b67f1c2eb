#include "profiles/sandboxedshell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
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

// The text in an anonymous file that nobody can change any more. Filled through a
// mapping, so that not one write() is made for it.
int sealedFile(const QByteArray &text)
{
    const int fd = ::memfd_create("vutra-judged-text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    bool filled = ::ftruncate(fd, off_t(text.size())) == 0;
    if (filled && !text.isEmpty()) {
        void *map = ::mmap(nullptr, size_t(text.size()), PROT_WRITE, MAP_SHARED, fd, 0);
        filled = map != MAP_FAILED;
        if (filled) {
            std::memcpy(map, text.constData(), size_t(text.size()));
            ::munmap(map, size_t(text.size()));
        }
    }
    if (!filled
        || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL)
            != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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

// In the child, between fork and exec.
void confine(rlim_t cpuSeconds)
{
    lower(RLIMIT_CORE, 0);
    lower(RLIMIT_FSIZE, 0);
    lower(RLIMIT_CPU, cpuSeconds);
    lower(RLIMIT_AS, rlim_t(4) << 30);
    // bash parses nested constructs by recursion: a file nested 200,000 deep needs far
    // more stack than the usual 8 MB.
    rlimit stack {};
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
        const rlim_t wanted = rlim_t(1) << 30;
        stack.rlim_cur = stack.rlim_max == RLIM_INFINITY ? wanted : qMin(stack.rlim_max, wanted);
        ::setrlimit(RLIMIT_STACK, &stack);
    }
}

int remaining(const QElapsedTimer &clock, int deadline)
{
    return int(qMax<qint64>(0, deadline - clock.elapsed()));
}

// Reads both channels to their end; false at the deadline or beyond the size limit.
bool collect(int out, int err, const QElapsedTimer &clock, int deadline, QByteArray *output,
    QByteArray *errors)
{
    pollfd channels[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    QByteArray *targets[2] = {output, errors};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        const int ready = ::poll(channels, 2, remaining(clock, deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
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
bool ended(pid_t pid, const QElapsedTimer &clock, int deadline, int *status)
{
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (remaining(clock, deadline) == 0)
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
    if (executable.isEmpty())
        return result;
    const Descriptor input(sealedFile(text));
    const Descriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) != 0)
        err[0] = err[1] = -1;
    const Descriptor outRead(out[0]);
    Descriptor outWrite(out[1]);
    const Descriptor errRead(err[0]);
    Descriptor errWrite(err[1]);
    if (input.fd < 0 || nothing.fd < 0 || outRead.fd < 0 || errRead.fd < 0)
        return result;

    // Everything the child needs is made before the fork: after it, only calls that
    // are safe in the child of a process with threads.
    QList<QByteArray> arguments {executable};
    for (const QString &option : options)
        arguments << option.toLocal8Bit();
    arguments << QByteArrayLiteral("/dev/fd/3");
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    char path[] = "PATH=/nonexistent";
    char *envp[] = {path, nullptr};
    const int sources[] = {nothing.fd, outWrite.fd, errWrite.fd, input.fd};
    const rlim_t seconds = rlim_t(deadline / 1000 + 1);

    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        ::setpgid(0, 0);
        // Out of the way of 0 to 3 first, where any of them may stand now.
        int moved[4];
        for (int i = 0; i < 4; ++i) {
            moved[i] = ::fcntl(sources[i], F_DUPFD_CLOEXEC, 10);
            if (moved[i] < 0)
                ::_exit(127);
        }
        for (int i = 0; i < 4; ++i) {
            if (::dup2(moved[i], i) < 0)
                ::_exit(127);
        }
        ::close_range(4, ~0U, 0);
        if (::chdir("/") != 0)
            ::_exit(127);
        confine(seconds);
        ::execve(executable.constData(), argv.data(), envp);
        ::_exit(127);
    }
    ::setpgid(pid, pid); // as the child does, whichever comes first
    outWrite.close();
    errWrite.close();

    QElapsedTimer clock;
    clock.start();
    int status = 0;
    const bool answered
        = collect(outRead.fd, errRead.fd, clock, deadline, &result.output, &result.errors)
        && ended(pid, clock, deadline, &status);
    if (!answered) {
        // The group is the child's own: nothing else is in it.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        result.output.clear();
        result.errors.clear();
        return result;
    }
    // 127: the shell could not be started (see above); none of them says so of a text.
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    result.exitCode = result.finished ? WEXITSTATUS(status) : -1;
    return result;
}
