/*
 * Runs SavePlanner against real files in the home of a test session that init() resets, and
 * compares the resulting bytes, reports and warnings. A planner is built from pending changes,
 * pending removals, a flag and the global and local start-up files, then asked once for dryRun()
 * or save(), so a test that needs both builds two from the same input. Changes and removals are
 * known by their index in the input vectors: refused(), failedRemovals() and the callback of
 * save() speak of these. Helpers turn directories and reports into string lists, so that one
 * QCOMPARE covers a whole state.
 */
#include "profiles/safefile.h"
#include "profiles/saveplanner.h"
#include "profiles/systempaths.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

// The save planner of the core: what a save reports of each file, and that a dry run
// reports the same while it writes nothing.
class TestSavePlanner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dryRunMatchesSave_data();
    void dryRunMatchesSave();
    void settingsHookRunsOnceBeforeCommit();
    void settingsOnlyChangeTouchesNoFile();
    void linkChainResolvedAsTheKernelDoes();
    void hardLinksAreTold();
};

namespace {

QString homeFile(const QString &name)
{
    return TestSupport::home() + QLatin1Char('/') + name;
}

// Every file under the session's home and system root with its content: what a dry run
// must leave as it is.
QStringList snapshot()
{
    QStringList result;
    for (const QString &base : {TestSupport::home(), TestSupport::systemRoot()}) {
        QDir dir(base);
        // Sorted by name, so that two snapshots of the same state give equal lists whatever order
        // the file system returns.
        const QStringList names = dir.entryList(
            QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = base + QLatin1Char('/') + name;
            result << path + QLatin1Char('=') + QString::fromUtf8(TestSupport::readFile(path));
            // One level down only the names are recorded: a file created or removed there shows
            // up, a changed content does not.
            for (const QString &inner : QDir(path).entryList(QDir::Files | QDir::Hidden))
                result << path + QLatin1Char('/') + inner;
        }
    }
    return result;
}

// Flattens each FileChange into five strings, so that QCOMPARE can name the first entry in which a
// dry run and a save differ. The otherLinks flag is not among them; hardLinksAreTold() looks at
// it.
QStringList described(const QVector<FileChange> &files)
{
    QStringList result;
    for (const FileChange &file : files) {
        result << file.fileName + QLatin1String(" -> ") + file.path
                + (file.existed ? QLatin1String(" existed") : QLatin1String(" new"))
                + (file.changes() ? QLatin1String(" changes") : QLatin1String(" stays"))
               << QLatin1String("before: ") + QString::fromUtf8(file.before)
               << QLatin1String("after: ") + QString::fromUtf8(file.after)
               << QLatin1String("written: ") + file.written.join(QLatin1Char(' '))
               << QLatin1String("removed: ") + file.removed.join(QLatin1Char(' '));
    }
    return result;
}

} // namespace

// Qt Test calls this before each test function and each data row, so both rows of
// dryRunMatchesSave() start from the same state.
void TestSavePlanner::init()
{
    TestSupport::resetSession();
}

void TestSavePlanner::dryRunMatchesSave_data()
{
    // Change A names .bashrc and D names no file, so D follows localFile. With .bashrc as
    // localFile one file takes both, and .profile, which a removal edits, makes two. With the
    // fallback D gets a file of its own: three files, and the first holds A alone.
    QTest::addColumn<QString>("localFile");
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<QStringList>("writtenFirst");
    QTest::addColumn<int>("warningCount");
    // The line break, then the missing file.
    QTest::newRow("user's file") << homeFile(QStringLiteral(".bashrc")) << 2
                                 << QStringList {QStringLiteral("A"), QStringLiteral("D")} << 2;
    // The shared fallback is created by a save, never by a dry run; that no shell reads
    // it is said after the rest.
    QTest::newRow("fallback in /tmp")
        << SystemPaths::localFallback() << 3 << QStringList {QStringLiteral("A")} << 3;
}

