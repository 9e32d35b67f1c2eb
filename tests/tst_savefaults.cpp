#include "model/evemodel.h"
#include "profiles/backupstore.h"
#include "profiles/fileeditor.h"
#include "profiles/quoting.h"
#include "profiles/safefile.h"
#include "profiles/systempaths.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Saves under faults: killed at any moment, system calls that fail, files and
// directories that may not be written, files changed by someone else. Each save runs
// the real EveModel::saveChanges, in the helper process savechange where it must be
// killed or traced.

namespace {

const QString faultName = QStringLiteral("VUTRA_FAULT");

// Where a save goes: the user's file, the system file (for root, Scope "global"), or
// the fixed fallback in /tmp.
struct Target
{
    QString path;
    bool system = false;
    mode_t mode = 0644;
};

Target target(const QString &kind)
{
    if (kind == QLatin1String("system"))
        return {SystemPaths::bashBashrc(), true, 0644};
    if (kind == QLatin1String("fallback"))
        return {SystemPaths::localFallback(), false, 0600};
    return {TestSupport::home() + QStringLiteral("/.bashrc"), false, 0644};
}

const QByteArray original = "# written by hand\n"
                            "export PATH=$HOME/bin:$PATH\n"
                            "export VUTRA_FAULT=old # keep this comment\n"
                            "alias ll='ls -l'\n";

void writeTarget(const Target &target, const QByteArray &content)
{
    TestSupport::writeFile(target.path, content);
    QCOMPARE(::chmod(QFile::encodeName(target.path).constData(), target.mode), 0);
}

QByteArray rewritten(const QByteArray &content, const QString &name, const QString &value)
{
    ShellFile::FileEditor editor(content);
    editor.rewrite(name, ShellFile::quoted(value));
    return editor.content();
}

mode_t modeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Every name in a directory, hidden ones included: shows temporary files left behind.
QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString directoryOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The helper's own home: what its model does at construction stays out of the
// directories under test.
QString helperHome()
{
    const QString home = TestSupport::systemRoot() + QStringLiteral("/helper-home");
    QDir().mkpath(home);
    return home;
}

struct HelperRun
{
    bool finished = false; // ended by itself, not by a signal or the time-out
    bool killed = false; // by SIGKILL, directly or as the tracer passes it on
    int exitCode = -1;
    QStringList report; // "key=value" lines
    QStringList warnings;

    QString value(const QString &key) const
    {
        for (const QString &line : report) {
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        }
        return QStringLiteral("<missing>");
    }
};

QProcessEnvironment helperEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), helperHome());
    return environment;
}

QStringList helperArguments(const Target &target, const QString &value, const QString &report)
{
    QStringList arguments {target.path, faultName, value, QStringLiteral("--report"), report};
    if (target.system)
        arguments << QStringLiteral("--system");
    return arguments;
}

