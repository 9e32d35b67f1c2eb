/*
 * Drives a BackupStore through its public calls and checks the result twice: through versions()
 * and content(), and by looking at the modes, names and bytes on disk. init() empties the store
 * before each test function and data row, so the tests share no versions and may count on
 * numbering starting at 00000001. Faults are made with planted links, foreign owners, read-only
 * directories, edited files and, in failingSystemCalls(), a second run of this same program under
 * strace. That second run enters through keepInChild(), gets its orders from an environment
 * variable and answers through a report file.
 */
#include "profiles/backupstore.h"
#include "profiles/version.h"
#include "testsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

using Version = BackupStore::Version;

namespace {

// Only a key for the store: keep() is handed the content by the tests, which neither create nor
// read this file.
const QString bashrc = QStringLiteral("/home/someone/.bashrc");
// Its presence makes the process the child of failingSystemCalls(). The value holds three fields
// separated by line feeds: report file, store directory and path to keep a version of.
const char *const childVariable = "VUTRA_BACKUP_CHILD";

// Sets just the path and the variables. The flag existed stays at its default, which is true, as
// metadataRoundTrip() checks; a test that wants a file the save created must clear it.
Version versionOf(const QString &path, const QStringList &variables = {})
{
    Version version;
    version.path = path;
    version.variables = variables;
    return version;
}

// Hidden and System are needed so that leftovers count too: dot files, and links that point
// nowhere, which QDir lists only with System. Sorting by name lets two listings be compared
// directly.
QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// lstat() judges a link itself and not what it points to. On failure the result is 0, which equals
// none of the modes expected here, so a missing file fails the comparison. The mask keeps the
// set-id and sticky bits, so a stray one would show.
mode_t modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// A refusal comes back as text in place of the content, so a failing QCOMPARE prints the reason
// next to the bytes that were expected.
QByteArray contentOf(const BackupStore &store, const Version &version)
{
    QByteArray content;
    QString error;
    if (!store.content(version, &content, &error))
        return "error: " + error.toUtf8();
    return content;
}

} // namespace

class TestBackupStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row; privateModes()
    // also calls it by hand.
    void init();

    void placeOfTheStore();
    void keepsTheLastTwenty();
    void identicalVersionKeptOnce();
    void privateModes();
    void metadataRoundTrip();
    void refusesWhatIsNotItsOwn_data();
    void refusesWhatIsNotItsOwn();
    void readOnlyDataDirectory_data();
    void readOnlyDataDirectory();
    void damagedVersionsNotOffered();
    void failingSystemCalls_data();
    void failingSystemCalls();
    void keepInChild();
};

void TestBackupStore::init()
{
    // In the child a reset would wipe the version the parent has just kept and compares against
    // afterwards.
    if (qEnvironmentVariableIsSet(childVariable))
        return;
    TestSupport::resetSession();
    QDir(BackupStore::defaultDirectory()).removeRecursively();
}

// Under the user's data directory; root's own for root, whatever HOME says.
void TestBackupStore::placeOfTheStore()
{
    // Root's expected place is built without looking at HOME or XDG_DATA_HOME. For other users the
    // variable is read here, before the test changes it further down.
    const QString expected = ::geteuid() == 0
        ? TestSupport::systemRoot() + QStringLiteral("/root/.local/share/vutra-env-editor")
        : qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/vutra-env-editor");
    QCOMPARE(BackupStore::defaultDirectory(), expected);
    QCOMPARE(BackupStore().directory(), expected);
    if (::geteuid() == 0)
        return;
    // The variable is put back before anything is compared: a failing QCOMPARE returns from the
    // function at once and would leave the changed value to the tests that follow.
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString withoutXdg = BackupStore::defaultDirectory();
    // The XDG base directory specification requires absolute paths, so a relative one must count
    // as unset and give the same place as no variable.
    qputenv("XDG_DATA_HOME", "relative/is/ignored");
    const QString relative = BackupStore::defaultDirectory();
    qputenv("XDG_DATA_HOME", xdg);
    QCOMPARE(withoutXdg, TestSupport::home() + QStringLiteral("/.local/share/vutra-env-editor"));
    QCOMPARE(relative, withoutXdg);
}

