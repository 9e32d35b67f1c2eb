#include "app/qtsingleapplication.h"

#include "testsupport.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Only one copy runs per user and executable; later starts hand over and end.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void cleanup();
    void messageRaisesWindow();
    void secondStartOfExecutableExits();
    void killedCopyDoesNotBlock();
    void leftLockIsTakenOver_data();
    void leftLockIsTakenOver();
    void stuckCopyMakesLaterStartSayWhy();
    void copyEndingUnreadMakesLaterStartSayWhy();
    void twentyStartsLeaveOne();
    void otherUserCannotConnect();
    void fallbackRuntimeDirectory_data();
    void fallbackRuntimeDirectory();

private:
    QProcess *startEditor(const QProcessEnvironment &environment,
        const QStringList &asUser = QStringList(),
        QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    QString waitForLockOwner(qint64 pid, int timeoutMs, const QString &under = runtimeDir());
    int runToEnd(QProcess *process, int timeoutMs);
    static QString runtimeDir() { return qEnvironmentVariable("XDG_RUNTIME_DIR"); }
};

namespace {

constexpr uid_t otherUser = 65534;

// The command prefix that runs a program as the other user, or why there is none.
QStringList asOtherUser(QString *reason)
{
    if (::geteuid() != 0) {
        *reason = QStringLiteral("needs root, to run the editor as another user");
        return {};
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        *reason = QStringLiteral("setpriv is not installed");
        return {};
    }
    const QString id = QString::number(otherUser);
    const QStringList prefix {setpriv, QStringLiteral("--reuid=") + id,
        QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups"), QStringLiteral("--")};
    QProcess probe;
    probe.start(prefix.first(),
        prefix.mid(1) << QStringLiteral("test") << QStringLiteral("-x")
                      << QStringLiteral(VUTRA_EXECUTABLE));
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
        *reason = QStringLiteral("the other user cannot run ") + QStringLiteral(VUTRA_EXECUTABLE);
        return {};
    }
    return prefix;
}

QString userName(uid_t uid)
{
    const struct passwd *entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

struct Entry
{
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    bool operator==(const Entry &other) const
    {
        return exists == other.exists && mode == other.mode && owner == other.owner;
    }
};

Entry entry(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_mode, info.st_uid};
}

char *toString(const Entry &e)
{
    return QTest::toString(e.exists
            ? QStringLiteral("mode %1, owner %2").arg(QString::number(e.mode, 8)).arg(e.owner)
            : QStringLiteral("missing"));
}

// Exit codes of the intruder, a process of another user that tries to reach the copy.
enum Intrusion { Refused = 10, Dropped = 11, Answered = 12, NotOtherUser = 13 };

int intrude(int argc, char *argv[], const QString &serverName)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(otherUser) != 0 || ::setuid(otherUser) != 0
        || ::getuid() != otherUser)
        return NotOtherUser;
    QCoreApplication app(argc, argv);
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(5000))
        return Refused;
    // A well-formed message, as a later start of the same user sends it.
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << QByteArrayLiteral("raise");
    socket.write(payload);
    socket.waitForBytesWritten(5000);
    // The copy closes on a stranger at once, without reading; whether the message was
    // taken shows on the copy's side.
    if (socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000))
        return Dropped;
    return Answered;
}

} // namespace

void TestSingleInstance::cleanup()
{
    // No copy may outlive its test and hold the lock for the next one.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->kill();
        process->waitForFinished(10000);
        delete process;
    }
}

int TestSingleInstance::runToEnd(QProcess *process, int timeoutMs)
{
    // The running copy answers in this process's event loop: never block it.
    if (process->state() != QProcess::NotRunning) {
        QSignalSpy finished(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        if (!finished.wait(timeoutMs))
            return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
}

QString TestSingleInstance::waitForLockOwner(qint64 pid, int timeoutMs, const QString &under)
{
    // The lock file's first line is the process id of its owner. Links are not
    // followed: a planted one must not lead the search astray.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QDirIterator locks(under, {QStringLiteral("vutra-*.lock")}, QDir::Files | QDir::NoSymLinks,
            QDirIterator::Subdirectories);
        while (locks.hasNext()) {
            const QString lock = locks.next();
            if (TestSupport::readFile(lock).split('\n').value(0).toLongLong() == pid)
                return lock;
        }
        if (timer.elapsed() > timeoutMs)
            return QString();
        QTest::qWait(20);
    }
}