// Runs the helper behind `prefix` (a tracer, say), to its end.
HelperRun runHelper(const QStringList &prefix, const QStringList &arguments)
{
    const QString report = TestSupport::systemRoot() + QStringLiteral("/report");
    QFile::remove(report);
    QStringList command = prefix;
    command << QStringLiteral(VUTRA_SAVE_HELPER) << arguments;
    QProcessEnvironment environment = helperEnvironment();
    // LeakSanitizer cannot work in a traced process (sanitizer builds only).
    if (!prefix.isEmpty() && prefix.first().endsWith(QLatin1String("strace")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(command.takeFirst(), command);
    HelperRun run;
    if (!helper.waitForFinished(60000)) {
        helper.kill();
        helper.waitForFinished();
        return run;
    }
    run.finished = helper.exitStatus() == QProcess::NormalExit;
    run.exitCode = helper.exitCode();
    run.killed = !run.finished || run.exitCode == 128 + SIGKILL;
    for (const QString &line :
        QString::fromUtf8(TestSupport::readFile(report)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("warning=")))
            run.warnings << line.mid(8);
        else if (!line.isEmpty())
            run.report << line;
    }
    return run;
}

QString saveWarning(const QString &path)
{
    return QStringLiteral("Couldn't open file %1 for saving variable %2").arg(path, faultName);
}

// What a save that writes into the fallback in /tmp tells beside its usual texts.
QStringList writtenNote(const Target &target)
{
    if (target.path != SystemPaths::localFallback())
        return QStringList();
    return {QStringLiteral("Variables %1 were saved in %2, which no shell reads: they apply to "
                           "no session until their definitions are copied into a start-up file.")
                .arg(faultName, target.path)};
}

// A process killed while QSettings writes its lock file leaves it empty, and Qt then
// waits 30 s for it to grow stale; the kill tests remove it right away.
void removeSettingsLocks()
{
    QDirIterator it(TestSupport::configHome(), {QStringLiteral("*.lock")},
        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

// Back to the state of a first save: no backups kept, no settings stored. Each kept
// or stored already would spare a save some of its system calls.
void forgetEarlierSaves()
{
    QDir(BackupStore::defaultDirectory()).removeRecursively();
    QDirIterator it(TestSupport::configHome(), {QStringLiteral("*.conf")},
        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

// --- strace ---

// The helper alone, not the processes it starts: the shells that judge an edit read
// the file in processes of their own, and a fault meant for the save must not hit them.
QStringList straceInjecting(const QString &strace, const QString &inject)
{
    return {strace, QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
        QStringLiteral("-e"), QStringLiteral("inject=") + inject};
}

// How often a save calls each system call that matters, all told and up to the first
// call that works on the target file (its temporary file included).
struct SystemCalls
{
    QHash<QString, int> total;
    QHash<QString, int> firstOnTarget;
};

const QStringList interesting = {QStringLiteral("write"), QStringLiteral("fsync"),
    QStringLiteral("fdatasync"), QStringLiteral("linkat"), QStringLiteral("rename")};

SystemCalls traceSave(const QString &strace, const Target &target)
{
    const QString log = TestSupport::systemRoot() + QStringLiteral("/strace.log");
    runHelper({strace, QStringLiteral("-qq"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                  QStringLiteral("trace=openat,close,") + interesting.join(QLatin1Char(','))},
        helperArguments(target, QStringLiteral("traced"), QStringLiteral("/dev/null")));
    // Descriptors of the target and of temporary files in its directory.
    const QString file = QLatin1Char('"') + target.path + QLatin1Char('"');
    const QString directory = QLatin1Char('"') + directoryOf(target.path) + QLatin1Char('"');
    const QRegularExpression call(QStringLiteral("^(\\w+)\\((\\d*)(.*)\\)\\s+= (-?\\d+)"));
    QSet<QString> own;
    SystemCalls calls;
    for (const QString &line :
        QString::fromUtf8(TestSupport::readFile(log)).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = call.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        const QString result = match.captured(4);
        if (name == QLatin1String("openat")) {
            if (line.contains(file)
                || (line.contains(directory) && line.contains(QLatin1String("O_TMPFILE"))))
                own.insert(result);
            continue;
        }
        if (name == QLatin1String("close")) {
            own.remove(match.captured(2));
            continue;
        }
        const int count = ++calls.total[name];
        const bool onTarget = name == QLatin1String("linkat") || name == QLatin1String("rename")
            ? line.contains(target.path)
            : own.contains(match.captured(2));
        if (onTarget && !calls.firstOnTarget.contains(name))
            calls.firstOnTarget.insert(name, count);
    }
    return calls;
}

// --- Dropping the rights that let root write anything ---

QStringList withoutOverride(QString *reason)
{
    if (::geteuid() != 0)
        return {};
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        *reason = QStringLiteral("setpriv is not installed: root cannot be denied a write");
        return {QString()};
    }
    const QStringList prefix {setpriv,
        QStringLiteral("--bounding-set=-dac_override,-dac_read_search,-fowner,-linux_immutable"),
        QStringLiteral("--")};
    QProcess probe;
    probe.start(prefix.first(), prefix.mid(1) << QStringLiteral("true"));
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
        *reason = QStringLiteral("setpriv cannot drop capabilities here: ")
            + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        return {QString()};
    }
    return prefix;
}

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void killedMidSave();
    void killedAtEachSystemCall_data();
    void killedAtEachSystemCall();
    void failingSystemCalls_data();
    void failingSystemCalls();
    void failingBackup_data();
    void failingBackup();
    void permissionDenied_data();
    void permissionDenied();
    void changedBehindItsBack_data();
    void changedBehindItsBack();
};

void TestSaveFaults::init()
{
    TestSupport::resetSession();
}

// A quarter-megabyte start-up file, saved again and again by processes that are killed
// at random moments of their save: the file always holds the old or the new content,
// whole.
void TestSaveFaults::killedMidSave()
{
    const QString directory = TestSupport::home() + QStringLiteral("/kill");
    const Target file {directory + QStringLiteral("/.bashrc"), false, 0640};
    // The file around the one definition the saves change.
    // Reserved whole, as a QStringBuilder "+=" grows a buffer only to the exact new size.
    // A quarter of a megabyte, so that a kill often lands inside the write, but of few
    // commands: the shells judge a save command by command, and with one on every short
    // line the judging, which writes nothing, took most of each round; on a busy machine
    // the 200 rounds outlasted the test's time limit. Long comments make up the bulk.
    const int size = 1 << 18;
    const QByteArray notes = QByteArray(" Kept by hand, see the manual of the tool;").repeated(20);
    QByteArray before;
    QByteArray after;
    before.reserve(size);
    after.reserve(size);
    for (int i = 0; before.size() + after.size() < size; ++i) {
        QByteArray &part = i < 150 ? before : after;
        part += "# section " + QByteArray::number(i) + ": settings of one tool or another." + notes
            + '\n';
        part += "export TOOL_" + QByteArray::number(i) + "_HOME=/opt/tool/" + QByteArray::number(i)
            + '\n';
        part += "alias t" + QByteArray::number(i) + "='tool --verbose " + QByteArray::number(i)
            + "'\n";
    }
    auto withValue = [&](const QString &value) -> QByteArray {
        return before + "export VUTRA_FAULT=" + value.toUtf8() + '\n' + after;
    };
    QByteArray content = withValue(QStringLiteral("start"));
    QCOMPARE(
        rewritten(content, faultName, QStringLiteral("next")), withValue(QStringLiteral("next")));
    writeTarget(file, content);

    // How long a save takes here, from "saving" to "saved".
    qint64 took = 0;
    auto runOnce = [&](const QString &value, int killAfterUs) -> bool {
        QProcess helper;
        helper.setProcessEnvironment(helperEnvironment());
        helper.start(QStringLiteral(VUTRA_SAVE_HELPER), {file.path, faultName, value});
        auto readLine = [&helper]() {
            while (!helper.canReadLine()) {
                if (!helper.waitForReadyRead(20000))
                    return QByteArray();
            }
            return helper.readLine();
        };
        if (readLine() != "saving\n")
            return false;
        QElapsedTimer clock;
        clock.start();
        if (killAfterUs >= 0) {
            // A save that ends before its kill ends the round: sleeping out the rest of
            // the delay only made every round as long as the longest.
            const bool ended = killAfterUs >= 1000 && helper.waitForFinished(killAfterUs / 1000);
            if (!ended) {
                const qint64 left = killAfterUs - clock.nsecsElapsed() / 1000;
                if (left > 0)
                    QThread::usleep(ulong(left));
                helper.kill();
            }
        } else {
            if (readLine() != "saved\n")
                return false;
            took = clock.nsecsElapsed() / 1000;
        }
        if (helper.state() != QProcess::NotRunning && !helper.waitForFinished(20000)) {
            helper.kill();
            helper.waitForFinished();
            return false;
        }
        removeSettingsLocks();
        return true;
    };
    // The middle of three, so that one save slowed by a busy machine does not stretch
    // every round after it.
    std::array<qint64, 3> calibrations {};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(runOnce(QStringLiteral("calibration") + QString::number(i), -1));
        calibrations[size_t(i)] = took;
        content = withValue(QStringLiteral("calibration") + QString::number(i));
        QCOMPARE(TestSupport::readFile(file.path), content);
    }
    std::sort(calibrations.begin(), calibrations.end());
    const qint64 window = calibrations[1];

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int keptOld = 0;
    int tookNew = 0;
    int leftovers = 0;
    for (int round = 0; round < 200; ++round) {
        const QString value = QStringLiteral("round%1").arg(round);
        const QByteArray next = withValue(value);
        const int delay = int(random.bounded(quint32(window * 12 / 10 + 1)));
        QVERIFY2(runOnce(value, delay),
            qPrintable(QStringLiteral("round %1 (seed %2) did not end").arg(round).arg(seed)));
        const QByteArray now = TestSupport::readFile(file.path);
        QVERIFY2(now == content || now == next,
            qPrintable(QStringLiteral("round %1, killed after %2 us (seed %3): the file is "
                                      "neither the old nor the new one (%4 bytes)")
                           .arg(round)
                           .arg(delay)
                           .arg(seed)
                           .arg(now.size())));
        QCOMPARE(modeOf(file.path), file.mode);
        (now == content ? keptOld : tookNew) += 1;
        content = now;
        // Killed between linking the finished temporary file and renaming it, a save
        // leaves that file beside the original.
        for (const QString &name : entries(directory)) {
            if (name != QLatin1String(".bashrc")) {
                ++leftovers;
                QFile::remove(directory + QLatin1Char('/') + name);
            }
        }
    }
    qInfo("200 kills within %lld us of the save (seed %u): %d kept the old file, %d had the "
          "new one, %d left a temporary file",
        window, seed, keptOld, tookNew, leftovers);
    // Both outcomes show that the kills landed inside the saves.
    QVERIFY(keptOld > 0);
    QVERIFY(tookNew > 0);
}

void TestSaveFaults::killedAtEachSystemCall_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("user file") << "user";
    QTest::newRow("system file") << "system";
    QTest::newRow("fallback") << "fallback";
}

// Killed at each write, sync, link and rename of a save, one after the other.
void TestSaveFaults::killedAtEachSystemCall()
{
    QFETCH(QString, kind);
    QString reason;
    const QString strace = TestSupport::strace(&reason);
    if (strace.isEmpty())
        QSKIP(qPrintable(reason));
    const Target file = target(kind);
    writeTarget(file, original);
    const SystemCalls calls = traceSave(strace, file);
    QVERIFY2(calls.firstOnTarget.value(QStringLiteral("fsync")) > 0, "the save was not traced");

    QByteArray content = TestSupport::readFile(file.path);
    int points = 0;
    for (const QString &name : interesting) {
        for (int when = 1; when <= calls.total.value(name); ++when) {
            const QString value = QStringLiteral("%1-%2").arg(name).arg(when);
            const QByteArray next = rewritten(content, faultName, value);
            const QStringList before = entries(directoryOf(file.path));
            // Each run makes the system calls of the traced one.
            forgetEarlierSaves();
            const HelperRun run
                = runHelper(straceInjecting(strace,
                                QStringLiteral("%1:signal=SIGKILL:when=%2").arg(name).arg(when)),
                    helperArguments(file, value, QStringLiteral("/dev/null")));
            QVERIFY2(run.killed, qPrintable(value + QStringLiteral(": not killed")));
            removeSettingsLocks();
            const QByteArray now = TestSupport::readFile(file.path);
            QVERIFY2(now == content || now == next, qPrintable(value));
            // A backup cut short is never offered; one that is offered is whole.
            const BackupStore store;
            for (const BackupStore::Version &version : store.versions()) {
                QByteArray kept;
                QString error;
                QVERIFY2(store.content(version, &kept, &error), qPrintable(value + error));
                QVERIFY2(kept == content, qPrintable(value));
            }
            QCOMPARE(modeOf(file.path), file.mode);
            // Only a kill right before the rename leaves the linked temporary file.
            QStringList left = entries(directoryOf(file.path));
            if (name == QLatin1String("rename") && left.size() == before.size() + 1) {
                for (const QString &entry : left) {
                    if (!before.contains(entry))
                        QFile::remove(directoryOf(file.path) + QLatin1Char('/') + entry);
                }
                left = entries(directoryOf(file.path));
            }
            QVERIFY2(left == before,
                qPrintable(value + QStringLiteral(": ") + left.join(QLatin1Char(' '))));
            content = now;
            ++points;
        }
    }
    QVERIFY(points >= 5);
}

void TestSaveFaults::failingSystemCalls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("fails");

    for (const char *kind : {"user", "system", "fallback"}) {
        auto row = [&](const char *call, const char *error, bool fails) {
            QTest::addRow("%s file, %s %s", kind, call, error)
                << QString::fromLatin1(kind) << QString::fromLatin1(call)
                << QString::fromLatin1(error) << fails;
        };
        row("write", "ENOSPC", true);
        row("write", "EIO", true);
        row("fsync", "EIO", true);
        row("linkat", "EIO", true);
        row("rename", "EIO", true);
        // Qt's own sync in QSaveFile::commit(), whose result Qt ignores, comes after
        // the save's checked fsync: the content is on disk already.
        row("fdatasync", "EIO", false);
    }
}