void TestBackupStore::keepsTheLastTwenty()
{
    BackupStore store;
    QString error;
    for (int i = 1; i <= 25; ++i) {
        // Each round has its own content, since a version identical to the newest would not be
        // added and the count would fall short.
        QVERIFY2(store.keep(versionOf(bashrc, {QStringLiteral("V%1").arg(i)}),
                     "export V=" + QByteArray::number(i) + '\n', &error),
            qPrintable(error));
    }
    // The limit is for each file: a version of another path, kept last, must not push out one of
    // the 25 before it.
    QVERIFY(store.keep(versionOf(QStringLiteral("/etc/profile")), "other file\n", &error));

    const QList<Version> kept = store.versions(bashrc);
    QCOMPARE(kept.size(), BackupStore::keptVersions);
    // The list is newest first. With a limit of twenty, index 0 must be V25 and index 19 must be
    // V6; V1 to V5 are gone.
    for (int i = 0; i < kept.size(); ++i) {
        QCOMPARE(kept.at(i).variables, QStringList {QStringLiteral("V%1").arg(25 - i)});
        QCOMPARE(contentOf(store, kept.at(i)), "export V=" + QByteArray::number(25 - i) + '\n');
    }
    // A version is two files, the content and its .json, so dropping an old version has to remove
    // both.
    QCOMPARE(entries(store.folderFor(bashrc)).size(), 2 * BackupStore::keptVersions);
    QCOMPARE(store.versions(QStringLiteral("/etc/profile")).size(), 1);
    QCOMPARE(store.versions().size(), BackupStore::keptVersions + 1);
}

// The count runs 1 after "a", still 1 after the second "a", 3 after "b" and "a", 4 after the empty
// content, 5 after the created file, and still 5 when that is repeated.
void TestBackupStore::identicalVersionKeptOnce()
{
    BackupStore store;
    QString error;
    QVERIFY(store.keep(versionOf(bashrc), "a\n", &error));
    QVERIFY(store.keep(versionOf(bashrc), "a\n", &error));
    QCOMPARE(store.versions(bashrc).size(), 1);
    // Only the newest counts: the same content after another is a new version.
    QVERIFY(store.keep(versionOf(bashrc), "b\n", &error));
    QVERIFY(store.keep(versionOf(bashrc), "a\n", &error));
    QCOMPARE(store.versions(bashrc).size(), 3);
    // A file the save created differs from an empty one.
    QVERIFY(store.keep(versionOf(bashrc), QByteArray(), &error));
    // The bytes are as empty as those of the version before, so the flag alone must make the two
    // differ. Leaving it out of the comparison would lose the fact that the file was not there
    // before the save.
    Version created = versionOf(bashrc);
    created.existed = false;
    QVERIFY(store.keep(created, QByteArray(), &error));
    QVERIFY(store.keep(created, QByteArray(), &error));
    const QList<Version> kept = store.versions(bashrc);
    QCOMPARE(kept.size(), 5);
    QVERIFY(!kept.first().existed);
}

