#include "profiles/reachcheck.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Safe in the command text of every shell family: no quote, blank or metacharacter.
bool isPlainPath(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^/[A-Za-z0-9/._+-]*$"));
    return plain.match(path).hasMatch();
}

} // namespace

ReachCheck::ReachCheck(QObject *parent) : QObject(parent), deadline(new QTimer(this))
{
    // One timer covers all three shells, so the deadline counts from the start of the check and
    // not per shell.
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, &ReachCheck::deadlinePassed);
}

ReachCheck::~ReachCheck()
{
    for (Probe &probe : probes) {
        if (probe.pid > 0)
            end(probe, Seen::Status::TimedOut);
    }
}

// The first character cannot be a digit: A_1 passes, 1A and A-B do not.
bool ReachCheck::isValidName(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valid.match(name).hasMatch();
}

bool ReachCheck::start(const Request &request)
{
    if (isRunning())
        return false;
    for (const QString &name : request.names) {
        if (!isValidName(name))
            return false;
    }
    current = request;
    nonce = "vutra" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    probes.clear();
    probes.reserve(3);
    const QString shellName = QFileInfo(request.shell).fileName();
    // A terminal starts the shell interactive; login(1) and sshd start it with "-"
    // before its name, which every shell family takes as a login. tcsh sets $prompt,
    // which csh files test to tell terminals from the rest, only where it reads its
    // commands as from a terminal: from its input, not from -c.
    const Reach::Shell shell = Reach::shellOf(request.shell);
    const bool cshFamily = shell == Reach::Shell::Tcsh || shell == Reach::Shell::Csh;
    probes.emplace_back();
    probes.back().context = Reach::Context::NewTerminal;
    if (cshFamily)
        spawn(probes.back(), request.shell, {request.shell, QStringLiteral("-i")}, true);
    else
        spawn(probes.back(), request.shell,
            {request.shell, QStringLiteral("-i"), QStringLiteral("-c")});
    probes.emplace_back();
    probes.back().context = Reach::Context::LoginShell;
    spawn(probes.back(), request.shell, {QLatin1Char('-') + shellName, QStringLiteral("-c")});
    probes.emplace_back();
    probes.back().context = Reach::Context::ShLogin;
    spawn(probes.back(), request.sh,
        {QLatin1Char('-') + QFileInfo(request.sh).fileName(), QStringLiteral("-c")});
    if (isRunning())
        deadline->start(request.deadlineMs);
    else
        QTimer::singleShot(0, this, &ReachCheck::finished);
    return true;
}

bool ReachCheck::isRunning() const
{
    for (const Probe &probe : probes) {
        if (probe.pid > 0)
            return true;
    }
    return false;
}

