#include "model/evemodel.h"
#include "profiles/backupstore.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

// Every save keeps what it replaces, and a restore takes it back: the model with the
// real backup store of the test's session.

using Version = BackupStore::Version;

namespace {

constexpr uid_t otherUser = 65534;
const QString name = QStringLiteral("VUTRA_BACKUP");

QString homeFile(const QString &file)
{
    return TestSupport::home() + QLatin1Char('/') + file;
}

VariableRow pending(const QString &value, const QString &origin = EveModel::systemMarker(),
    const QString &description = QString(), const QString &vip = QString())
{
    return TestSupport::makeRow(
        name, value, origin, description, vip, Scope::local(), QStringLiteral("modified"));
}

// A model that saves into the test's ~/.bashrc, with `rows` as its table.
void prepare(EveModel &model, const VariableRows &rows)
{
    model.isRoot = false;
    model.localFile = homeFile(QStringLiteral(".bashrc"));
    *model.rows = rows;
    model.deletedRows->clear();
}

QByteArray contentOf(const Version &version)
{
    QByteArray content;
    QString error;
    if (!BackupStore().content(version, &content, &error))
        return "error: " + error.toUtf8();
    return content;
}

struct stat statusOf(const QString &path)
{
    struct stat status
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

} // namespace

class TestBackups : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void saveKeepsWhatItReplaces();
    void restoreGivesTheOldFileBack_data();
    void restoreGivesTheOldFileBack();
    void twentyFiveSavesKeepTwenty();
    void failingBackupStopsTheSave();
    void failedBackupOfOneFileWritesNone();
    void restoreRecreatesDeletedFile();
    void restorePutsSettingsBack();
    void restoreStopsWhenItsBackupFails();
};

void TestBackups::init()
{
    TestSupport::resetSession();
}

void TestBackups::saveKeepsWhatItReplaces()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QByteArray before = "# mine\nexport VUTRA_BACKUP=1\nexport OTHER=x\n";
    TestSupport::writeFile(bashrc, before);
    EveModel model;
    prepare(model, {pending(QStringLiteral("2"), bashrc, QStringLiteral("Kept for tests"))});
    // Removed from a file that does not define it: that file does not change.
    const QString profile = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(profile, "# nothing here\n");
    *model.deletedRows = {TestSupport::makeRow(QStringLiteral("GONE"), QString(), profile)};
    QVERIFY(model.saveChanges());

    const QList<Version> kept = BackupStore().versions();
    QCOMPARE(kept.size(), 1);
    const Version &version = kept.first();
    QCOMPARE(version.path, bashrc);
    QVERIFY(version.existed);
    QCOMPARE(contentOf(version), before);
    QCOMPARE(version.variables, QStringList {name});
    QCOMPARE(version.settings.size(), 1);
    QCOMPARE(version.settings.first().variable, name);
    QVERIFY(!version.settings.first().hadDescription);
    QCOMPARE(version.settings.first().newDescription, QStringLiteral("Kept for tests"));

    // A file the save creates is kept as one that did not exist.
    QVERIFY(QFile::remove(bashrc));
    prepare(model, {pending(QStringLiteral("3"))});
    QVERIFY(model.saveChanges());
    const Version created = BackupStore().versions(bashrc).first();
    QVERIFY(!created.existed);
    // Restored, the file is gone again, and that restore kept what it removed.
    QString error;
    QVERIFY2(model.restoreVersion(created, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(bashrc));
    const Version removed = BackupStore().versions(bashrc).first();
    QVERIFY(removed.existed);
    QCOMPARE(contentOf(removed), QByteArray("export VUTRA_BACKUP=3\n"));
    // Restoring the absence again finds nothing to do.
    QVERIFY2(model.restoreVersion(created, &error), qPrintable(error));
    QCOMPARE(BackupStore().versions(bashrc).size(), 3);
}

void TestBackups::restoreGivesTheOldFileBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain file") << "plain";
    QTest::newRow("target of a symbolic link") << "link";
    QTest::newRow("mode 0640") << "mode";
    QTest::newRow("file of another user, saved by root") << "owner";
}