QProcess *TestSingleInstance::startEditor(const QProcessEnvironment &environment,
    const QStringList &asUser, QProcess::ProcessChannelMode channels)
{
    auto *process = new QProcess(this);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channels);
    const QStringList command = asUser + QStringList {QStringLiteral(VUTRA_EXECUTABLE)};
    process->start(command.first(), command.mid(1));
    return process;
}

void TestSingleInstance::messageRaisesWindow()
{
    auto *app = qobject_cast<QtSingleApplication *>(qApp);
    QVERIFY(app);
    QVERIFY(!app->isRunning());

    QMainWindow window;
    window.showMinimized();
    app->setActivationWindow(&window, true);
    QSignalSpy received(app, &QtSingleApplication::messageReceived);

    // Another start of this same executable: it must find this copy.
    QProcess second;
    second.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--send"), QStringLiteral("anything at all")});
    QCOMPARE(runToEnd(&second, 15000), 1);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("anything at all"));
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
    app->setActivationWindow(nullptr, false);
}

void TestSingleInstance::secondStartOfExecutableExits()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess *first = startEditor(environment);
    QVERIFY(first->waitForStarted());
    QVERIFY2(
        !waitForLockOwner(first->processId(), 15000).isEmpty(), "the first copy did not start");

    QTemporaryDir secondConfig;
    QProcessEnvironment secondEnvironment = environment;
    secondEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), secondConfig.path());
    QProcess *second = startEditor(secondEnvironment);
    QCOMPARE(runToEnd(second, 15000), 1);
    // The later start touched no settings.
    QVERIFY(QDir(secondConfig.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QCOMPARE(first->state(), QProcess::Running);

    first->kill();
    QVERIFY(first->waitForFinished(10000));
}

void TestSingleInstance::killedCopyDoesNotBlock()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess *first = startEditor(environment);
    QVERIFY(first->waitForStarted());
    QVERIFY(!waitForLockOwner(first->processId(), 15000).isEmpty());
    // Let it reach the event loop, listening, before it dies.
    QProcess *handover = startEditor(environment);
    QCOMPARE(runToEnd(handover, 15000), 1);
    first->kill(); // SIGKILL: leaves its lock file and socket behind
    QVERIFY(first->waitForFinished(10000));

    QProcess *next = startEditor(environment);
    QVERIFY(next->waitForStarted());
    QVERIFY2(!waitForLockOwner(next->processId(), 15000).isEmpty(),
        "the new copy did not take the lock");
    // The new copy must become the running one: a further start hands over to it.
    QProcess *probe = startEditor(environment);
    const int probeResult = runToEnd(probe, 20000);
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(probeResult, 1);

    next->kill();
    QVERIFY(next->waitForFinished(10000));
}

// Whatever a lock file holds, only a living copy holds the lock: a file left empty by
// a copy killed while it wrote it, garbage, a process that is gone or a process id
// that now belongs to another program, a file that cannot be read, somebody else's
// file or a link, and the next start takes the lock over.
void TestSingleInstance::leftLockIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("left");

    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    QVERIFY(gone.waitForStarted());
    const QByteArray gonePid = QByteArray::number(gone.processId());
    QVERIFY(gone.waitForFinished());
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();

    QTest::newRow("empty") << QByteArray() << "file";
    QTest::newRow("garbage") << QByteArray("\x7f"
                                           "ELF\0\0\xff\xfe no lock at all",
        24) << "file";
    QTest::newRow("process gone") << gonePid + "\nvutra-env-editor\n" + host + '\n' << "file";
    QTest::newRow("process id reused") << QByteArray::number(QCoreApplication::applicationPid())
            + '\n' + QCoreApplication::applicationName().toLocal8Bit() + '\n' + host
            + '\n' << "file";
    QTest::newRow("unreadable") << QByteArray("1\n") << "unreadable";
    QTest::newRow("another user's") << QByteArray() << "other user";
    QTest::newRow("dangling link") << QByteArray() << "link";
}

