#include "app/qtsingleapplication.h"

#include "testsupport.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <unistd.h>

// Only one copy runs per user and executable; later starts hand over and end.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void messageRaisesWindow();
    void secondStartOfExecutableExits();
    void killedCopyDoesNotBlock();
    void twentyStartsLeaveOne();
    void otherUserCannotConnect();

private:
    void cleanup();
    QProcess *startEditor(const QProcessEnvironment &environment);
    bool waitForLockOwner(qint64 pid, int timeoutMs);
    int runToEnd(QProcess *process, int timeoutMs);
};

namespace {

QString runtimeDir()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

constexpr uid_t otherUser = 65534;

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

bool TestSingleInstance::waitForLockOwner(qint64 pid, int timeoutMs)
{
    // The lock file's first line is the process id of its owner.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QStringList locks
            = QDir(runtimeDir()).entryList({QStringLiteral("vutra-*.lock")}, QDir::Files);
        for (const QString &lock : locks) {
            const QByteArray content
                = TestSupport::readFile(runtimeDir() + QLatin1Char('/') + lock);
            if (content.split('\n').value(0).toLongLong() == pid)
                return true;
        }
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
}

QProcess *TestSingleInstance::startEditor(const QProcessEnvironment &environment)
{
    auto *process = new QProcess(this);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(VUTRA_EXECUTABLE), QStringList());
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
    QVERIFY2(waitForLockOwner(first->processId(), 15000), "the first copy did not start");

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
    QVERIFY(waitForLockOwner(first->processId(), 15000));
    // Let it reach the event loop, listening, before it dies.
    QProcess *handover = startEditor(environment);
    QCOMPARE(runToEnd(handover, 15000), 1);
    first->kill(); // SIGKILL: leaves its lock file and socket behind
    QVERIFY(first->waitForFinished(10000));

    QProcess *next = startEditor(environment);
    QVERIFY(next->waitForStarted());
    QVERIFY2(waitForLockOwner(next->processId(), 15000), "the new copy did not take the lock");
    // The new copy must become the running one: a further start hands over to it.
    QProcess *probe = startEditor(environment);
    const int probeResult = runToEnd(probe, 20000);
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(probeResult, 1);

    next->kill();
    QVERIFY(next->waitForFinished(10000));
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
    QVERIFY(waitForLockOwner(survivor->processId(), 15000));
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

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--intrude") == 0)
        return intrude(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && qstrcmp(argv[1], "--send") == 0) {
        QtSingleApplication app(argc, argv, true);
        if (!app.isRunning())
            return 3;
        return app.sendMessage(QString::fromLocal8Bit(argv[2]), 5000) ? 1 : 2;
    }
    TestSupport::isolateProcess();
    QtSingleApplication app(argc, argv, true);
    TestSupport::watchModals();
    TestSingleInstance tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_singleinstance.moc"