// Save, then restore: the old file comes back byte for byte, as the same file (a link
// stays a link, mode and owner stay), and the restore can be taken back in turn.
void TestBackups::restoreGivesTheOldFileBack()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("owner") && ::geteuid() != 0)
        QSKIP("needs root: only root can save a file of another user");
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    QString file = bashrc;
    if (kind == QLatin1String("link")) {
        file = homeFile(QStringLiteral("dotfiles/bashrc"));
        QVERIFY(QDir().mkpath(homeFile(QStringLiteral("dotfiles"))));
        QVERIFY(QFile::link(QStringLiteral("dotfiles/bashrc"), bashrc));
    }
    const QByteArray before(
        "# odd bytes stay: \xff\r\n\texport VUTRA_BACKUP='a b'\nno final line feed");
    TestSupport::writeFile(file, before);
    const QByteArray native = QFile::encodeName(file);
    QCOMPARE(::chmod(native.constData(), kind == QLatin1String("plain") ? 0644 : 0640), 0);
    if (kind == QLatin1String("owner"))
        QCOMPARE(::chown(native.constData(), otherUser, otherUser), 0);
    const struct stat original = statusOf(file);

    EveModel model;
    prepare(model, {pending(QStringLiteral("new"), bashrc)});
    QVERIFY(model.saveChanges());
    const QByteArray saved = TestSupport::readFile(file);
    QVERIFY(saved != before);

    QString error;
    QVERIFY2(model.restoreVersion(BackupStore().versions().first(), &error), qPrintable(error));
    QCOMPARE(TestSupport::readFile(file), before);
    if (kind == QLatin1String("link")) {
        QVERIFY(QFileInfo(bashrc).isSymLink());
        QCOMPARE(QFileInfo(bashrc).symLinkTarget(), file);
        QCOMPARE(QDir(homeFile(QStringLiteral("dotfiles"))).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("bashrc")});
    }
    const struct stat restored = statusOf(file);
    QCOMPARE(restored.st_mode, original.st_mode);
    QCOMPARE(restored.st_uid, original.st_uid);
    QCOMPARE(restored.st_gid, original.st_gid);

    // The restore kept the saved file first: restoring that takes the restore back.
    const QList<Version> kept = BackupStore().versions(file);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(contentOf(kept.first()), saved);
    QCOMPARE(kept.first().variables, QStringList {name});
    QVERIFY2(model.restoreVersion(kept.first(), &error), qPrintable(error));
    QCOMPARE(TestSupport::readFile(file), saved);
}

void TestBackups::twentyFiveSavesKeepTwenty()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "export VUTRA_BACKUP=0\n");
    EveModel model;
    for (int i = 1; i <= 25; ++i) {
        prepare(model, {pending(QString::number(i), bashrc)});
        QVERIFY(model.saveChanges());
    }
    const QList<Version> kept = BackupStore().versions(bashrc);
    QCOMPARE(kept.size(), BackupStore::keptVersions);
    // Newest first: what each of the last twenty saves replaced.
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(contentOf(kept.at(i)), "export VUTRA_BACKUP=" + QByteArray::number(24 - i) + '\n');
}

// No backup, no save: the file stays as it was, nothing goes into the settings, the
// rows keep their marks and the user is told why.
void TestBackups::failingBackupStopsTheSave()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QByteArray before = "export VUTRA_BACKUP=1\nexport GONE=1\n";
    TestSupport::writeFile(bashrc, before);
    const QString dataHome = QFileInfo(BackupStore::defaultDirectory()).absolutePath();
    QVERIFY(QDir().mkpath(dataHome));

    EveModel model;
    prepare(model, {pending(QStringLiteral("2"), bashrc, QStringLiteral("Not yet"))});
    *model.deletedRows = {TestSupport::makeRow(QStringLiteral("GONE"), QString(), bashrc)};
    bool saved = true;
    if (!TestSupport::whileReadOnly(dataHome, [&] { saved = model.saveChanges(); }))
        QSKIP("root cannot be bound by permission bits here (capset refused)");

    QVERIFY(!saved);
    const QStringList warnings = model.lastSaveReport().warnings;
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith(QStringLiteral(
                 "Couldn't keep a backup of file %1, so the changes were not saved: ")
                                             .arg(bashrc)),
        qPrintable(warnings.first()));
    QVERIFY2(warnings.first().contains(qt_error_string(EACCES)), qPrintable(warnings.first()));
    QCOMPARE(TestSupport::readFile(bashrc), before);
    QVERIFY(!QSettings().contains(QStringLiteral("variables/VUTRA_BACKUP/description")));
    QCOMPARE(model.rows->first().at(Column::Modified), QStringLiteral("modified"));
    QCOMPARE(model.deletedRows->size(), 1);

    // Once the backup can be kept, the same save goes through.
    QVERIFY(model.saveChanges());
    QVERIFY(TestSupport::readFile(bashrc).startsWith("export VUTRA_BACKUP=2\n"));
    QVERIFY(!TestSupport::readFile(bashrc).contains("GONE"));
    QCOMPARE(BackupStore().versions().size(), 1);
}

