/*
 * Saves edited rows of an EveModel and checks what reaches the disk. A typical test writes
 * start-up files into the test's home, gives the model marked and removed rows, calls
 * saveChanges(), and compares file bytes, warnings, marks and QSettings entries. Rows are either
 * placed straight into the table by prepare() or loaded by the model's constructor from a prepared
 * environment, which must then be set before the model exists. Tests that need a full or read-only
 * file system run in a child process: a wrapper starts this executable again under unshare, naming
 * a function that does the mounting.
 */
#include "model/evemodel.h"
#include "profiles/safefile.h"
#include "profiles/startupfile.h"
#include "profiles/systempaths.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set by runInMountNamespace() in the child's environment. Only its presence is tested, not its
// value, and the functions that mount skip themselves when it is absent, so they never change the
// mounts of an ordinary run.
const char *const namespaceVariable = "VUTRA_TEST_IN_MOUNT_NAMESPACE";
// Serves as both owner and group in the chown calls. These take plain numbers, so no account with
// this id has to exist.
constexpr uid_t otherUser = 65534;

// Builds a row that the next save must handle, because its last column, the mark, is not empty.
// The parameters are not in column order: scope comes before description here, while the row holds
// description before scope. With the default origin the row belongs to no file, so the save picks
// one from scope and user.
VariableRow pendingRow(const QString &name, const QString &value,
    const QString &origin = EveModel::systemMarker(), const QString &scope = Scope::local(),
    const QString &description = QString(), const QString &vip = QString())
{
    return {name, value, origin, description, scope, vip, QStringLiteral("modified")};
}

// Builds an entry for deletedRows. The value "old" matches none of the files used here, which hold
// values such as 1 or vi: a removal finds its definition by name and origin alone.
VariableRow removedRow(const QString &name, const QString &origin)
{
    return {name, QStringLiteral("old"), origin, QString(), Scope::local(), QString(), QString()};
}

// Only joins the strings: nothing is created, and the name may contain subdirectories, as in
// "dotfiles/bashrc".
QString homeFile(const QString &name)
{
    return TestSupport::home() + QLatin1Char('/') + name;
}

// Every name in a directory, hidden ones included: shows temporary files left behind.
QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Describes a link itself and not its target, since it uses lstat. The result of lstat is not
// reported; the zeroed structure then gives inode 0 and mode 0, which match no existing regular
// file.
struct stat statusOf(const QString &path)
{
    struct stat status;
    std::memset(&status, 0, sizeof status);
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Tells about the process, not about the model's isRoot, which tests set independently. It is also
// true for a user mapped to root in a user namespace.
bool isRoot()
{
    return ::geteuid() == 0;
}

// Mounts `directory` over itself, read-only: even root cannot write there then. Empty
// when done, else why not.
QString mountReadOnly(const QString &directory)
{
    // Call this only inside a private mount namespace, because it changes the mount table and
    // nothing here undoes it; the mount disappears together with the namespace.
    const QByteArray native = QFile::encodeName(directory);
    // Two calls are needed: the kernel ignores MS_RDONLY while it creates a bind mount, so the
    // flag takes effect only in the remount. MS_BIND in the second call limits the change to this
    // mount point and leaves the underlying file system writable elsewhere.
    if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0
        || ::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
            != 0)
        return QStringLiteral("cannot bind-mount read-only: ")
            + QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

// Returns the first row whose name matches exactly, or -1. Callers check for -1 before they use
// the number as an index.
int rowOf(const EveModel &model, const QString &name)
{
    for (int i = 0; i < model.rows->size(); ++i) {
        if (model.rows->at(i).at(Column::Variable) == name)
            return i;
    }
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test function, with a slot ending in _data supplying its
// rows. The helpers stand under plain "private" so that they are not run as tests.
class TestSaving : public QObject
{
    Q_OBJECT

private:
    // A model whose target files lie in the test's home, with `rows` as its table.
    void prepare(EveModel &model, const VariableRows &rows, bool root = false);
    // Runs one test function of this executable in a private mount namespace.
    void runInMountNamespace(const char *function);
    // True in the child that runInMountNamespace() starts, false in an ordinary run.
    bool inMountNamespace();

private slots:
    void init();

    // Files
    void symlinkedFileStaysLink();
    void permissionBitsKept_data();
    void permissionBitsKept();
    void ownerAndGroupKeptWhenRootSaves();
    void sameFileUnderTwoNamesEditedOnce();
    void fallbackNameRefused_data();
    void fallbackNameRefused();
    void fallbackNameCreatedPrivate();
    void failedStageLeavesNothingBehind();

    // Flows
    void userSavesIntoLocalFile();
    void settingsRewrittenOnlyWhenChanged();
    void emptyEntriesOnlyWhereTheyHideOne();
    void rootSavesByScope_data();
    void rootSavesByScope();
    void rowWithFileOriginGoesThere();
    void unwritableOriginFallsBack();
    void neitherFileOpensStops();
    void oversizedFileIsNotEdited();
    void removalBlanksDefinition();
    void unwritableRemovalFailsAndStaysPending();
    void nothingPendingTouchesNoFile();
    void failedSaveRepeatedWritesOnce();
    void unsafeRowsRefused_data();
    void unsafeRowsRefused();
    void removedAndAddedAgainKeepsNewDefinition();
    void unchangedValueTouchesNoFile_data();
    void unchangedValueTouchesNoFile();
    void renameRemovesOldDefinition_data();
    void renameRemovesOldDefinition();
    void unwritableSettingsFailTheSave_data();
    void unwritableSettingsFailTheSave();

    // In a private mount namespace
    void diskFull();
    // Each of these wrappers has a twin ending in InNamespace that holds the real checks. In an
    // ordinary run the twin skips and the wrapper starts it in a child; the child is given only
    // the twin's name, so no wrapper runs there.
    void readOnlyOrigin();
    void readOnlyHome();
    void diskFullInNamespace();
    void readOnlyOriginInNamespace();
    void readOnlyHomeInNamespace();
};

// Qt Test calls this before each test function and again before each data row. Several tests
// compare the complete listing of the home directory, so a file left by an earlier test would make
// them fail.
void TestSaving::init()
{
    TestSupport::resetSession();
}

// Overwrites what the constructor found out about user and files. Setting isRoot by hand lets the
// choice of file for root be tested by an ordinary user, and the reverse. It creates no file, and
// it replaces the table directly, so no edit logic runs on the rows.
void TestSaving::prepare(EveModel &model, const VariableRows &rows, bool root)
{
    model.isRoot = root;
    model.localFile = homeFile(QStringLiteral(".bashrc"));
    model.globalFile = SystemPaths::bashBashrc();
    *model.rows = rows;
    model.deletedRows->clear();
}

void TestSaving::symlinkedFileStaysLink()
{
    const QString target = homeFile(QStringLiteral("dotfiles/bashrc"));
    TestSupport::writeFile(target, "# managed\nexport A=1\n");
    const QString link = homeFile(QStringLiteral(".bashrc"));
    // The link's target is relative and is resolved from the link's own directory, the home.
    // symLinkTarget() gives the absolute path, which is why it can be compared with target below.
    QVERIFY(QFile::link(QStringLiteral("dotfiles/bashrc"), link));

    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"), link)});
    QVERIFY(model.saveChanges());

    // Putting a new file in place under the link's name would turn the link into a regular file
    // and leave the old text in dotfiles. The save therefore has to work on the file the link
    // leads to.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(TestSupport::readFile(target), QByteArray("# managed\nexport A=2\n"));
    // The listing of the target's directory shows that no temporary file stayed beside it.
    QCOMPARE(entries(homeFile(QStringLiteral("dotfiles"))), QStringList {QStringLiteral("bashrc")});
}

void TestSaving::permissionBitsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
    // With a umask of 022, a file created with mode 0664 ends up as 0644. The row passes only if
    // the mode is set explicitly on the saved file, not just requested at creation.
    QTest::newRow("0664 beyond the umask") << 0664;
    QTest::newRow("0755") << 0755;
}

void TestSaving::permissionBitsKept()
{
    QFETCH(int, mode);
    const QString file = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(file, "export A=1\n");
    // chmod is not subject to the umask, so the file has exactly the mode of the data row before
    // the save.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);

    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"))});
    QVERIFY(model.saveChanges());

    QCOMPARE(TestSupport::readFile(file), QByteArray("export A=2\n"));
    // The mask drops the file type and keeps the permission bits along with set-user-ID,
    // set-group-ID and sticky.
    QCOMPARE(int(statusOf(file).st_mode & 07777), mode);
}

// A file newly created by root belongs to root, so a save that replaces the file has to give owner
// and group back as well as the mode.
void TestSaving::ownerAndGroupKeptWhenRootSaves()
{
    if (!isRoot())
        QSKIP("needs root: only root can save a file of another user");
    const QString file = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(file, "export A=1\n");
    const QByteArray native = QFile::encodeName(file);
    QCOMPARE(::chown(native.constData(), otherUser, otherUser), 0);
    QCOMPARE(::chmod(native.constData(), 0640), 0);

    EveModel model;
    // The origin names the file directly, so the scope does not matter, and isRoot is set to agree
    // with the user who really runs the test.
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"), file)}, true);
    QVERIFY(model.saveChanges());

    QCOMPARE(TestSupport::readFile(file), QByteArray("export A=2\n"));
    const struct stat status = statusOf(file);
    QCOMPARE(status.st_uid, otherUser);
    QCOMPARE(status.st_gid, gid_t(otherUser));
    QCOMPARE(int(status.st_mode & 07777), 0640);
}

void TestSaving::sameFileUnderTwoNamesEditedOnce()
{
    // The Origin names the file through a link, the scope file by its own name: both
    // edits must end up in it.
    const QString file = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(file, "export A=1\n");
    const QString link = homeFile(QStringLiteral("link-to-bashrc"));
    QVERIFY(QFile::link(file, link));

    EveModel model;
    prepare(model,
        {pendingRow(QStringLiteral("A"), QStringLiteral("2"), link),
            pendingRow(QStringLiteral("B"), QStringLiteral("3"))});
    QVERIFY(model.saveChanges());
    // A has a definition, which is changed in its place; B has none and gets a new line at the
    // top. If each name of the file had its own copy of the text, both copies would start from
    // "export A=1" and the one written last would drop the other's edit.
    QCOMPARE(TestSupport::readFile(file), QByteArray("export B=3\nexport A=2\n"));
}

void TestSaving::fallbackNameRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("hard link") << "hardlink";
    QTest::newRow("file of another user") << "foreign";
}