void TestBackupStore::privateModes()
{
    // Neither a lax nor a strict umask changes the modes.
    for (const mode_t mask : {mode_t(0), mode_t(0277)}) {
        // Starts each round without a store, so that the directories and files are created under
        // the mask being tried.
        init();
        // The umask belongs to the whole process, so it is put back before the first check that
        // could return. Under 0277 a plain mkdir with 0700 would give 0500 and a plain open with
        // 0600 would give 0400; under 0 nothing is taken away, so too wide a request would show.
        const mode_t old = ::umask(mask);
        BackupStore store;
        QString error;
        const bool kept = store.keep(versionOf(bashrc), "secret\n", &error);
        ::umask(old);
        QVERIFY2(kept, qPrintable(error));
        QCOMPARE(modeOf(store.directory()), mode_t(0700));
        const QString folder = store.folderFor(bashrc);
        QCOMPARE(modeOf(folder), mode_t(0700));
        const QStringList files = entries(folder);
        QCOMPARE(files.size(), 2);
        for (const QString &file : files)
            QCOMPARE(modeOf(folder + QLatin1Char('/') + file), mode_t(0600));
    }
    // A store opened up by hand is closed again.
    BackupStore store;
    // The store left by the last round is still there, because init() does not run again. The
    // content kept next differs from "secret\n", so keep() has a version to write.
    QVERIFY(::chmod(QFile::encodeName(store.directory()).constData(), 0755) == 0);
    QString error;
    QVERIFY(store.keep(versionOf(bashrc), "next\n", &error));
    QCOMPARE(modeOf(store.directory()), mode_t(0700));
}

void TestBackupStore::metadataRoundTrip()
{
    BackupStore store;
    // The "/./" must be gone when the version is read back: two spellings of one path have to lead
    // to the same versions. The non-ASCII name checks the encoding of the metadata.
    Version version = versionOf(QStringLiteral("/home/someone/dotfiles/./bashrc"),
        {QStringLiteral("PATH"), QStringLiteral("ÜBER")});
    BackupStore::Setting added;
    added.variable = QStringLiteral("ÜBER");
    added.newDescription = QStringLiteral("neu: \"quoted\"\nsecond line");
    added.newVip = QStringLiteral("true");
    BackupStore::Setting changed;
    changed.variable = QStringLiteral("PATH");
    changed.hadDescription = true; // the flag was the catalogue's
    changed.description = QStringLiteral("Search path");
    changed.newDescription = QStringLiteral("Where commands are found");
    version.settings = {added, changed};
    // The length is given because the constructor would otherwise stop at the NUL, after 16 bytes.
    // The bytes 0xff 0xfe are not valid UTF-8, so content that passed through a QString on its way
    // would come back changed.
    const QByteArray content("export A=\xff\xfe\nNUL \0 inside\nno final line feed", 44);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QString error;
    QVERIFY2(store.keep(version, content, &error), qPrintable(error));

    // A second BackupStore object reads the versions, so the answer comes from what was written
    // and not from anything the first one may hold.
    const QList<Version> kept = BackupStore().versions();
    QCOMPARE(kept.size(), 1);
    const Version &back = kept.first();
    QCOMPARE(back.path, QStringLiteral("/home/someone/dotfiles/bashrc"));
    QVERIFY(back.existed);
    QCOMPARE(back.variables, version.variables);
    QCOMPARE(back.settings, version.settings);
    QCOMPARE(back.programVersion, QStringLiteral(VUTRA_VERSION));
    // The recorded time must lie between one millisecond before keep() and now. A time cut to
    // whole seconds would nearly always fall outside.
    QVERIFY(back.time >= before.addMSecs(-1) && back.time <= QDateTime::currentDateTimeUtc());
    QCOMPARE(back.time.timeSpec(), Qt::UTC);
    QCOMPARE(contentOf(store, back), content);
    // The content is a plain copy, for whoever looks by hand.
    QCOMPARE(TestSupport::readFile(store.directory() + QLatin1Char('/') + back.id), content);
}

void TestBackupStore::refusesWhatIsNotItsOwn_data()
{
    // The second column is a part of the reason keep() must give. Where it is empty, keep() must
    // succeed in spite of what was planted.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("error");
    QTest::newRow("the store is a link to a directory") << "store link"
                                                        << "is not a directory";
    QTest::newRow("the store is a file") << "store file"
                                         << "is not a directory";
    QTest::newRow("the file's folder is a link") << "folder link"
                                                 << "is not a directory";
    QTest::newRow("the store belongs to another user") << "store owner"
                                                       << "belongs to another user";
    QTest::newRow("the next version's name is a link") << "version link" << QString();
}