void TestSingleInstance::leftLockIsTakenOver()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, left);
    if (left == QLatin1String("other user") && ::geteuid() != 0)
        QSKIP("needs root, to give the lock file to another user");

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess *killed = startEditor(environment);
    QVERIFY(killed->waitForStarted());
    const QString lock = waitForLockOwner(killed->processId(), 15000);
    QVERIFY2(!lock.isEmpty(), "the first copy did not start");
    killed->kill();
    QVERIFY(killed->waitForFinished(10000));

    const QByteArray native = QFile::encodeName(lock);
    const QString target = runtimeDir() + QStringLiteral("/nowhere");
    QVERIFY(QFile::remove(lock));
    if (left == QLatin1String("link")) {
        QVERIFY(QFile::link(target, lock));
    } else {
        TestSupport::writeFile(lock, content);
        QCOMPARE(::chmod(native.constData(), left == QLatin1String("unreadable") ? 0 : 0600), 0);
        if (left == QLatin1String("other user"))
            QCOMPARE(::chown(native.constData(), otherUser, otherUser), 0);
    }

    QProcess *next = startEditor(environment);
    QVERIFY(next->waitForStarted());
    QCOMPARE(waitForLockOwner(next->processId(), 15000), lock);
    QProcess *probe = startEditor(environment);
    QCOMPARE(runToEnd(probe, 20000), 1);
    QCOMPARE(next->state(), QProcess::Running);
    // The lock is taken over, never written through the link.
    QVERIFY(!QFileInfo::exists(target));
}

// A copy that holds the lock but does not answer (stopped here) keeps a later start
// from opening a second window; that start ends with 1 and says why.
void TestSingleInstance::stuckCopyMakesLaterStartSayWhy()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess *stuck = startEditor(environment);
    QVERIFY(stuck->waitForStarted());
    const QString lock = waitForLockOwner(stuck->processId(), 15000);
    QVERIFY(!lock.isEmpty());
    QCOMPARE(runToEnd(startEditor(environment), 15000), 1);
    QCOMPARE(::kill(pid_t(stuck->processId()), SIGSTOP), 0);

    QProcess *later = startEditor(environment, QStringList(), QProcess::SeparateChannels);
    const int result = runToEnd(later, 20000);
    ::kill(pid_t(stuck->processId()), SIGCONT);
    QCOMPARE(result, 1);
    const QString said = QString::fromLocal8Bit(later->readAllStandardError());
    QVERIFY2(said.contains(lock), qPrintable(said));
    QVERIFY2(said.contains(QString::number(stuck->processId())), qPrintable(said));
}

// A copy that ends, or drops the connection, with the message unread did not take it:
// the later start ends with 1 and says why, as for a stopped copy. Here this test holds
// the lock and the socket, and closes the connection once the message has arrived.
void TestSingleInstance::copyEndingUnreadMakesLaterStartSayWhy()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess *first = startEditor(environment);
    QVERIFY(first->waitForStarted());
    const QString lock = waitForLockOwner(first->processId(), 15000);
    QVERIFY(!lock.isEmpty());
    first->kill();
    QVERIFY(first->waitForFinished(10000));

    const int held = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(held >= 0);
    const auto release = qScopeGuard([held]() { ::close(held); });
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    QCOMPARE(::pwrite(held, pid.constData(), size_t(pid.size()), 0), ssize_t(pid.size()));
    const QByteArray socketPath = QFile::encodeName(lock.chopped(5) + QStringLiteral(".socket"));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    QVERIFY(listener >= 0);
    const auto closeListener = qScopeGuard([listener]() { ::close(listener); });
    ::unlink(socketPath.constData());
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 4), 0);

    QProcess *later = startEditor(environment, QStringList(), QProcess::SeparateChannels);
    // Accepted, and closed once the message has arrived, without reading it.
    int connection = -1;
    QDeadlineTimer deadline(15000);
    while (connection < 0 && !deadline.hasExpired()) {
        connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            QTest::qWait(20);
    }
    QVERIFY(connection >= 0);
    pollfd message {connection, POLLIN, 0};
    QVERIFY(::poll(&message, 1, 15000) == 1);
    ::close(connection);

    QCOMPARE(runToEnd(later, 20000), 1);
    const QString said = QString::fromLocal8Bit(later->readAllStandardError());
    QVERIFY2(said.contains(lock), qPrintable(said));
    QVERIFY2(said.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(said));
}