void TestSavePlanner::dryRunMatchesSave()
{
    QFETCH(QString, localFile);
    QFETCH(int, fileCount);
    QFETCH(QStringList, writtenFirst);
    QFETCH(int, warningCount);
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QString profile = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(bashrc, "export A=1\n# keep\n");
    TestSupport::writeFile(profile, "export B=2 C=3\r\n");
    QVERIFY(QFile::link(profile, homeFile(QStringLiteral("profile-link"))));

    // By index: 0 and 3 set A in the same file, where the later one wins and A is listed as
    // written once; 1 has no file of its own; 2 holds a line break and is the one refused.
    const QVector<PendingChange> changes {{QStringLiteral("A"), QStringLiteral("new"), bashrc},
        {QStringLiteral("D"), QStringLiteral("x y"), QString()},
        {QStringLiteral("E"), QStringLiteral("one\ntwo"), QString()},
        {QStringLiteral("A"), QStringLiteral("again"), bashrc}};
    // Removal 0 reaches .profile through a link and must be reported under the real path. Removal
    // 1 names a file in a directory that does not exist, so it fails and supplies the one entry in
    // problems.
    const QVector<PendingRemoval> removals {
        {QStringLiteral("C"), homeFile(QStringLiteral("profile-link"))},
        {QStringLiteral("GONE"), homeFile(QStringLiteral("missing/.profile"))}};
    const QString globalFile = SystemPaths::bashBashrc();

    const QStringList before = snapshot();
    // The dry run has to come first: after the real save the files already hold the new
    // definitions, and the two reports would start from different contents.
    SavePlanner dry(changes, removals, false, globalFile, localFile);
    const SaveReport planned = dry.dryRun();
    QCOMPARE(snapshot(), before);

    SavePlanner real(changes, removals, false, globalFile, localFile);
    const SaveReport saved = real.save(nullptr);
    QCOMPARE(described(saved.files), described(planned.files));
    QCOMPARE(saved.warnings, planned.warnings);
    QCOMPARE(saved.success, planned.success);
    QCOMPARE(real.refused(), dry.refused());
    QCOMPARE(real.stopped(), dry.stopped());

    QCOMPARE(saved.files.size(), fileCount);
    QVERIFY(!saved.success);
    QCOMPARE(real.refused(), QSet<int> {2});
    QCOMPARE(saved.warnings.size(), warningCount);
    QCOMPARE(real.failedRemovals(), QSet<int> {1});
    QCOMPARE(saved.problems.size(), 1);
    QCOMPARE(saved.problems.first().fileName, homeFile(QStringLiteral("missing/.profile")));
    QVERIFY(!saved.problems.first().reason.isEmpty());
    // The reported content must be what is on disk, so the text shown by a dry run is also the
    // text a save writes.
    for (const FileChange &file : saved.files)
        QCOMPARE(TestSupport::readFile(file.path), file.after);
    const FileChange &first = saved.files.first();
    QCOMPARE(first.path, bashrc);
    QCOMPARE(first.written, writtenFirst);
    // Only the end is compared, because with .bashrc as localFile the new definition of D stands
    // above these lines.
    QVERIFY(first.after.endsWith("export A=again\n# keep\n"));
    // Only C is cut out of "export B=2 C=3", together with the blank before it, and the CR LF of
    // the edited line becomes LF.
    const FileChange &removal = saved.files.last();
    QCOMPARE(removal.path, profile); // the link resolved
    QCOMPARE(removal.removed, QStringList {QStringLiteral("C")});
    QCOMPARE(removal.before, QByteArray("export B=2 C=3\r\n"));
    QCOMPARE(removal.after, QByteArray("export B=2\n"));
}

void TestSavePlanner::settingsHookRunsOnceBeforeCommit()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "export A=1\n");
    const QVector<PendingChange> changes {{QStringLiteral("A"), QStringLiteral("2"), bashrc},
        {QStringLiteral("1BAD"), QStringLiteral("x"), QString()},
        {QStringLiteral("B"), QStringLiteral("3"), QString()}};
    SavePlanner planner(changes, {}, false, SystemPaths::bashBashrc(), bashrc);

    QList<QVector<int>> calls;
    QByteArray atCall;
    // The callback reads .bashrc while save() is still running. Finding A=1 there proves that the
    // settings are handed over before the start-up file is replaced.
    const SaveReport report = planner.save([&](const QVector<int> &stored) {
        calls << stored;
        atCall = TestSupport::readFile(bashrc);
    });
    // Names a file could not hold are kept out of the settings too.
    QCOMPARE(calls, (QList<QVector<int>> {{0, 2}}));
    QCOMPARE(atCall, QByteArray("export A=1\n"));
    // A is edited in its own line, while B has no line yet and is put at the top.
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export B=3\nexport A=2\n"));
    QCOMPARE(planner.refused(), QSet<int> {1});
    QCOMPARE(report.warnings.size(), 1);
}

// With valueChanged off a change concerns the settings alone. Its value is the expanded PATH, and
// writing that would destroy the $HOME and $PATH references in the file, so the report must list
// no file while both indexes still reach the callback.
void TestSavePlanner::settingsOnlyChangeTouchesNoFile()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "export PATH=\"$HOME/bin:$PATH\"\n");
    PendingChange change {QStringLiteral("PATH"), QStringLiteral("/home/x/bin:/usr/bin"), bashrc};
    change.valueChanged = false;
    // Not even a value that no file could hold stops the description.
    PendingChange unwritable {QStringLiteral("B"), QStringLiteral("one\ntwo"), QString()};
    unwritable.valueChanged = false;
    SavePlanner planner({change, unwritable}, {}, false, SystemPaths::bashBashrc(), bashrc);

    QVector<int> stored;
    const SaveReport report = planner.save([&](const QVector<int> &changes) { stored = changes; });
    QVERIFY(report.success);
    QVERIFY(report.warnings.isEmpty());
    QVERIFY(report.files.isEmpty());
    QCOMPARE(stored, (QVector<int> {0, 1}));
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export PATH=\"$HOME/bin:$PATH\"\n"));
}