// Nothing planted in the store is followed or written through; the version is then
// not kept, and the save that wanted it is told.
void TestBackupStore::refusesWhatIsNotItsOwn()
{
    QFETCH(QString, planted);
    QFETCH(QString, error);
    BackupStore store;
    // The links lead here, so anything that appears in this directory was written through one of
    // them.
    const QString elsewhere = TestSupport::home() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    // Creates just the parent: the name of the store itself must stay free for the link or the
    // file planted there.
    QVERIFY(QDir().mkpath(QFileInfo(store.directory()).absolutePath()));
    QString reason;
    const QByteArray nativeStore = QFile::encodeName(store.directory());
    if (planted == QLatin1String("store link")) {
        QVERIFY(QFile::link(elsewhere, store.directory()));
    } else if (planted == QLatin1String("store file")) {
        TestSupport::writeFile(store.directory(), "x");
    } else if (planted == QLatin1String("store owner")) {
        if (::geteuid() != 0)
            QSKIP("only root can give a directory to another user");
        QVERIFY(QDir().mkpath(store.directory()));
        QCOMPARE(::chown(nativeStore.constData(), 65534, 65534), 0);
    } else {
        // The remaining rows need the file's folder to exist. This version takes number 00000001,
        // so 00000002 is the name the next keep() would try.
        QVERIFY2(store.keep(versionOf(bashrc), "first\n", &reason), qPrintable(reason));
        const QString folder = store.folderFor(bashrc);
        if (planted == QLatin1String("folder link")) {
            // The folder has to go first, as a link cannot be made under a name that is taken.
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            // The target does not exist. An open that creates files and follows links would make
            // it, and the check that elsewhere is empty would then fail.
            QVERIFY(QFile::link(
                elsewhere + QStringLiteral("/target"), folder + QStringLiteral("/00000002")));
        }
    }

    // Reason is used again here, and its text counts only if keep() fails. The check on elsewhere
    // comes before the split by outcome, so it holds for the row that succeeds as well.
    const bool kept = store.keep(versionOf(bashrc), "second\n", &reason);
    QVERIFY(entries(elsewhere).isEmpty());
    if (error.isEmpty()) {
        // A name that is taken is passed over.
        QVERIFY2(kept, qPrintable(reason));
        QCOMPARE(contentOf(store, store.versions(bashrc).first()), QByteArray("second\n"));
        return;
    }
    QVERIFY(!kept);
    QVERIFY2(reason.contains(error), qPrintable(reason));
}

void TestBackupStore::readOnlyDataDirectory_data()
{
    QTest::addColumn<bool>("storeExists");
    QTest::newRow("data directory read-only") << false;
    QTest::newRow("store read-only") << true;
}

void TestBackupStore::readOnlyDataDirectory()
{
    QFETCH(bool, storeExists);
    BackupStore store;
    // Locking the parent stops the store from being created; locking the store stops the file's
    // folder from being created inside it.
    const QString locked
        = storeExists ? store.directory() : QFileInfo(store.directory()).absolutePath();
    QVERIFY(QDir().mkpath(locked));
    QString error;
    bool kept = false;
    // The lambda just records the outcome, because a failing QVERIFY inside it would return from
    // the lambda and not from the test. A false result means the directory could not be made
    // read-only for this process, which proves nothing about keep().
    if (!TestSupport::whileReadOnly(
            locked, [&] { kept = store.keep(versionOf(bashrc), "content\n", &error); }))
        QSKIP("root cannot be bound by permission bits here (capset refused)");
    QVERIFY(!kept);
    QVERIFY2(error.contains(qt_error_string(EACCES)), qPrintable(error));
    // A failed keep() may leave no version behind, and the same object must work once the
    // directory can be written again.
    QVERIFY(store.versions().isEmpty());
    QVERIFY(store.keep(versionOf(bashrc), "content\n", &error));
}