// Puts something at the fallback's name that this user did not create there as a plain file, then
// checks that the save refuses it and alters neither the name nor what it leads to.
void TestSaving::fallbackNameRefused()
{
    QFETCH(QString, kind);
    const QString fallback = SystemPaths::localFallback();
    const QString victim = homeFile(QStringLiteral("victim"));
    TestSupport::writeFile(victim, "precious\n");
    if (kind == QLatin1String("symlink")) {
        QVERIFY(QFile::link(victim, fallback));
    } else if (kind == QLatin1String("hardlink")) {
        // A hard link is an ordinary file to lstat, told apart only by its link count of 2. The
        // call needs the home and the fallback on one file system, since link() cannot cross file
        // systems.
        QCOMPARE(
            ::link(QFile::encodeName(victim).constData(), QFile::encodeName(fallback).constData()),
            0);
    } else {
        if (!isRoot())
            QSKIP("needs root to create a file of another user");
        TestSupport::writeFile(fallback, "theirs\n");
        QCOMPARE(::chown(QFile::encodeName(fallback).constData(), otherUser, otherUser), 0);
    }
    // Read through the name, so for both kinds of link this is the victim's text "precious\n", and
    // for the foreign file it is "theirs\n".
    const QByteArray before = TestSupport::readFile(fallback);

    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"))});
    // Must come after prepare(), which sets localFile to ~/.bashrc. The row has no origin file
    // either, so the save has nowhere else to go and must fail.
    model.localFile = fallback;
    QVERIFY(!model.saveChanges());

    QCOMPARE(model.lastSaveReport().warnings,
        QStringList {QStringLiteral("Couldn't open file %1 for saving variable A").arg(fallback)});
    QCOMPARE(TestSupport::readFile(victim), QByteArray("precious\n"));
    QCOMPARE(TestSupport::readFile(fallback), before);
    // The mark has to survive the refusal, or the next save would pass over the row and the change
    // would be lost.
    QCOMPARE(model.rows->at(0).at(Column::Modified), QStringLiteral("modified"));
    if (kind == QLatin1String("symlink"))
        QVERIFY(QFileInfo(fallback).isSymLink());
}

void TestSaving::fallbackNameCreatedPrivate()
{
    const QString fallback = SystemPaths::localFallback();
    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"))});
    model.localFile = fallback;
    QVERIFY(model.saveChanges());

    QCOMPARE(TestSupport::readFile(fallback), QByteArray("export A=2\n"));
    const struct stat status = statusOf(fallback);
    QVERIFY(S_ISREG(status.st_mode));
    // The mode must be 0600 whatever the umask: under 022, an ordinary creation with 0666 would
    // give 0644 and let other users read the values.
    QCOMPARE(int(status.st_mode & 07777), 0600);
    QCOMPARE(status.st_uid, ::geteuid());

    // Saving into it again works: it is this user's own file now.
    model.rows->first()[Column::Value] = QStringLiteral("3");
    // The first save cleared the mark, so it is set again by hand. Without it the second save
    // would pass over the row and the file would still say 3 nowhere.
    model.rows->first()[Column::Modified] = QStringLiteral("modified");
    QVERIFY(model.saveChanges());
    QCOMPARE(TestSupport::readFile(fallback), QByteArray("export A=3\n"));
}

