#include "app/qtsingleapplication.h"

#include "testsupport.h"

#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Only one copy runs per user and executable; later starts hand over and end.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void messageRaisesWindow_data();
    void messageRaisesWindow();
    void secondStartOfExecutableExits();
    void killedCopyDoesNotBlock();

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

void TestSingleInstance::messageRaisesWindow_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("short") << QStringLiteral("anything at all");
    QTest::newRow("longer than one read") << QString(20000, QLatin1Char('x'));
    QTest::newRow("non-ASCII") << QString::fromUtf8("gr\xc3\xbc\xc3\x9f dich");
}

void TestSingleInstance::messageRaisesWindow()
{
    QFETCH(QString, message);
    auto *app = qobject_cast<QtSingleApplication *>(qApp);
    QVERIFY(app);
    QVERIFY(!app->isRunning());

    QMainWindow window;
    window.showMinimized();
    app->setActivationWindow(&window, true);
    QSignalSpy received(app, &QtSingleApplication::messageReceived);

    // Another start of this same executable: it must find this copy.
    QProcess second;
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--send"), message});
    QCOMPARE(runToEnd(&second, 15000), 1);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), message);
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

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--send") == 0) {
        QtSingleApplication app(argc, argv, true);
        if (!app.isRunning())
            return 3;
        return app.sendMessage(QString::fromLocal8Bit(argv[2]), 5000) ? 1 : 2;
    }
    TestSupport::isolateProcess();
    QtSingleApplication app(argc, argv, true);
    TestSingleInstance tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_singleinstance.moc"