// A version that was cut short or changed afterwards is never offered for a restore.
void TestBackupStore::damagedVersionsNotOffered()
{
    BackupStore store;
    QString error;
    for (const char *content : {"one\n", "two\n", "three\n"})
        QVERIFY(store.keep(versionOf(bashrc), content, &error));
    // The three versions are 00000001 to 00000003, and each is damaged in its own way: "thr" has 3
    // bytes where 6 were recorded, "TWO\n" has 4 like "two\n", and the first loses its .json.
    const QString folder = store.folderFor(bashrc);
    // Shorter than recorded: not listed.
    TestSupport::writeFile(folder + QStringLiteral("/00000003"), "thr");
    // Same size, other bytes: listed, but its content is refused.
    TestSupport::writeFile(folder + QStringLiteral("/00000002"), "TWO\n");
    // Metadata gone: not listed.
    QVERIFY(QFile::remove(folder + QStringLiteral("/00000001.json")));

    // Listing compares sizes, so just the second version is left; the changed bytes are noticed
    // when content() reads them. A caller must therefore be ready for content() to refuse a
    // version that was listed.
    const QList<Version> kept = store.versions(bashrc);
    QCOMPARE(kept.size(), 1);
    QByteArray content;
    QVERIFY(!store.content(kept.first(), &content, &error));
    QVERIFY2(error.contains(QStringLiteral("damaged")), qPrintable(error));
    QVERIFY(content.isEmpty());

    // New versions get new numbers; what is left of the broken ones goes once it is
    // older than every version kept.
    for (int i = 0; i < BackupStore::keptVersions; ++i)
        QVERIFY(store.keep(versionOf(bashrc), QByteArray::number(i), &error));
    // The new versions start at 00000004, because the broken ones still occupy the lower numbers.
    // Twice the limit in files means that the remains of 1, 2 and 3 are gone, including the
    // content that had no metadata.
    const QStringList files = entries(folder);
    QCOMPARE(files.size(), 2 * BackupStore::keptVersions);
    QVERIFY(!files.contains(QStringLiteral("00000001")));
    QVERIFY(files.contains(QStringLiteral("00000004")));
}

void TestBackupStore::failingSystemCalls_data()
{
    // The first two columns go to strace as they are; the third chooses the path to which the
    // fault is confined.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("at"); // "content", "metadata", "folder" or "store"

    QTest::newRow("content write, disk full") << "write"
                                              << "ENOSPC"
                                              << "content";
    QTest::newRow("content write, I/O error") << "write"
                                              << "EIO"
                                              << "content";
    QTest::newRow("metadata write, disk full") << "write"
                                               << "ENOSPC"
                                               << "metadata";
    QTest::newRow("content sync") << "fsync"
                                  << "EIO"
                                  << "content";
    QTest::newRow("metadata sync") << "fsync"
                                   << "EIO"
                                   << "metadata";
    // Syncing the folder makes the new names in it last through a crash, so its failure must count
    // as a failed keep() although both files were written.
    QTest::newRow("folder sync") << "fsync"
                                 << "EIO"
                                 << "folder";
    // The folder of a file is created when its first version is kept, so this row needs a path
    // that has none yet.
    QTest::newRow("new file's folder, disk full") << "mkdirat"
                                                  << "ENOSPC"
                                                  << "store";
}