// Walks through the order of calls SafeFile expects: open() reads the content, stage() takes the
// new text, and commit() puts it in place. Leaving out the last step, by cancel() or by
// destruction, must change nothing. Each block ends the object's life before the directory is
// listed, so its destructor is covered too.
void TestSaving::failedStageLeavesNothingBehind()
{
    const QString file = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(file, "export A=1\n");
    {
        SafeFile safe(file);
        QVERIFY(safe.open());
        QCOMPARE(safe.content(), QByteArray("export A=1\n"));
        safe.cancel();
    }
    QCOMPARE(entries(TestSupport::home()), QStringList {QStringLiteral(".bashrc")});
    {
        SafeFile safe(file);
        QVERIFY(safe.open());
        QVERIFY(safe.stage("export A=2\n"));
        QVERIFY(safe.commit());
        // The first commit used up the staged text, so there is nothing left for a second one and
        // it reports failure.
        QVERIFY(!safe.commit());
    }
    QCOMPARE(TestSupport::readFile(file), QByteArray("export A=2\n"));
    QCOMPARE(entries(TestSupport::home()), QStringList {QStringLiteral(".bashrc")});
    {
        // Destroyed without commit: the original stays.
        SafeFile safe(file);
        QVERIFY(safe.open());
        QVERIFY(safe.stage("lost\n"));
    }
    QCOMPARE(TestSupport::readFile(file), QByteArray("export A=2\n"));
    QCOMPARE(entries(TestSupport::home()), QStringList {QStringLiteral(".bashrc")});
    // A directory, or a path under a regular file, cannot be opened.
    QVERIFY(!SafeFile(TestSupport::home()).open());
    // The path runs through a regular file, so it cannot be resolved, whoever asks.
    QVERIFY(!SafeFile(file + QStringLiteral("/x")).open());
}

void TestSaving::settingsRewrittenOnlyWhenChanged()
{
    // A value that only the organisation's store holds still belongs in our own.
    {
        // An empty application name selects the store shared by the whole organisation, which a
        // default QSettings reads as a fallback. The block ends before the model is created, and
        // the destructor writes the value out.
        QSettings shared(QSettings::NativeFormat, QSettings::UserScope,
            QCoreApplication::organizationName(), QString());
        shared.setValue(QStringLiteral("variables/SHARED/description"), QStringLiteral("Kept"));
    }
    EveModel model;
    prepare(model,
        {pendingRow(QStringLiteral("GREETING"), QStringLiteral("hi"), EveModel::systemMarker(),
             Scope::local(), QStringLiteral("A greeting"), vipTrue()),
            pendingRow(QStringLiteral("SHARED"), QStringLiteral("x"), EveModel::systemMarker(),
                Scope::local(), QStringLiteral("Kept"))});
    // A copy with the marks still set. Each save clears the marks in the table, so assigning this
    // copy makes the same rows pending again.
    const VariableRows pending = *model.rows;
    QVERIFY(model.saveChanges());
    const QString store = QSettings().fileName();
    {
        // Opened by file name, a QSettings has no fallback stores. The value of SHARED must
        // therefore stand in this file itself and cannot shine through from the organisation's
        // store.
        QSettings own(store, QSettings::IniFormat);
        QCOMPARE(own.value(QStringLiteral("variables/SHARED/description")).toString(),
            QStringLiteral("Kept"));
        QCOMPARE(own.value(QStringLiteral("variables/GREETING/vip")).toString(), vipTrue());
    }

    // The same values again: the store is not replaced.
    const ino_t written = statusOf(store).st_ino;
    *model.rows = pending;
    QVERIFY(model.saveChanges());
    QCOMPARE(statusOf(store).st_ino, written);

    // A changed value is written.
    (*model.rows) = pending;
    (*model.rows)[0][Column::Description] = QString();
    QVERIFY(model.saveChanges());
    // While the replacement is being written the old file still exists, so the two cannot share an
    // inode number.
    QVERIFY(statusOf(store).st_ino != written);
    QSettings settings;
    QCOMPARE(
        settings.value(QStringLiteral("variables/GREETING/description")).toString(), QString());
    // value() returns an empty string for a missing key as well, so contains() is needed to show
    // that the description was emptied and not dropped.
    QVERIFY(settings.contains(QStringLiteral("variables/GREETING/description")));

    // Removes the shared entry again; left there, it would be visible as a fallback to every later
    // default QSettings of this organisation.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QString())
        .clear();
}

void TestSaving::emptyEntriesOnlyWhereTheyHideOne()
{
    // Nothing to hide: no entry. A catalogue text or flag, or one a fallback store
    // holds, is hidden by an empty entry, as the load reads it.
    QSettings shared(QSettings::NativeFormat, QSettings::UserScope,
        QCoreApplication::organizationName(), QString());
    shared.setValue(QStringLiteral("variables/SHARED/description"), QStringLiteral("Theirs"));
    // The object lives on to the end of the test, so the entry is written out now and not left to
    // the destructor.
    shared.sync();
    EveModel model;
    prepare(model,
        {pendingRow(QStringLiteral("PLAIN"), QStringLiteral("1")),
            pendingRow(QStringLiteral("SHARED"), QStringLiteral("2")),
            pendingRow(QStringLiteral("PATH"), QStringLiteral("/bin"))});
    QVERIFY(model.saveChanges());

    QSettings own;
    // Without this, allKeys() would also list the description held in the organisation's store,
    // and a missing entry of our own would go unnoticed.
    own.setFallbacksEnabled(false);
    QStringList stored = own.allKeys();
    stored.sort();
    // All three rows have an empty description and flag. PLAIN has nothing behind it and gets no
    // entry; PATH needs both, to hide the catalogue's text and flag; SHARED needs only the
    // description, because the shared store holds no flag for it.
    QCOMPARE(stored,
        strings(
            {"variables/PATH/description", "variables/PATH/vip", "variables/SHARED/description"}));
    for (const QString &key : qAsConst(stored))
        QCOMPARE(own.value(key).toString(), QString());
    shared.clear();
}

void TestSaving::userSavesIntoLocalFile()
{
    const QString file = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(file, "# mine\nexport KEEP=1\n");

    EveModel model;
    // Scope "global" does not matter for a user other than root.
    prepare(model,
        {pendingRow(QStringLiteral("GREETING"), QStringLiteral("hello world"),
             EveModel::systemMarker(), Scope::global(), QStringLiteral("A greeting"), vipTrue()),
            pendingRow(QStringLiteral("UNMARKED"), QStringLiteral("x"))});
    (*model.rows)[1][Column::Modified] = QString();
    // Only GREETING still carries a mark here; UNMARKED had its own cleared to show that the mark
    // alone decides what is saved.
    QVERIFY(model.saveChanges());

    // GREETING has no definition yet, so its line is added above the existing text, and the space
    // in the value makes double quotes necessary. The user's comment and KEEP stay byte for byte.
    QCOMPARE(TestSupport::readFile(file),
        QByteArray("export GREETING=\"hello world\"\n# mine\nexport KEEP=1\n"));
    QVERIFY(!QFile::exists(model.globalFile));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("variables/GREETING/description")).toString(),
        QStringLiteral("A greeting"));
    QCOMPARE(settings.value(QStringLiteral("variables/GREETING/vip")).toString(), vipTrue());
    // An unmarked row is left out of the settings too, not only out of the file.
    QVERIFY(!settings.contains(QStringLiteral("variables/UNMARKED/description")));
    // The table keeps the value as typed and its Origin; the mark is gone.
    const VariableRow &row = model.rows->at(0);
    // The quotes belong to the file alone. If they came back into the table, a later edit would
    // start from a value that already contains them.
    QCOMPARE(row.at(Column::Value), QStringLiteral("hello world"));
    QCOMPARE(row.at(Column::Origin), EveModel::systemMarker());
    QCOMPARE(row.at(Column::Modified), QString());
}