// Twenty starts at once: one copy runs, every other hands over and ends with 1.
void TestSingleInstance::twentyStartsLeaveOne()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QList<QProcess *> starts;
    for (int i = 0; i < 20; ++i)
        starts << startEditor(environment);
    // Each later start gives up after its 5 s message time-out at the latest.
    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> running = starts;
    while (running.size() > 1 && clock.elapsed() < 60000) {
        for (QProcess *process : running) {
            if (process->state() == QProcess::NotRunning) {
                QCOMPARE(process->exitStatus(), QProcess::NormalExit);
                QCOMPARE(process->exitCode(), 1);
                running.removeOne(process);
            }
        }
        QTest::qWait(20);
    }
    QCOMPARE(running.size(), 1);
    QProcess *survivor = running.first();
    QVERIFY(!waitForLockOwner(survivor->processId(), 15000).isEmpty());
    // It still takes later starts.
    QProcess *later = startEditor(environment);
    QCOMPARE(runToEnd(later, 20000), 1);
    QCOMPARE(survivor->state(), QProcess::Running);
    survivor->kill();
    QVERIFY(survivor->waitForFinished(10000));
}

// A process of another user can neither reach the running copy nor raise it: the
// runtime directory keeps it out, and where that fails, the copy drops every
// connection that does not come from its own user.
void TestSingleInstance::otherUserCannotConnect()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to run the intruder as another user");
    auto *app = qobject_cast<QtSingleApplication *>(qApp);
    QVERIFY(!app->isRunning());
    // This process's socket: beside the lock file that names it as the owner.
    QString serverName;
    for (const QString &lock :
        QDir(runtimeDir()).entryList({QStringLiteral("vutra-*.lock")}, QDir::Files)) {
        const QString path = runtimeDir() + QLatin1Char('/') + lock;
        if (TestSupport::readFile(path).split('\n').value(0).toLongLong()
            == QCoreApplication::applicationPid())
            serverName = path.chopped(5) + QStringLiteral(".socket");
    }
    QVERIFY(QFileInfo::exists(serverName));

    QMainWindow window;
    window.showMinimized();
    app->setActivationWindow(&window, true);
    QSignalSpy received(app, &QtSingleApplication::messageReceived);
    auto intruder = [&]() {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--intrude"), serverName});
        return runToEnd(&process, 30000);
    };

    QCOMPARE(intruder(), int(Refused));

    // Open the way to the socket, as a careless set-up might.
    const QString session = QFileInfo(runtimeDir()).absolutePath();
    const QList<QPair<QString, QFile::Permissions>> opened {
        {session,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                | QFile::ExeOther},
        {runtimeDir(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                | QFile::ExeOther},
        {serverName, QFile::Permissions(0x7777)}};
    QList<QFile::Permissions> before;
    for (const auto &path : opened) {
        before << QFile::permissions(path.first);
        QVERIFY(QFile::setPermissions(path.first, path.second));
    }
    const int opening = intruder();
    for (int i = 0; i < opened.size(); ++i)
        QFile::setPermissions(opened.at(i).first, before.at(i));
    QCOMPARE(opening, int(Dropped));

    QTest::qWait(100);
    QCOMPARE(received.count(), 0);
    QVERIFY(window.windowState() & Qt::WindowMinimized);
    app->setActivationWindow(nullptr, false);
}

// Without XDG_RUNTIME_DIR the lock and the socket go into a directory of the program's
// own in the temporary directory, created private. What another user, or a link, put
// at its name (or at the name Qt itself would use) is refused and left as it is; the
// start goes on with a private directory in the user's cache, and starts even when
// there is none, saying why.
void TestSingleInstance::fallbackRuntimeDirectory_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("otherEditor"); // the editor runs as the other user
    QTest::addColumn<QString>("lockUnder"); // "tmp", "cache" or "" for none

    QTest::newRow("nothing planted") << "" << false << "tmp";
    QTest::newRow("links") << "links" << false << "cache";
    QTest::newRow("directories of another user") << "directories" << true << "cache";
    QTest::newRow("root, directories of another user") << "directories" << false << "cache";
    QTest::newRow("no private directory at all") << "links, no cache" << false << "";
}