// A system call of the save fails once: the original stays as it was, the user is
// told, the save reports failure and keeps its marks, and no temporary file is left;
// the next save does the work.
void TestSaveFaults::failingSystemCalls()
{
    QFETCH(QString, kind);
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(bool, fails);
    QString reason;
    const QString strace = TestSupport::strace(&reason);
    if (strace.isEmpty())
        QSKIP(qPrintable(reason));
    const Target file = target(kind);
    writeTarget(file, original);
    const int when = traceSave(strace, file).firstOnTarget.value(call);
    QVERIFY2(when > 0, qPrintable(call + QStringLiteral(" never works on the target")));
    writeTarget(file, original);
    const QStringList before = entries(directoryOf(file.path));

    const QString value = QStringLiteral("new value");
    const HelperRun run = runHelper(
        straceInjecting(strace, QStringLiteral("%1:error=%2:when=%3").arg(call, error).arg(when)),
        helperArguments(file, value, TestSupport::systemRoot() + QStringLiteral("/report"))
            << QStringLiteral("--twice"));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QByteArray saved = rewritten(original, faultName, value);
    if (fails) {
        QCOMPARE(run.value(QStringLiteral("save1")), QStringLiteral("false"));
        QCOMPARE(run.value(QStringLiteral("marks1")), QStringLiteral("modified"));
        QCOMPARE(run.warnings, QStringList {saveWarning(file.path)} + writtenNote(file));
    } else {
        QCOMPARE(run.value(QStringLiteral("save1")), QStringLiteral("true"));
        QCOMPARE(run.warnings, writtenNote(file));
    }
    // The second save, without a fault, does the work once.
    QCOMPARE(run.value(QStringLiteral("save2")), QStringLiteral("true"));
    QCOMPARE(run.value(QStringLiteral("marks2")), QString());
    QCOMPARE(TestSupport::readFile(file.path), saved);
    QCOMPARE(modeOf(file.path), file.mode);
    QCOMPARE(entries(directoryOf(file.path)), before);

    // Failing on every call, the first save leaves the original whole.
    if (!fails)
        return;
#if defined(__SANITIZE_ADDRESS__)
    // In the sanitizer build the helper does not get to its report when every write()
    // fails; the single failing write above covers the save's own path.
    if (call == QLatin1String("write"))
        return;
#endif
    writeTarget(file, original);
    const HelperRun always
        = runHelper(straceInjecting(strace, call + QStringLiteral(":error=") + error),
            helperArguments(file, value, TestSupport::systemRoot() + QStringLiteral("/report")));
    QVERIFY(always.finished);
    QCOMPARE(always.value(QStringLiteral("save1")), QStringLiteral("false"));
    QCOMPARE(always.value(QStringLiteral("marks1")), QStringLiteral("modified"));
    QCOMPARE(always.warnings, QStringList {saveWarning(file.path)});
    QCOMPARE(TestSupport::readFile(file.path), original);
    QCOMPARE(entries(directoryOf(file.path)), before);
}