void TestSaving::rootSavesByScope_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("intoGlobal");
    QTest::newRow("global") << Scope::global() << true;
    QTest::newRow("local") << Scope::local() << false;
    // Any scope that is not exactly the global one counts as local, so "Global" with a capital
    // sends the row to the user's own file.
    QTest::newRow("scope compared exactly") << QStringLiteral("Global") << false;
}

void TestSaving::rootSavesByScope()
{
    QFETCH(QString, scope);
    QFETCH(bool, intoGlobal);

    EveModel model;
    prepare(model,
        {pendingRow(QStringLiteral("NEW"), QStringLiteral("1"), EveModel::systemMarker(), scope)},
        true);
    QVERIFY(model.saveChanges());

    const QByteArray line("export NEW=1\n");
    // Checks both files: the one chosen holds exactly the new line, and the other must read as
    // empty, so a definition written to both would fail.
    QCOMPARE(TestSupport::readFile(model.globalFile), intoGlobal ? line : QByteArray());
    QCOMPARE(TestSupport::readFile(model.localFile), intoGlobal ? QByteArray() : line);
}

void TestSaving::rowWithFileOriginGoesThere()
{
    const QString origin = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(origin, "export JAVA_HOME=/opt/java # jdk\n");

    EveModel model;
    // Root with global scope would normally mean the global file. A row whose origin is a file
    // goes back to that file, whatever its scope says.
    prepare(model,
        {pendingRow(
            QStringLiteral("JAVA_HOME"), QStringLiteral("/usr/lib/jvm"), origin, Scope::global())},
        true);
    QVERIFY(model.saveChanges());

    // Only the text of the value is exchanged: the comment behind it on the same line stays.
    QCOMPARE(TestSupport::readFile(origin), QByteArray("export JAVA_HOME=/usr/lib/jvm # jdk\n"));
    QVERIFY(!QFile::exists(model.globalFile));
    QCOMPARE(model.rows->at(0).at(Column::Origin), origin);
}

void TestSaving::unwritableOriginFallsBack()
{
    // A path under a regular file cannot be written, not even by root.
    const QString blocker = homeFile(QStringLiteral("not-a-directory"));
    TestSupport::writeFile(blocker, "");
    const QString origin = blocker + QStringLiteral("/profile");

    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"), origin)});
    // Success, since the definition found a place in the local file. The origin is only the first
    // choice for a row that came from a file.
    QVERIFY(model.saveChanges());
    QCOMPARE(TestSupport::readFile(model.localFile), QByteArray("export A=2\n"));
    QCOMPARE(TestSupport::readFile(blocker), QByteArray());
}

void TestSaving::neitherFileOpensStops()
{
    const QString written = homeFile(QStringLiteral("written"));
    const QString removedFrom = homeFile(QStringLiteral("removed-from"));
    TestSupport::writeFile(removedFrom, "export GONE=1\n");

    EveModel model;
    // The rows are handled in table order, and the middle one has no file it can go to. AFTER has
    // the same writable origin as FIRST, so its absence from that file shows that the save
    // stopped, not that its file failed.
    prepare(model,
        {pendingRow(QStringLiteral("FIRST"), QStringLiteral("1"), written),
            pendingRow(QStringLiteral("STUCK"), QStringLiteral("2"), EveModel::systemMarker(),
                Scope::local(), QStringLiteral("kept anyway")),
            pendingRow(QStringLiteral("AFTER"), QStringLiteral("3"), written)});
    // The parent directories do not exist and the save does not create them, so opening this file
    // fails.
    model.localFile = homeFile(QStringLiteral("missing/dir/.bashrc"));
    *model.deletedRows = {removedRow(QStringLiteral("GONE"), removedFrom)};

    QVERIFY(!model.saveChanges());

    QCOMPARE(model.lastSaveReport().warnings,
        QStringList {QStringLiteral("Couldn't open file %1 for saving variable STUCK")
                         .arg(model.localFile)});
    // Rows before the failing one are written, the rows after it are untouched.
    QCOMPARE(TestSupport::readFile(written), QByteArray("export FIRST=1\n"));
    QSettings settings;
    // The description of STUCK is stored although its definition is not: settings for a row do not
    // wait for its file to open.
    QCOMPARE(settings.value(QStringLiteral("variables/STUCK/description")).toString(),
        QStringLiteral("kept anyway"));
    QVERIFY(!settings.contains(QStringLiteral("variables/AFTER/description")));
    // Every mark and every removed row remains; no removal was done.
    for (const VariableRow &row : qAsConst(*model.rows))
        QVERIFY(!row.at(Column::Modified).isEmpty());
    // Removals come after the rows, so a stop among the rows leaves them undone, even for a file
    // that could be written.
    QCOMPARE(model.deletedRows->size(), 1);
    QCOMPARE(TestSupport::readFile(removedFrom), QByteArray("export GONE=1\n"));
}

// A file bigger than any start-up file is refused like one that cannot be opened,
// rather than read into memory and written out again.
void TestSaving::oversizedFileIsNotEdited()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "export A=1\n");
    {
        QFile file(bashrc);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Grows the file with zero bytes to one byte above the limit, the smallest size that must
        // be refused.
        QVERIFY(file.resize(ShellFile::maxFileSize + 1));
    }

    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"), bashrc)});
    // Origin and local file are the same here, so there is no second file that could take the
    // definition and turn the refusal into a success.
    model.localFile = bashrc;
    QVERIFY(!model.saveChanges());
    QCOMPARE(model.lastSaveReport().warnings,
        QStringList {QStringLiteral("Couldn't open file %1 for saving variable A").arg(bashrc)});
    QCOMPARE(QFileInfo(bashrc).size(), ShellFile::maxFileSize + 1);
    QVERIFY(TestSupport::readFile(bashrc).startsWith("export A=1\n\0"));
}

void TestSaving::removalBlanksDefinition()
{
    const QString origin = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(origin, "export A=1\nexport B=2 C=3\n");

    EveModel model;
    prepare(model, {});
    *model.deletedRows
        = {removedRow(QStringLiteral("A"), origin), removedRow(QStringLiteral("C"), origin),
            removedRow(QStringLiteral("ENVONLY"), EveModel::systemMarker())};
    QVERIFY(model.saveChanges());

    // Removing A, alone on its line, leaves a line with one space, so the lines below keep their
    // numbers. C shares its line with B, so only " C=3" goes and B stays exported.
    QCOMPARE(TestSupport::readFile(origin), QByteArray(" \nexport B=2\n"));
    QVERIFY(model.deletedRows->isEmpty());
    // ENVONLY has no origin file, so there is nothing to edit: its entry is simply dropped, and no
    // file is created for it.
    QVERIFY(!QFile::exists(model.localFile));
}