// ~/.bashrc -> .dotfiles/bashrc, ~/.dotfiles -> mnt/dotfiles, and there bashrc ->
// ../common/bashrc: ".." leaves mnt/dotfiles, not ~/.dotfiles, so the file is
// mnt/common/bashrc, whatever ~/common holds.
void TestSavePlanner::linkChainResolvedAsTheKernelDoes()
{
    const QString home = TestSupport::home();
    const QString real = homeFile(QStringLiteral("mnt/common/bashrc"));
    TestSupport::writeFile(real, "export A=1\n");
    QVERIFY(QDir().mkpath(homeFile(QStringLiteral("mnt/dotfiles"))));
    // A decoy: resolving ".." by the text of the path would lead here instead of to mnt/common.
    // The directory has to be still empty at the end.
    QVERIFY(QDir().mkpath(homeFile(QStringLiteral("common"))));
    QVERIFY(QFile::link(
        homeFile(QStringLiteral("mnt/dotfiles")), homeFile(QStringLiteral(".dotfiles"))));
    QVERIFY(QFile::link(
        QStringLiteral("../common/bashrc"), homeFile(QStringLiteral("mnt/dotfiles/bashrc"))));
    QVERIFY(QFile::link(QStringLiteral(".dotfiles/bashrc"), homeFile(QStringLiteral(".bashrc"))));
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));

    QCOMPARE(SafeFile::resolvedPath(bashrc), real);
    // A link to a place that does not exist yet resolves the same way.
    QVERIFY(
        QFile::link(QStringLiteral("../common/new"), homeFile(QStringLiteral("mnt/dotfiles/new"))));
    // Here the link is the directory part of the path and the last link points at nothing, so the
    // target can only be worked out and not looked up.
    QCOMPARE(SafeFile::resolvedPath(homeFile(QStringLiteral(".dotfiles/new"))),
        homeFile(QStringLiteral("mnt/common/new")));

    SavePlanner planner({{QStringLiteral("A"), QStringLiteral("2"), bashrc}}, {}, false,
        SystemPaths::bashBashrc(), bashrc);
    const SaveReport report = planner.save(nullptr);
    QVERIFY(report.success);
    QCOMPARE(report.files.size(), 1);
    QCOMPARE(report.files.first().path, real);
    QCOMPARE(TestSupport::readFile(real), QByteArray("export A=2\n"));
    // The save replaces the file at the end of the chain and leaves the links on the way as links.
    QVERIFY(QFileInfo(homeFile(QStringLiteral("mnt/dotfiles/bashrc"))).isSymLink());
    QVERIFY(QDir(homeFile(QStringLiteral("common"))).isEmpty());
}

// The save replaces a file by a new one, so other hard links keep the old content:
// the user is told, in the dry run as in the save.
void TestSavePlanner::hardLinksAreTold()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QString other = homeFile(QStringLiteral("backup-of-bashrc"));
    TestSupport::writeFile(bashrc, "export A=1\n");
    QCOMPARE(
        ::link(QFile::encodeName(bashrc).constData(), QFile::encodeName(other).constData()), 0);
    const QVector<PendingChange> changes {{QStringLiteral("A"), QStringLiteral("2"), bashrc}};
    const QStringList warnings {QStringLiteral("File %1 has other hard links. The save replaced it "
                                               "with a new file, so under its other names the old "
                                               "content stays.")
                                    .arg(bashrc)};

    // The dry run goes first, since the save gives .bashrc a new file with a single name, after
    // which there would be nothing left to warn about. The warning is worded in the past tense in
    // both.
    SavePlanner dry(changes, {}, false, SystemPaths::bashBashrc(), bashrc);
    QCOMPARE(dry.dryRun().warnings, warnings);
    SavePlanner planner(changes, {}, false, SystemPaths::bashBashrc(), bashrc);
    const SaveReport report = planner.save(nullptr);
    QVERIFY(report.success);
    QCOMPARE(report.warnings, warnings);
    QVERIFY(report.files.first().otherLinks);
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export A=2\n"));
    // The second name still leads to the old file, which is what the warning announces.
    QCOMPARE(TestSupport::readFile(other), QByteArray("export A=1\n"));

    // Now a file of its own: nothing to tell.
    SavePlanner again({{QStringLiteral("A"), QStringLiteral("3"), bashrc}}, {}, false,
        SystemPaths::bashBashrc(), bashrc);
    QVERIFY(again.save(nullptr).warnings.isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that its meta-object code would be undefined at link time.
VUTRA_CORE_TEST_MAIN(TestSavePlanner)
#include "tst_saveplanner.moc"