void TestSingleInstance::fallbackRuntimeDirectory()
{
    QFETCH(QString, planted);
    QFETCH(bool, otherEditor);
    QFETCH(QString, lockUnder);
    QString reason;
    const QStringList asUser = otherEditor ? asOtherUser(&reason) : QStringList();
    if (otherEditor && asUser.isEmpty())
        QSKIP(qPrintable(reason));
    const bool plantsForOther = planted == QLatin1String("directories");
    if (plantsForOther && !otherEditor && ::geteuid() != 0)
        QSKIP("needs root, to plant directories of another user");

    // A session of the editor's user, with a temporary directory like /tmp.
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/vutra-XXXXXX"));
    QVERIFY(base.isValid());
    const uid_t editorUser = otherEditor ? otherUser : ::geteuid();
    const QString tmp = base.path() + QStringLiteral("/tmp");
    const QString cache = base.path() + QStringLiteral("/cache");
    for (const char *sub : {"tmp", "cache", "home", "config", "root/etc"})
        QVERIFY(QDir().mkpath(base.path() + QLatin1Char('/') + QLatin1String(sub)));
    QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
    for (const char *own : {"cache", "home", "config"}) {
        const QByteArray path
            = QFile::encodeName(base.path() + QLatin1Char('/') + QLatin1String(own));
        QCOMPARE(::chmod(path.constData(), 0700), 0);
        if (otherEditor)
            QCOMPARE(::chown(path.constData(), otherUser, otherUser), 0);
    }

    // At the program's own name and at the name Qt's fallback takes.
    const QStringList names {tmp + QStringLiteral("/vutra-runtime-") + QString::number(editorUser),
        tmp + QStringLiteral("/runtime-") + userName(editorUser)};
    const QString linkTarget = base.path() + QStringLiteral("/target");
    QVERIFY(QDir().mkdir(linkTarget));
    QCOMPARE(::chmod(QFile::encodeName(linkTarget).constData(), 0755), 0);
    for (const QString &name : names) {
        const QByteArray native = QFile::encodeName(name);
        if (planted.startsWith(QLatin1String("links"))) {
            QVERIFY(QFile::link(linkTarget, name));
        } else if (plantsForOther) {
            QVERIFY(QDir().mkdir(name));
            // A directory the editor's user may not write, of some other user.
            QCOMPARE(::chmod(native.constData(), otherEditor ? 0755 : 0777), 0);
            if (!otherEditor)
                QCOMPARE(::chown(native.constData(), otherUser, otherUser), 0);
        }
    }
    QList<Entry> before;
    for (const QString &path : names + QStringList {linkTarget})
        before << entry(path);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("HOME"), base.path() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), base.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("VUTRA_SYSTEM_ROOT"), base.path() + QStringLiteral("/root"));
    if (planted.endsWith(QLatin1String("no cache"))) {
        // A file where the cache should be: no directory can be made in it.
        TestSupport::writeFile(base.path() + QStringLiteral("/cachefile"), "");
        environment.insert(
            QStringLiteral("XDG_CACHE_HOME"), base.path() + QStringLiteral("/cachefile"));
    } else {
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    }

    QProcess *editor = startEditor(environment, asUser, QProcess::SeparateChannels);
    QVERIFY(editor->waitForStarted());
    if (lockUnder.isEmpty()) {
        // It says why it cannot guard against a second copy, and starts all the same.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += editor->readAllStandardError()).contains("no private directory"), 15000);
        QTest::qWait(500);
        QCOMPARE(editor->state(), QProcess::Running);
    } else {
        const QString lock = waitForLockOwner(editor->processId(), 15000, base.path());
        QVERIFY2(!lock.isEmpty(), editor->readAllStandardError().constData());
        const QString directory = QFileInfo(lock).absolutePath();
        QVERIFY2(directory.startsWith(lockUnder == QLatin1String("tmp") ? tmp : cache),
            qPrintable(directory));
        QCOMPARE(entry(directory), (Entry {true, S_IFDIR | 0700, editorUser}));
        QProcess *probe = startEditor(environment, asUser);
        QCOMPARE(runToEnd(probe, 20000), 1);
        QCOMPARE(editor->state(), QProcess::Running);
    }
    if (planted.isEmpty())
        return;
    // Nothing planted was used or changed, nor what a link points to.
    QList<Entry> after;
    for (const QString &path : names + QStringList {linkTarget})
        after << entry(path);
    QCOMPARE(after, before);
    for (const QString &path : names + QStringList {linkTarget}) {
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QVERIFY2(QDir(path).isEmpty(
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                qPrintable(path));
    }
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--intrude") == 0)
        return intrude(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && qstrcmp(argv[1], "--send") == 0) {
        QtSingleApplication app(argc, argv);
        if (!app.isRunning())
            return 3;
        return app.sendMessage(QString::fromLocal8Bit(argv[2]), 5000) ? 1 : 2;
    }
    TestSupport::isolateProcess();
    QtSingleApplication app(argc, argv);
    TestSupport::watchModals();
    TestSingleInstance tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_singleinstance.moc"