void TestSaving::unwritableRemovalFailsAndStaysPending()
{
    const QString blocker = homeFile(QStringLiteral("not-a-directory"));
    TestSupport::writeFile(blocker, "");
    const QString origin = blocker + QStringLiteral("/profile");
    const QString other = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(other, "export B=1\n");

    EveModel model;
    prepare(model, {});
    const VariableRow removedA = removedRow(QStringLiteral("A"), origin);
    *model.deletedRows = {removedA, removedRow(QStringLiteral("B"), other)};
    const QStringList warnings {
        QStringLiteral("Couldn't open file %1 for deleting variable A").arg(origin)};
    QVERIFY(!model.saveChanges());

    QCOMPARE(model.lastSaveReport().warnings, warnings);
    // A component of the path is a regular file, for which the system reports ENOTDIR. The reason
    // is looked up by the path of the file, separately from the warning texts.
    QCOMPARE(
        model.lastSaveReport().reasonFor(origin), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    QCOMPARE(TestSupport::readFile(other), QByteArray(" \n"));
    // What was not done is tried again by the next save, and only that.
    QCOMPARE(*model.deletedRows, VariableRows {removedA});
    // The list equals the first one and has not grown to two entries, so the report covers the
    // latest save and does not add up over several.
    QVERIFY(!model.saveChanges());
    QCOMPARE(model.lastSaveReport().warnings, warnings);

    // With the regular file gone, its name can be used as a directory, and the removal that stayed
    // pending finds a file to edit.
    QVERIFY(QFile::remove(blocker));
    TestSupport::writeFile(origin, "export A=1\n");
    QVERIFY(model.saveChanges());
    QVERIFY(model.lastSaveReport().warnings.isEmpty());
    QCOMPARE(TestSupport::readFile(origin), QByteArray(" \n"));
    QVERIFY(model.deletedRows->isEmpty());
}

void TestSaving::nothingPendingTouchesNoFile()
{
    const QString file = homeFile(QStringLiteral(".bashrc"));
    // The carriage return would show up any rewriting that normalises line ends, even one that
    // leaves the definition alone.
    TestSupport::writeFile(file, "export A=1\r\n");
    const QString fallback = SystemPaths::localFallback();
    const struct stat before = statusOf(file);

    EveModel model;
    // The table says 2 and the file says 1. Without its mark the row must not be saved just
    // because the two differ.
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"))});
    (*model.rows)[0][Column::Modified] = QString();
    QVERIFY(model.saveChanges());

    QCOMPARE(TestSupport::readFile(file), QByteArray("export A=1\r\n"));
    const struct stat after = statusOf(file);
    // Equal bytes do not prove that the file was left alone: replacing it with the same text would
    // change the inode number.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(entries(TestSupport::home()), QStringList {QStringLiteral(".bashrc")});
    QVERIFY(!QFile::exists(fallback));
    QVERIFY(!QFile::exists(model.globalFile));
}

void TestSaving::failedSaveRepeatedWritesOnce()
{
    const QString origin = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(origin, "# profile\n");
    const QString directory = homeFile(QStringLiteral("later"));

    EveModel model;
    prepare(model,
        {pendingRow(QStringLiteral("A"), QStringLiteral("1 2"), origin),
            pendingRow(QStringLiteral("B"), QStringLiteral("x")),
            pendingRow(QStringLiteral("C"), QStringLiteral("y"))});
    // The directory is missing at first, so B, which has no origin file, stops the save. C is
    // never tried, hence exactly one warning.
    model.localFile = directory + QStringLiteral("/.bashrc");
    QVERIFY(!model.saveChanges());
    QCOMPARE(model.lastSaveReport().warnings.size(), 1);
    QCOMPARE(TestSupport::readFile(origin), QByteArray("export A=\"1 2\"\n# profile\n"));

    QVERIFY(QDir().mkpath(directory));
    QVERIFY(model.saveChanges());
    // A was written by the failed save but kept its mark, so it is saved again. Its definition is
    // found with the same value, and no second line is added.
    QCOMPARE(TestSupport::readFile(origin), QByteArray("export A=\"1 2\"\n# profile\n"));
    // Each new definition goes to the top of the file. B is added first and C above it, so the
    // file shows them in reverse table order.
    QCOMPARE(TestSupport::readFile(model.localFile), QByteArray("export C=y\nexport B=x\n"));
}

void TestSaving::unsafeRowsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("warning");
    // Whether the row's description is stored although its definition is refused. A bad value does
    // not prevent that; a bad name does, as it would become part of the settings key.
    QTest::addColumn<bool>("settingsWritten");

    QTest::newRow("line break in the value")
        << "MULTI"
        << "one\nrm -rf ~"
        << "Couldn't save variable MULTI: its value holds a line break, and the shell would "
           "run the rest of it as commands at every login."
        << true;
    // The rows that share this warning differ only in the variable's name. The text is compared in
    // full, so it must follow the model's wording exactly.
    const auto incomplete = [](const char *name) {
        return QStringLiteral("Couldn't save variable %1: the shell would not read its value as "
                              "one complete word (an unmatched quote, back-quote or \"$(\", a "
                              "\"|\" or \"&&\" without a command after it, or a form that shells "
                              "read differently).")
            .arg(QLatin1String(name));
    };
    // An opened back-quote without its partner makes the shell read on into the lines that follow,
    // so one such value would swallow definitions that have nothing to do with it.
    QTest::newRow("unmatched back-quote") << "TICK"
                                          << "`date" << incomplete("TICK") << true;
    // Values that were once saved and broke the file for every later line.
    for (const char *value :
        {"$(case a in a)", "pa$[word", "$(cat ~/.motd |)", "$(ls &&)", "`echo a |`"})
        QTest::newRow(value) << "GREETING" << value << incomplete("GREETING") << true;
    QTest::newRow("invalid name")
        << "MY-VAR"
        << "1"
        << "Couldn't save variable MY-VAR: a name must begin with a letter or an underscore "
           "and hold only letters, digits and underscores."
        << false;
    QTest::newRow("empty name") << ""
                                << "1"
                                << "Couldn't save a variable without a name." << false;
}