// One save, two files: when the second file's backup cannot be kept, the first file is
// not replaced either.
void TestBackups::failedBackupOfOneFileWritesNone()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QString profile = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(bashrc, "export VUTRA_BACKUP=1\n");
    TestSupport::writeFile(profile, "export SECOND=1\n");
    // Something that is not the store's own folder stands where the second one's goes.
    const BackupStore store;
    TestSupport::writeFile(store.folderFor(profile), "planted");

    EveModel model;
    prepare(model,
        {pending(QStringLiteral("2"), bashrc),
            TestSupport::makeRow(QStringLiteral("SECOND"), QStringLiteral("2"), profile, QString(),
                QString(), Scope::local(), QStringLiteral("modified"))});
    QVERIFY(!model.saveChanges());
    QVERIFY2(model.lastSaveReport().warnings.value(0).contains(QStringLiteral("not a directory")),
        qPrintable(model.lastSaveReport().warnings.value(0)));
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export VUTRA_BACKUP=1\n"));
    QCOMPARE(TestSupport::readFile(profile), QByteArray("export SECOND=1\n"));
}

void TestBackups::restoreRecreatesDeletedFile()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QByteArray before = "export VUTRA_BACKUP=1\n";
    TestSupport::writeFile(bashrc, before);
    EveModel model;
    prepare(model, {pending(QStringLiteral("2"), bashrc)});
    QVERIFY(model.saveChanges());
    QVERIFY(QFile::remove(bashrc));

    QString error;
    QVERIFY2(model.restoreVersion(BackupStore().versions().first(), &error), qPrintable(error));
    QCOMPARE(TestSupport::readFile(bashrc), before);
    // Taking this restore back would remove the file again, as it was missing.
    const Version undo = BackupStore().versions(bashrc).first();
    QVERIFY(!undo.existed);
}

// The descriptions and flags a save stored go back to what they were: a key that was
// not stored is removed again, so that the built-in catalogue speaks once more.
void TestBackups::restorePutsSettingsBack()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "export VUTRA_BACKUP=1\n");
    const QString group = QStringLiteral("variables/VUTRA_BACKUP/");
    QSettings().setValue(group + QLatin1String("description"), QStringLiteral("Old"));

    EveModel model;
    prepare(model,
        {pending(QStringLiteral("2"), bashrc, QStringLiteral("New"), QStringLiteral("true"))});
    QVERIFY(model.saveChanges());
    QCOMPARE(QSettings().value(group + QLatin1String("vip")).toString(), QStringLiteral("true"));

    QString error;
    QVERIFY2(model.restoreVersion(BackupStore().versions().first(), &error), qPrintable(error));
    QCOMPARE(
        QSettings().value(group + QLatin1String("description")).toString(), QStringLiteral("Old"));
    QVERIFY(!QSettings().contains(group + QLatin1String("vip")));

    // Taken back, the restore puts the saved entries back.
    QVERIFY2(model.restoreVersion(BackupStore().versions().first(), &error), qPrintable(error));
    QCOMPARE(
        QSettings().value(group + QLatin1String("description")).toString(), QStringLiteral("New"));
    QCOMPARE(QSettings().value(group + QLatin1String("vip")).toString(), QStringLiteral("true"));
}

// A restore keeps the file as it is now before it replaces it; when it cannot, it
// changes nothing.
void TestBackups::restoreStopsWhenItsBackupFails()
{
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(bashrc, "export VUTRA_BACKUP=1\n");
    const QString group = QStringLiteral("variables/VUTRA_BACKUP/");
    EveModel model;
    prepare(model, {pending(QStringLiteral("2"), bashrc, QStringLiteral("New"))});
    QVERIFY(model.saveChanges());
    const Version version = BackupStore().versions().first();
    const QString folder = BackupStore().folderFor(bashrc);

    QString error;
    bool restored = true;
    if (!TestSupport::whileReadOnly(
            folder, [&] { restored = model.restoreVersion(version, &error); }))
        QSKIP("root cannot be bound by permission bits here (capset refused)");
    QVERIFY(!restored);
    QVERIFY2(error.startsWith(QStringLiteral("Couldn't keep a backup of file %1, so it was not "
                                             "restored: ")
                                  .arg(bashrc)),
        qPrintable(error));
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export VUTRA_BACKUP=2\n"));
    QCOMPARE(
        QSettings().value(group + QLatin1String("description")).toString(), QStringLiteral("New"));
}

VUTRA_TEST_MAIN(TestBackups)

#include "tst_backups.moc"