void TestSaveFaults::failingBackup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("at"); // of the backup: "content", "metadata" or "folder"

    for (const char *kind : {"user", "system"}) {
        auto row = [&](const char *call, const char *error, const char *at) {
            QTest::addRow("%s file, %s %s of the %s", kind, call, error, at)
                << QString::fromLatin1(kind) << QString::fromLatin1(call)
                << QString::fromLatin1(error) << QString::fromLatin1(at);
        };
        row("write", "ENOSPC", "content");
        row("write", "EIO", "metadata");
        row("fsync", "EIO", "content");
        row("fsync", "EIO", "folder");
    }
}

// The backup of the file a save replaces fails (a full disk, an I/O error): the save
// stops before it writes anything and says why, the file stays as it was, the marks
// stay and nothing is left of the backup; the next save keeps it and does the work.
void TestSaveFaults::failingBackup()
{
    QFETCH(QString, kind);
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(QString, at);
    QString reason;
    const QString strace = TestSupport::strace(&reason);
    if (strace.isEmpty())
        QSKIP(qPrintable(reason));
    const Target file = target(kind);
    writeTarget(file, original);
    const QStringList before = entries(directoryOf(file.path));
    const QString folder = BackupStore().folderFor(SafeFile::resolvedPath(file.path));
    QString traced = folder;
    if (at == QLatin1String("content"))
        traced += QStringLiteral("/00000001");
    else if (at == QLatin1String("metadata"))
        traced += QStringLiteral("/00000001.json");

    const QString value = QStringLiteral("new value");
    QStringList tracer
        = straceInjecting(strace, QStringLiteral("%1:error=%2:when=1").arg(call, error));
    tracer << QStringLiteral("-P") << traced;
    const QString report = TestSupport::systemRoot() + QStringLiteral("/report");
    const HelperRun run = runHelper(tracer, helperArguments(file, value, report));
    QVERIFY(run.finished);
    QCOMPARE(run.value(QStringLiteral("save1")), QStringLiteral("false"));
    QCOMPARE(run.value(QStringLiteral("marks1")), QStringLiteral("modified"));
    QCOMPARE(run.warnings.size(), 1);
    const QString warning = run.warnings.first();
    QVERIFY2(warning.startsWith(QStringLiteral(
                 "Couldn't keep a backup of file %1, so the changes were not saved: ")
                                    .arg(file.path)),
        qPrintable(warning));
    QVERIFY2(warning.contains(qt_error_string(error == QLatin1String("ENOSPC") ? ENOSPC : EIO)),
        qPrintable(warning));
    QCOMPARE(TestSupport::readFile(file.path), original);
    QCOMPARE(entries(directoryOf(file.path)), before);
    QCOMPARE(entries(folder), QStringList());

    const HelperRun next = runHelper({}, helperArguments(file, value, report));
    QCOMPARE(next.value(QStringLiteral("save1")), QStringLiteral("true"));
    QCOMPARE(TestSupport::readFile(file.path), rewritten(original, faultName, value));
    const BackupStore store;
    const QList<BackupStore::Version> kept = store.versions();
    QCOMPARE(kept.size(), 1);
    QByteArray content;
    QVERIFY(store.content(kept.first(), &content, &reason));
    QCOMPARE(content, original);
}