void TestSaving::unsafeRowsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, warning);
    QFETCH(bool, settingsWritten);

    const QString origin = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(origin, "export GONE=1\n");

    EveModel model;
    prepare(model,
        {pendingRow(QStringLiteral("BEFORE"), QStringLiteral("1")),
            pendingRow(name, value, EveModel::systemMarker(), Scope::local(),
                QStringLiteral("description")),
            pendingRow(QStringLiteral("AFTER"), QStringLiteral("2"))});
    *model.deletedRows = {removedRow(QStringLiteral("GONE"), origin)};
    // The save reports failure because of one row, but goes on. The refused row stands between two
    // good ones, with a removal after them, so stopping early would show in the checks below.
    QVERIFY(!model.saveChanges());

    QCOMPARE(model.lastSaveReport().warnings, QStringList {warning});
    // Every other row is handled as usual.
    QCOMPARE(
        TestSupport::readFile(model.localFile), QByteArray("export AFTER=2\nexport BEFORE=1\n"));
    QCOMPARE(TestSupport::readFile(origin), QByteArray(" \n"));
    QVERIFY(model.deletedRows->isEmpty());
    QCOMPARE(model.rows->at(0).at(Column::Modified), QString());
    // Only the refused row stays marked. Unlike a save that stops, this one clears the marks of
    // the rows it finished.
    QCOMPARE(model.rows->at(1).at(Column::Modified), QStringLiteral("modified"));
    QCOMPARE(model.rows->at(2).at(Column::Modified), QString());
    QSettings settings;
    settings.beginGroup(QStringLiteral("variables"));
    QCOMPARE(settings.childGroups().contains(name), settingsWritten);
    // QSettings collapses repeated slashes, so an empty name would turn "variables//description"
    // into a key directly in this group. No such stray key may appear.
    QVERIFY(!settings.childKeys().contains(QStringLiteral("description")));
}

void TestSaving::removedAndAddedAgainKeepsNewDefinition()
{
    const QString file = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(file, "export EDITOR=vi\nexport PAGER=less\n");
    const QString other = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(other, "export EDITOR=ed\n");

    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("EDITOR"), QStringLiteral("nano"))});
    *model.deletedRows
        = {removedRow(QStringLiteral("EDITOR"), file), removedRow(QStringLiteral("EDITOR"), other)};
    QVERIFY(model.saveChanges());

    // The new definition and the first removal meet in the same file. If the removal were applied
    // after the edit, it would blank the line that now says nano, so it has to be left out for
    // this file.
    QCOMPARE(TestSupport::readFile(file), QByteArray("export EDITOR=nano\nexport PAGER=less\n"));
    // The removal still applies to a file the new definition did not go to.
    QCOMPARE(TestSupport::readFile(other), QByteArray(" \n"));
}

void TestSaving::unchangedValueTouchesNoFile_data()
{
    QTest::addColumn<QByteArray>("definition"); // the line of ~/.bashrc
    QTest::addColumn<QString>("session"); // the value the session got from it
    QTest::addColumn<QStringList>("edits"); // "description", "vip" or "value=TEXT"

    // What a shell makes of "$HOME/bin:$PATH" when PATH was /usr/bin before. Writing this text
    // back would replace the references with a fixed path.
    const QString path = TestSupport::home() + QStringLiteral("/bin:/usr/bin");
    QTest::newRow("references kept")
        << QByteArray("export PATH=\"$HOME/bin:$PATH\"") << path << strings({"description"});
    // In single quotes the dollar sign and the back-quotes are plain characters, so the session's
    // value is the same text without the quotes.
    QTest::newRow("single quotes keep $ and back-quotes")
        << QByteArray("export PRICE='costs $5 & `more`'") << "costs $5 & `more`"
        << strings({"description", "vip"});
    // The byte E9 alone is not valid UTF-8 and is read as the replacement character, whose UTF-8
    // form is EF BF BD. Writing the value back would put those three bytes in place of the
    // original one.
    QTest::newRow("Latin-1 bytes")
        << QByteArray("export NAME=caf\xe9") << "caf\xef\xbf\xbd"_s << strings({"vip"});
    // Back to the text the edit started from.
    QTest::newRow("value changed and changed back")
        << QByteArray("export PATH=\"$HOME/bin:$PATH\"") << path
        << strings({"value=/elsewhere", "value=$HOME/bin:$PATH", "description"});
}

// A change that leaves the value as it was stores the description and flag, and
// writes no start-up file: the session's value is an expansion of what the file says.
void TestSaving::unchangedValueTouchesNoFile()
{
    QFETCH(QByteArray, definition);
    QFETCH(QString, session);
    QFETCH(QStringList, edits);
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QByteArray content = "# mine\n" + definition + "\n";
    TestSupport::writeFile(bashrc, content);
    // Takes the name out of the definition: "export " has 7 characters, so for "export NAME=..."
    // the equals sign is at 11 and mid(7, 4) gives NAME.
    const QString name = QString::fromLatin1(definition.mid(7, definition.indexOf('=') - 7));
    // Has to happen before the model is created, because its constructor loads the session's
    // variables from the environment and looks for their definitions in the shell's files.
    // prepare() is not used, as it would replace what was loaded.
    TestSupport::setEnvironment(
        {QStringLiteral("SHELL=/bin/bash"), name + QLatin1Char('=') + session});
    const struct stat before = statusOf(bashrc);

    EveModel model;
    const int row = rowOf(model, name);
    QVERIFY(row >= 0);
    QCOMPARE(model.rows->at(row).at(Column::Origin), bashrc);
    for (const QString &edit : qAsConst(edits)) {
        // A copy, since updateVariable() changes the row while its old scope, description and flag
        // are still needed as arguments.
        const VariableRow current = model.rows->at(row);
        // As the editor gives it back: the text it showed.
        QString value = model.data(model.index(row, Column::Value), Qt::EditRole).toString();
        QString description = current.at(Column::Description);
        QString vip = current.at(Column::Vip);
        // An edit that is neither of the two words has the form "value=TEXT". Dropping its first 6
        // characters leaves the text, so "value=/elsewhere" sets /elsewhere.
        if (edit == QLatin1String("description"))
            description = QStringLiteral("Mine");
        else if (edit == QLatin1String("vip"))
            vip = vipTrue();
        else
            value = edit.mid(6);
        QVERIFY(model.updateVariable(
            model.index(row, 0), name, value, description, current.at(Column::Scope), vip));
    }
    QVERIFY(model.saveChanges());

    QVERIFY(model.lastSaveReport().warnings.isEmpty());
    QCOMPARE(TestSupport::readFile(bashrc), content);
    // The same inode shows that the file was not even replaced by an identical copy.
    QCOMPARE(statusOf(bashrc).st_ino, before.st_ino);
    QCOMPARE(entries(TestSupport::home()), QStringList {QStringLiteral(".bashrc")});
    QCOMPARE(model.rows->at(row).at(Column::Modified), QString());
    QSettings settings;
    settings.beginGroup(QStringLiteral("variables/") + name);
    QCOMPARE(settings.value(QStringLiteral("description")).toString(),
        model.rows->at(row).at(Column::Description));
    QCOMPARE(settings.value(QStringLiteral("vip")).toString(), model.rows->at(row).at(Column::Vip));

    // A later change of the value is written as usual (in the quotes the file used).
    model.setCriticalChangeConfirmation([](const QModelIndex &) { return true; });
    // The confirmation set above answers yes for every index, so it cannot hold back this edit,
    // whether or not the row was flagged by the edits before.
    QVERIFY(model.setData(model.index(row, Column::Value), QStringLiteral("new"), Qt::EditRole));
    QVERIFY(model.saveChanges());
    QVERIFY(TestSupport::readFile(bashrc).contains("new"));
}