// A system call of keep() fails (injected with strace, in a child process): the
// version is not kept, the reason says why, the versions kept before are intact and
// nothing is left of the new one; the next keep works.
void TestBackupStore::failingSystemCalls()
{
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(QString, at);
    QString reason;
    const QString strace = TestSupport::strace(&reason);
    if (strace.isEmpty())
        QSKIP(qPrintable(reason));

    BackupStore store;
    // The version that must survive. It takes number 00000001, which is why the child's files are
    // named 00000002 below.
    QVERIFY(store.keep(versionOf(bashrc), "first\n", &reason));
    const QString folder = store.folderFor(bashrc);
    const QStringList before = entries(folder);
    // The child keeps the second version of the file, or the first of another.
    const QString target = at == QLatin1String("store") ? QStringLiteral("/etc/profile") : bashrc;
    // Given to strace with -P, so calls on other paths, such as the test program's own output, are
    // neither traced nor counted.
    QString traced = folder;
    if (at == QLatin1String("content"))
        traced = folder + QStringLiteral("/00000002");
    else if (at == QLatin1String("metadata"))
        traced = folder + QStringLiteral("/00000002.json");
    else if (at == QLatin1String("store"))
        traced = store.directory();

    // Removed before the start, so that the report of an earlier row cannot pass for this one.
    const QString report = TestSupport::systemRoot() + QStringLiteral("/report");
    QFile::remove(report);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is a session of its own: it is given the store to use.
    environment.insert(QLatin1String(childVariable),
        QStringList {report, store.directory(), target}.join(QLatin1Char('\n')));
    // LeakSanitizer cannot work in a traced process (sanitizer builds only).
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(environment);
    // For the content sync row the rule reads inject=fsync:error=EIO:when=1: the first matching
    // call on the traced path fails and later ones go through. The last argument makes the program
    // run keepInChild() alone, and -f follows its threads.
    child.start(strace,
        {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
            QStringLiteral("/dev/null"), QStringLiteral("-P"), traced, QStringLiteral("-e"),
            QStringLiteral("inject=%1:error=%2:when=1").arg(call, error),
            QCoreApplication::applicationFilePath(), QStringLiteral("keepInChild")});
    QVERIFY(child.waitForFinished(60000));
    // A full report splits into three pieces, the last one empty. An empty report gives a single
    // piece, so a child that died early is told apart from one that reported success.
    const QStringList lines
        = QString::fromUtf8(TestSupport::readFile(report)).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 2, "the child did not report");
    QCOMPARE(lines.at(0), QStringLiteral("kept=false"));
    const int number = error == QLatin1String("ENOSPC") ? ENOSPC : EIO;
    QVERIFY2(lines.at(1).contains(qt_error_string(number)), qPrintable(lines.at(1)));

    // Compares names, so a half-written file of any name would show. In the "store" row the child
    // worked on another path, and the count over all files covers that.
    QCOMPARE(entries(folder), before);
    QCOMPARE(store.versions().size(), 1);
    QCOMPARE(contentOf(store, store.versions().first()), QByteArray("first\n"));
    // Runs in this process, without strace. It would fail if the broken attempt had left something
    // in the way of the next one.
    QVERIFY(store.keep(versionOf(target), "second\n", &reason));
    QCOMPARE(store.versions().size(), 2);
}

// Run by failingSystemCalls under strace: keeps one version and reports with writev(),
// which the injected write() faults leave alone.
void TestBackupStore::keepInChild()
{
    // In a normal run the variable is unset, and splitting the empty string gives one piece, so
    // the test skips itself.
    const QStringList arguments = qEnvironmentVariable(childVariable).split(QLatin1Char('\n'));
    if (arguments.size() != 3)
        QSKIP("run by failingSystemCalls");
    QString error;
    // The directory comes from the parent, since the child's own default may be another place.
    const bool kept
        = BackupStore(arguments.at(1)).keep(versionOf(arguments.at(2)), "second\n", &error);
    const QByteArray report
        = QByteArray("kept=") + (kept ? "true" : "false") + "\n" + error.toUtf8() + '\n';
    // Opened and written with plain system calls, as QFile would use write() and might meet the
    // fault meant for keep().
    const int fd = ::open(QFile::encodeName(arguments.at(0)).constData(),
        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    // An iovec has no const pointer, hence the cast; writev() just reads from it.
    iovec part {const_cast<char *>(report.constData()), size_t(report.size())};
    QCOMPARE(::writev(fd, &part, 1), ssize_t(report.size()));
    ::close(fd);
}

VUTRA_CORE_TEST_MAIN(TestBackupStore)

#include "tst_backupstore.moc"