void TestSaveFaults::permissionDenied_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("directory"); // the directory is read-only, else the file
    for (const char *kind : {"user", "system", "fallback"}) {
        QTest::addRow("%s file read-only", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s file in a read-only directory", kind)
            << QString::fromLatin1(kind) << true;
    }
}

// A file or directory this user may not write: the save reports it and changes
// nothing; once the user may write again, the next save does the work. Root runs the
// save without the capabilities that override permission bits.
void TestSaveFaults::permissionDenied()
{
    QFETCH(QString, kind);
    QFETCH(bool, directory);
    QString reason;
    const QStringList prefix = withoutOverride(&reason);
    if (prefix == QStringList {QString()})
        QSKIP(qPrintable(reason));
    const Target file = target(kind);
    writeTarget(file, original);
    const QString locked = directory ? directoryOf(file.path) : file.path;
    const QByteArray native = QFile::encodeName(locked);
    const mode_t unlocked = modeOf(locked);
    QCOMPARE(::chmod(native.constData(), directory ? 0555 : (file.mode & 0444)), 0);
    const QStringList before = entries(directoryOf(file.path));

    // The helper pauses between its two saves until it reads a line.
    QStringList command = prefix;
    command << QStringLiteral(VUTRA_SAVE_HELPER)
            << helperArguments(file, QStringLiteral("mine"),
                   TestSupport::systemRoot() + QStringLiteral("/report"))
            << QStringLiteral("--pause");
    QProcess helper;
    helper.setProcessEnvironment(helperEnvironment());
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(command.takeFirst(), command);
    auto waitForLine = [&](const QByteArray &line) {
        while (!helper.canReadLine() && helper.waitForReadyRead(20000)) { }
        return helper.readLine() == line + '\n';
    };
    QVERIFY(waitForLine("saving"));
    const bool paused = waitForLine("paused");
    QCOMPARE(TestSupport::readFile(file.path), original);
    QCOMPARE(entries(directoryOf(file.path)), before);
    QCOMPARE(::chmod(native.constData(), unlocked), 0);
    helper.write("go on\n");
    QVERIFY(helper.waitForFinished(20000));
    QVERIFY(paused);

    HelperRun run;
    for (const QString &line : QString::fromUtf8(
             TestSupport::readFile(TestSupport::systemRoot() + QStringLiteral("/report")))
                                   .split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("warning=")))
            run.warnings << line.mid(8);
        else
            run.report << line;
    }
    QCOMPARE(run.value(QStringLiteral("save1")), QStringLiteral("false"));
    QCOMPARE(run.value(QStringLiteral("marks1")), QStringLiteral("modified"));
    QCOMPARE(run.warnings, QStringList {saveWarning(file.path)} + writtenNote(file));
    QCOMPARE(run.value(QStringLiteral("save2")), QStringLiteral("true"));
    QCOMPARE(
        TestSupport::readFile(file.path), rewritten(original, faultName, QStringLiteral("mine")));
    QCOMPARE(modeOf(file.path), file.mode);
    QCOMPARE(entries(directoryOf(file.path)), before);
}