void TestSaving::renameRemovesOldDefinition_data()
{
    QTest::addColumn<QStringList>("names"); // the names the row gets, one edit each
    QTest::addColumn<QByteArray>("expected");
    // NEW gets a line at the top, and the line of OLD is blanked to a single space, as for any
    // removal.
    QTest::newRow("renamed") << strings({"NEW"}) << QByteArray("export NEW=1\n# mine\n \n");
    // MID existed only in the table between two edits. It must not reach the file, and the removal
    // must still be for OLD, the name the file knows.
    QTest::newRow("renamed twice")
        << strings({"MID", "NEW"}) << QByteArray("export NEW=1\n# mine\n \n");
    // Back at its first name, the row must also cancel the removal noted for OLD; otherwise the
    // save would blank a definition that is still wanted.
    QTest::newRow("renamed and back")
        << strings({"NEW", "OLD"}) << QByteArray("# mine\nexport OLD=1\n");
}

// A rename is no copy: the old name's definition goes, as a delete takes it.
void TestSaving::renameRemovesOldDefinition()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, expected);
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "# mine\nexport OLD=1\n");
    TestSupport::setEnvironment({QStringLiteral("SHELL=/bin/bash"), QStringLiteral("OLD=1")});

    EveModel model;
    const int row = rowOf(model, QStringLiteral("OLD"));
    QVERIFY(row >= 0);
    // Each name is a separate edit of the same row, so the model has to remember the name on disk
    // across several renames.
    for (const QString &name : qAsConst(names))
        QVERIFY(model.setData(model.index(row, Column::Variable), name, Qt::EditRole));
    QVERIFY(model.saveChanges());

    QVERIFY(model.lastSaveReport().warnings.isEmpty());
    QCOMPARE(TestSupport::readFile(bashrc), expected);
    QVERIFY(model.deletedRows->isEmpty());
    // Done once: the next save has nothing left to do.
    QVERIFY(model.saveChanges());
    QCOMPARE(TestSupport::readFile(bashrc), expected);
}

void TestSaving::unwritableSettingsFailTheSave_data()
{
    QTest::addColumn<bool>("readOnlyDirectory"); // else a directory stands at its path
    QTest::newRow("a directory where the store goes") << false;
    QTest::newRow("its directory read-only") << true;
}

// A settings store that cannot be written fails the save, and the rows stay marked so
// that the next save stores what this one could not.
void TestSaving::unwritableSettingsFailTheSave()
{
    QFETCH(bool, readOnlyDirectory);
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "export A=1\n");
    TestSupport::setEnvironment({QStringLiteral("SHELL=/bin/bash"), QStringLiteral("A=1")});
    const QString store = QSettings().fileName();
    QFile::remove(store);
    // The first variant creates a directory under the store's own name, which no file can then
    // replace. The second creates only the parent directory, which is made read-only later, around
    // the save.
    QVERIFY(QDir().mkpath(readOnlyDirectory ? QFileInfo(store).path() : store));

    EveModel model;
    const int row = rowOf(model, QStringLiteral("A"));
    QVERIFY(row >= 0);
    QVERIFY(model.updateVariable(model.index(row, 0), QStringLiteral("A"), QStringLiteral("2"),
        QStringLiteral("Mine"), Scope::local(), QString()));
    // Starts as true so that the check below passes only if saveChanges() really ran and returned
    // false.
    bool saved = true;
    if (!readOnlyDirectory)
        saved = model.saveChanges();
    else if (!TestSupport::whileReadOnly(
                 QFileInfo(store).path(), [&] { saved = model.saveChanges(); }))
        QSKIP("root cannot be bound by permission bits here (capset refused)");
    QVERIFY(!saved);

    QCOMPARE(model.lastSaveReport().warnings,
        QStringList {QStringLiteral("Couldn't store the descriptions and critical flags in %1; "
                                    "the changed variables stay marked for the next save.")
                         .arg(store)});
    // The definition is written although the settings are not. The row still has to stay marked,
    // because the mark is what brings its description back in the next save.
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export A=2\n"));
    QVERIFY(!model.rows->at(row).at(Column::Modified).isEmpty());
    QVERIFY(!QFileInfo(store).isFile());

    // Only a directory at the store's path has to be cleared away here; the read-only state
    // applied just while the function passed to whileReadOnly() was running.
    if (!readOnlyDirectory)
        QVERIFY(QDir(store).removeRecursively());
    QVERIFY(model.saveChanges());
    QCOMPARE(model.rows->at(row).at(Column::Modified), QString());
    // The repeated save handles the row again, but its value already stands in the file, so no
    // second definition appears.
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export A=2\n"));
    QCOMPARE(QSettings().value(QStringLiteral("variables/A/description")).toString(),
        QStringLiteral("Mine"));
}

// --- Private mount namespace ---

bool TestSaving::inMountNamespace()
{
    return qEnvironmentVariableIsSet(namespaceVariable);
}