void ReachCheck::waitForFinished()
{
    // With no shell running the signal may already have gone out, and the loop would then have
    // nothing to end it.
    if (!isRunning())
        return;
    QEventLoop loop;
    connect(this, &ReachCheck::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

// A context without a probe, such as the desktop session, gives a default result with the status
// NotRun; so does a shell that is still running.
ReachCheck::Seen ReachCheck::seen(Reach::Context context) const
{
    for (const Probe &probe : probes) {
        if (probe.context == context)
            return probe.seen;
    }
    return {};
}

void ReachCheck::spawn(
    Probe &probe, const QString &program, const QStringList &arguments, bool commandAsInput)
{
    QString env = QStandardPaths::findExecutable(QStringLiteral("env"));
    if (!isPlainPath(env))
        env = QStringLiteral("env");
    // Markers around the environment, so that what the start-up files print is told
    // apart from it; the same text is valid in sh, bash, zsh and csh.
    const QString command = QStringLiteral("printf '%s\\0' %1-begin; %2 -0; printf '%s\\0' %1-end")
                                .arg(QString::fromLatin1(nonce), env);

    QList<QByteArray> argv;
    for (const QString &a : arguments)
        argv.append(QFile::encodeName(a));
    // The input of a shell that reads its command from there: the command, then its end.
    // It is written before the shell starts, so nothing waits on the shell to read it.
    int input = -1;
    if (commandAsInput) {
        // An interactive csh saves its history when it exits, where the files set
        // savehist: the check's command is not to end up in the user's history file.
        const QByteArray line = "unset savehist; " + command.toUtf8() + '\n';
        int in[2];
        if (pipe2(in, O_CLOEXEC) != 0) {
            probe.seen.status = Seen::Status::Failed;
            return;
        }
        const bool written
            = ::write(in[1], line.constData(), size_t(line.size())) == ssize_t(line.size());
        ::close(in[1]);
        if (!written) {
            ::close(in[0]);
            probe.seen.status = Seen::Status::Failed;
            return;
        }
        input = in[0];
    } else {
        argv.append(command.toUtf8());
    }
    QList<QByteArray> envp
        = {"HOME=" + QFile::encodeName(current.home), "USER=" + current.user.toUtf8(),
            "LOGNAME=" + current.user.toUtf8(), "SHELL=" + QFile::encodeName(current.shell),
            "TERM=dumb", "PATH=/usr/local/bin:/usr/bin:/bin"};

    std::vector<char *> argvp;
    for (QByteArray &a : argv)
        argvp.push_back(a.data());
    argvp.push_back(nullptr);
    std::vector<char *> envpp;
    for (QByteArray &e : envp)
        envpp.push_back(e.data());
    envpp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        if (input >= 0)
            ::close(input);
        probe.seen.status = Seen::Status::Failed;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray home = QFile::encodeName(current.home);
    posix_spawn_file_actions_addchdir_np(&actions, home.constData());
#if __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigfillset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    // A session of its own: its own process group, and no controlling terminal.
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const QByteArray path = QFile::encodeName(program);
    const int error
        = posix_spawn(&pid, path.constData(), &actions, &attributes, argvp.data(), envpp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (input >= 0)
        ::close(input);
    if (error != 0) {
        ::close(fds[0]);
        probe.seen.status = Seen::Status::Failed;
        return;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    probe.pid = pid;
    probe.fd = fds[0];
    probe.notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    const Reach::Context context = probe.context;
    connect(probe.notifier, &QSocketNotifier::activated, this, [this, context] {
        for (Probe &p : probes) {
            if (p.context == context && p.pid > 0)
                readFrom(p);
        }
    });
}

void ReachCheck::readFrom(Probe &probe)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(probe.fd, buffer, sizeof buffer);
        if (n > 0) {
            // The environment of one shell is small; a start-up file that floods the
            // pipe gets no more memory than this.
            if (probe.output.size() < 4 * 1024 * 1024)
                probe.output.append(buffer, int(n));
            // Past the limit the bytes are still read but dropped, so the shell does not block on
            // a full pipe. If the end marker is among them, the probe ends as Silent.
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // A background process from a start-up file can hold the pipe open, so the end marker
            // is enough and end of output is not awaited.
            if (probe.output.contains(nonce + "-end"))
                break;
            return;
        }
        break; // end of output
    }
    const QByteArray begin = nonce + "-begin" + '\0';
    const QByteArray endMark = nonce + "-end" + '\0';
    const int from = probe.output.indexOf(begin);
    const int to = from < 0 ? -1 : probe.output.indexOf(endMark, from + begin.size());
    if (from < 0 || to < 0) {
        end(probe, Seen::Status::Silent);
        return;
    }
    // Between the markers "A=1\0B=2\0" splits into A=1, B=2 and an empty entry, which the test on
    // eq skips.
    const QList<QByteArray> entries
        = probe.output.mid(from + begin.size(), to - from - begin.size()).split('\0');
    for (const QByteArray &entry : entries) {
        // Only the first equals sign divides: X=a=b gives the name X and the value a=b.
        const int eq = entry.indexOf('=');
        if (eq <= 0)
            continue;
        const QString name = QString::fromUtf8(entry.left(eq));
        // An asked name missing from the environment gets no entry, which tells it apart from one
        // with an empty value.
        if (current.names.contains(name))
            probe.seen.values.insert(name, QString::fromUtf8(entry.mid(eq + 1)));
    }
    end(probe, Seen::Status::Answered);
}

void ReachCheck::end(Probe &probe, Seen::Status status)
{
    if (probe.pid <= 0)
        return;
    // Whatever the start-up files left running in the group goes with the shell.
    ::kill(-pid_t(probe.pid), SIGKILL);
    // The group is signalled before the shell is reaped, because until then its id cannot pass to
    // another process.
    int ignored = 0;
    while (::waitpid(pid_t(probe.pid), &ignored, 0) < 0 && errno == EINTR) { }
    probe.pid = -1;
    // Removed before the descriptor is closed, so that it does not watch a number that is closed
    // or in use again.
    delete probe.notifier;
    probe.notifier = nullptr;
    ::close(probe.fd);
    probe.fd = -1;
    probe.output.clear();
    probe.seen.status = status;
    if (status != Seen::Status::Answered)
        probe.seen.values.clear();
    // This probe's pid is already reset, so it no longer counts. One that failed to start never
    // had a pid and does not hold up the signal.
    if (!isRunning()) {
        deadline->stop();
        emit finished();
    }
}

// Shells that have already ended keep their results; only those still running are marked as timed
// out.
void ReachCheck::deadlinePassed()
{
    for (Probe &probe : probes) {
        if (probe.pid > 0)
            end(probe, Seen::Status::TimedOut);
    }
}