void TestSaveFaults::changedBehindItsBack_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QByteArray>("expected"); // null: the file as the other editor left it

    const QByteArray ours = "# edited elsewhere\n"
                            "export PATH=$HOME/bin:$PATH\n"
                            "export VUTRA_FAULT=ours # keep this comment\n"
                            "alias ll='ls -la'\n"
                            "export ADDED=1\n";
    QTest::newRow("edited in place") << "in place" << true << ours;
    QTest::newRow("replaced by a new file") << "replaced" << true << ours;
    QTest::newRow("definition removed meanwhile")
        << "definition removed" << true
        << QByteArray("export VUTRA_FAULT=ours\n# edited elsewhere\nalias ll='ls -la'\n");
    QTest::newRow("deleted") << "deleted" << true << QByteArray("export VUTRA_FAULT=ours\n");
    QTest::newRow("replaced by a directory") << "directory" << false << QByteArray();
    QTest::newRow("replaced by a FIFO") << "fifo" << false << QByteArray();
    QTest::newRow("replaced by a socket") << "socket" << false << QByteArray();
    QTest::newRow("replaced by a link to another file")
        << "link" << true << QByteArray("export VUTRA_FAULT=ours\n# elsewhere\n");
}

// Another editor changes the file after the program loaded it: a save keeps those
// changes and edits only its own definition; what is no file any more is refused.
void TestSaveFaults::changedBehindItsBack()
{
    QFETCH(QString, change);
    QFETCH(bool, saved);
    QFETCH(QByteArray, expected);

    const QString bashrc = TestSupport::home() + QStringLiteral("/.bashrc");
    TestSupport::writeFile(bashrc, original);
    TestSupport::setEnvironment({QStringLiteral("VUTRA_FAULT=old"),
        QStringLiteral("SHELL=/bin/bash"), QStringLiteral("LOGNAME=tester")});
    EveModel model;
    int row = -1;
    for (int i = 0; i < model.rows->size(); ++i) {
        if (model.rows->at(i).at(Column::Variable) == faultName)
            row = i;
    }
    QVERIFY(row >= 0);
    QCOMPARE(model.rows->at(row).at(Column::Origin), bashrc);

    const QByteArray native = QFile::encodeName(bashrc);
    const QByteArray edited = "# edited elsewhere\n"
                              "export PATH=$HOME/bin:$PATH\n"
                              "export VUTRA_FAULT=theirs # keep this comment\n"
                              "alias ll='ls -la'\n"
                              "export ADDED=1\n";
    if (change == QLatin1String("in place")) {
        TestSupport::writeFile(bashrc, edited);
    } else if (change == QLatin1String("replaced")) {
        TestSupport::writeFile(bashrc + QStringLiteral(".new"), edited);
        QCOMPARE(::rename(QFile::encodeName(bashrc + QStringLiteral(".new")).constData(),
                     native.constData()),
            0);
    } else if (change == QLatin1String("definition removed")) {
        TestSupport::writeFile(bashrc, "# edited elsewhere\nalias ll='ls -la'\n");
    } else {
        QVERIFY(QFile::remove(bashrc));
        if (change == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(bashrc));
        } else if (change == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (change == QLatin1String("socket")) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(native.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            ::close(fd);
        } else if (change == QLatin1String("link")) {
            TestSupport::writeFile(bashrc + QStringLiteral(".elsewhere"), "# elsewhere\n");
            QVERIFY(QFile::link(bashrc + QStringLiteral(".elsewhere"), bashrc));
        }
    }

    (*model.rows)[row][Column::Value] = QStringLiteral("ours");
    (*model.rows)[row][Column::Modified] = QStringLiteral("modified");
    model.localFile = bashrc;
    QCOMPARE(model.saveChanges(), saved);

    if (saved) {
        QVERIFY(model.lastSaveReport().warnings.isEmpty());
        QCOMPARE(TestSupport::readFile(bashrc), expected);
        if (change == QLatin1String("link"))
            QVERIFY(QFileInfo(bashrc).isSymLink());
    } else {
        QCOMPARE(model.lastSaveReport().warnings, QStringList {saveWarning(bashrc)});
        QCOMPARE(model.rows->at(row).at(Column::Modified), QStringLiteral("modified"));
        const QFileInfo info(bashrc);
        QVERIFY(info.exists() && !info.isFile());
    }
    QCOMPARE(entries(TestSupport::home()),
        change == QLatin1String("link")
            ? (QStringList {QStringLiteral(".bashrc"), QStringLiteral(".bashrc.elsewhere")})
            : QStringList {QStringLiteral(".bashrc")});
}

VUTRA_TEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