// Starts this executable again under unshare with one function name as its argument, which makes
// Qt Test run just that function, and passes its result on. A mount namespace belongs to a
// process, so the running test process keeps its own mounts.
void TestSaving::runInMountNamespace(const char *function)
{
    if (inMountNamespace())
        QSKIP("already inside the namespace");
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare is not installed: no private mount namespace");
    // Root gets a mount namespace directly; others may through a user namespace.
    QStringList options;
    QString reason;
    // Each candidate is tried with the harmless command "true", and the first that works is used.
    // "-r" makes the caller root in a new user namespace, which is what allows an ordinary user to
    // mount; some systems forbid it.
    for (const QStringList &candidate : {QStringList {QStringLiteral("-m")},
             QStringList {QStringLiteral("-r"), QStringLiteral("-m")}}) {
        QProcess probe;
        probe.start(unshare, candidate + QStringList {QStringLiteral("true")});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0) {
            options = candidate;
            break;
        }
        // Overwritten by each failure, so the skip message shows why the last candidate was
        // refused.
        reason = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    }
    if (options.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no private mount namespace allowed here: ") + reason));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(namespaceVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Merges both streams so that one readAll() returns the whole log, errors included.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // "--" ends unshare's own options, so what follows is taken as the program and its argument.
    child.start(unshare,
        options
            + QStringList {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                QLatin1String(function)});
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A skipped function does not make a Qt Test program fail, so the exit code alone would count
    // it as passed. The child's log is searched for the skip, and its first two lines from there
    // become the message of a skip here.
    const int skip = output.indexOf(QLatin1String("SKIP   :"));
    if (skip >= 0)
        QSKIP(qPrintable(output.mid(skip).section(QLatin1Char('\n'), 0, 1)));
    QVERIFY2(
        child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
}

void TestSaving::diskFull()
{
    // A skip or failure inside the helper returns only from the helper, so nothing that relies on
    // its success may follow this call.
    runInMountNamespace("diskFullInNamespace");
}

void TestSaving::readOnlyOrigin()
{
    runInMountNamespace("readOnlyOriginInNamespace");
}

void TestSaving::readOnlyHome()
{
    runInMountNamespace("readOnlyHomeInNamespace");
}

void TestSaving::diskFullInNamespace()
{
    if (!inMountNamespace())
        QSKIP("runs inside a private mount namespace, started by diskFull()");
    // Turns off mount propagation for the whole tree, so that the mounts made below cannot spread
    // to the namespace this one was copied from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP(qPrintable(QStringLiteral("cannot make mounts private: ")
            + QString::fromLocal8Bit(std::strerror(errno))));
    const QString directory = homeFile(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(directory));
    // A file system of 64 KiB in memory is filled at once and takes no space from the real disk.
    if (::mount("tmpfs", QFile::encodeName(directory).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
            "size=64k")
        != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ")
            + QString::fromLocal8Bit(std::strerror(errno))));

    const QString file = directory + QStringLiteral("/.bashrc");
    const QByteArray original = "# everything here matters\nexport A=1\n";
    // Written before the filler, while there is still room for it.
    TestSupport::writeFile(file, original);
    // Fill the file system to the last byte.
    const int filler = ::open(QFile::encodeName(directory + QStringLiteral("/filler")).constData(),
        O_WRONLY | O_CREAT, 0600);
    QVERIFY(filler >= 0);
    const QByteArray block(4096, 'x');
    // Writes 4096 bytes at a time until nothing more fits, then single bytes for any remainder. A
    // short write also counts as progress and keeps the loop going.
    while (::write(filler, block.constData(), size_t(block.size())) > 0) { }
    while (::write(filler, block.constData(), 1) > 0) { }
    ::close(filler);

    EveModel model;
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"))});
    model.localFile = file;
    QVERIFY(!model.saveChanges());

    // Without room for the new text, the old one must survive whole: a save that emptied the file
    // before writing would lose it here.
    QCOMPARE(TestSupport::readFile(file), original);
    QCOMPARE(model.lastSaveReport().warnings,
        QStringList {QStringLiteral("Couldn't open file %1 for saving variable A").arg(file)});
    // No half-written temporary file may remain on the full disk. The extra parentheses keep the
    // macro from splitting its argument at the comma inside the braces.
    QCOMPARE(
        entries(directory), (QStringList {QStringLiteral(".bashrc"), QStringLiteral("filler")}));
    QCOMPARE(model.rows->at(0).at(Column::Modified), QStringLiteral("modified"));

    // The marks stayed: once there is room again, the next save does the work.
    QVERIFY(QFile::remove(directory + QStringLiteral("/filler")));
    QVERIFY(model.saveChanges());
    QCOMPARE(TestSupport::readFile(file), QByteArray("# everything here matters\nexport A=2\n"));
    QCOMPARE(entries(directory), QStringList {QStringLiteral(".bashrc")});
    QCOMPARE(model.rows->at(0).at(Column::Modified), QString());
}

void TestSaving::readOnlyOriginInNamespace()
{
    if (!inMountNamespace())
        QSKIP("runs inside a private mount namespace, started by readOnlyOrigin()");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP(qPrintable(QStringLiteral("cannot make mounts private: ")
            + QString::fromLocal8Bit(std::strerror(errno))));
    const QString profile = SystemPaths::profile();
    const QByteArray original = "export A=1\nexport GONE=1\n";
    TestSupport::writeFile(profile, original);
    // Must follow the writing of the profile, which lies in this directory and can no longer be
    // changed afterwards.
    const QString mounted = mountReadOnly(SystemPaths::etcDir());
    if (!mounted.isEmpty())
        QSKIP(qPrintable(mounted));

    // Even root cannot replace a file on a read-only mount: the definition goes into
    // the scope file, and the removal fails and stays pending.
    EveModel model;
    // As root, with the read-only file as origin and local scope, so the definition of A moves on
    // to the local file.
    prepare(model, {pendingRow(QStringLiteral("A"), QStringLiteral("2"), profile)}, true);
    *model.deletedRows = {removedRow(QStringLiteral("GONE"), profile)};
    QVERIFY(!model.saveChanges());

    QCOMPARE(TestSupport::readFile(profile), original);
    QCOMPARE(TestSupport::readFile(model.localFile), QByteArray("export A=2\n"));
    QCOMPARE(model.lastSaveReport().warnings,
        QStringList {
            QStringLiteral("Couldn't open file %1 for deleting variable GONE").arg(profile)});
    // EROFS shows that the read-only mount caused the failure; missing permission would be
    // reported as EACCES.
    QCOMPARE(
        model.lastSaveReport().reasonFor(profile), QString::fromLocal8Bit(std::strerror(EROFS)));
    QCOMPARE(model.deletedRows->size(), 1);
    // The save returned false only because of the removal. The row itself was written, so its mark
    // is gone and the next save repeats just the removal.
    QCOMPARE(model.rows->at(0).at(Column::Modified), QString());
}

void TestSaving::readOnlyHomeInNamespace()
{
    if (!inMountNamespace())
        QSKIP("runs inside a private mount namespace, started by readOnlyHome()");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP(qPrintable(QStringLiteral("cannot make mounts private: ")
            + QString::fromLocal8Bit(std::strerror(errno))));
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QByteArray original = "export A=1\n";
    TestSupport::writeFile(bashrc, original);
    TestSupport::setEnvironment({QStringLiteral("SHELL=/bin/bash"), QStringLiteral("A=1")});
    // Listed, so that it is read although no save can write it.
    QSettings().setValue(QStringLiteral("configFiles/bash"), QStringList {bashrc});
    // Everything the test needs in the home has to be written before this; the model is created
    // after it and must find the home read-only.
    const QString mounted = mountReadOnly(TestSupport::home());
    if (!mounted.isEmpty())
        QSKIP(qPrintable(mounted));

    // No file of the home can be written, not even by root: the value goes to the
    // fallback in /tmp, and the user is told plainly that no shell reads it.
    EveModel model;
    const QString fallback = SystemPaths::localFallback();
    // The constructor chose the fallback by itself, because the home cannot be written. Calling
    // prepare() here would put ~/.bashrc back and undo that choice.
    QCOMPARE(model.localFile, fallback);
    const int row = rowOf(model, QStringLiteral("A"));
    QVERIFY(row >= 0);
    QCOMPARE(model.rows->at(row).at(Column::Origin), bashrc);
    QVERIFY(model.updateVariable(model.index(row, 0), QStringLiteral("A"), QStringLiteral("2"),
        QString(), Scope::local(), QString()));
    // Returns true, since the value was stored, and yet leaves a warning. Success alone does not
    // tell the caller that there is nothing to report.
    QVERIFY(model.saveChanges());

    QCOMPARE(TestSupport::readFile(bashrc), original);
    QCOMPARE(TestSupport::readFile(fallback), QByteArray("export A=2\n"));
    QCOMPARE(model.lastSaveReport().warnings,
        QStringList {QStringLiteral("Variables A were saved in %1, which no shell reads: they "
                                    "apply to no session until their definitions are copied "
                                    "into a start-up file.")
                         .arg(fallback)});
}

// The program's main function must accept a test function's name as an argument, because
// runInMountNamespace() depends on it. The include below is needed since a class with Q_OBJECT is
// defined in a .cpp file.
VUTRA_TEST_MAIN(TestSaving)
#include "tst_saving.moc"
