/*
 * Starts the editor twice as a child process and judges it by its exit code and the files it
 * leaves. runEditor() turns each way a run can end into one number, and the test gives each run
 * its scenario through environment variables. The second run depends on the first, whose saved
 * start-up file is where the Origin must come from.
 */
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The real executable, driven from inside by a generic plugin, in its own home
// and settings store: a variable added and saved reaches the user's start-up file,
// and the next session shows that file as its Origin.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }
    void init() { TestSupport::resetSession(); }
    void addSaveAndStartAgain();

private:
    int runEditor(const QProcessEnvironment &environment);
};

// Returns the exit code, or a negative number for a run without one: -1 if it did not start, -2 if
// it was killed after 90 seconds, -3 if it crashed.
int TestEndToEnd::runEditor(const QProcessEnvironment &environment)
{
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start(QStringLiteral(VUTRA_EXECUTABLE), QStringList());
    if (!editor.waitForStarted())
        return -1;
    if (!editor.waitForFinished(90000)) {
        editor.kill();
        // Waits for the kill to take effect, so the QProcess is not destroyed while its child is
        // running.
        editor.waitForFinished();
        return -2;
    }
    return editor.exitStatus() == QProcess::NormalExit ? editor.exitCode() : -3;
}

void TestEndToEnd::addSaveAndStartAgain()
{
    const QString home = TestSupport::home();
    const QString bashrc = home + QStringLiteral("/.bashrc");
    TestSupport::writeFile(bashrc, "# my settings\nalias ll='ls -l'\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("LOGNAME"), QStringLiteral("tester"));
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VUTRA_E2E_PLUGIN_PATH));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vutrae2edriver"));

    QProcessEnvironment first = environment;
    first.insert(
        QStringLiteral("VUTRA_E2E_SCENARIO"), QStringLiteral("add:VUTRA_E2E_GREETING=hello world"));
    QCOMPARE(runEditor(first), 0);
    // The new line goes in front of the existing text, which stays unchanged, and the value is
    // quoted because of its blank.
    QCOMPARE(TestSupport::readFile(bashrc),
        QByteArray("export VUTRA_E2E_GREETING=\"hello world\"\n"
                   "# my settings\nalias ll='ls -l'\n"));

    // The next session has the variable; its Origin is now the user's file.
    const QString dump = home + QStringLiteral("/table.tsv");
    QProcessEnvironment second = environment;
    // No shell runs the start-up file between the sessions, so the test sets the variable itself.
    second.insert(QStringLiteral("VUTRA_E2E_GREETING"), QStringLiteral("hello world"));
    second.insert(QStringLiteral("VUTRA_E2E_SCENARIO"), QStringLiteral("dump"));
    second.insert(QStringLiteral("VUTRA_E2E_OUTPUT"), dump);
    QCOMPARE(runEditor(second), 0);
    const QList<QByteArray> lines = TestSupport::readFile(dump).split('\n');
    QVERIFY(lines.contains("VUTRA_E2E_GREETING\t" + QFile::encodeName(bashrc)));
}

VUTRA_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
