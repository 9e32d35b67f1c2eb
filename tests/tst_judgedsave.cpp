// The save asks the shells before it replaces a start-up file: a file they refuse is
// not written, its rows stay pending, the user is told which file and line, and the
// save reports failure; the other files of the same save are written.

#include "model/evemodel.h"
#include "model/settingskeys.h"
#include "profiles/sandboxedshell.h"
#include "testsupport.h"

#include <QSettings>
#include <QTest>

namespace {

QString homeFile(const QString &name)
{
    return TestSupport::home() + QLatin1Char('/') + name;
}

// Valid for bash, a syntax error for dash, which reads ~/.profile at login.
const QString bashOnlyValue = QStringLiteral("$(x=(1 2); echo $x)");

} // namespace

class TestJudgedSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { TestSupport::resetSession(); }
    void refusedChangeIsNotWritten();
    void refusedRemovalStaysPending();
    void otherFilesAreWritten();
    void plannedSaveShowsTheRefusal();
};

void TestJudgedSave::initTestCase()
{
    QVERIFY2(!SandboxedShell::program(SandboxedShell::Shell::Dash).isEmpty(), "dash is needed");
}

void TestJudgedSave::refusedChangeIsNotWritten()
{
    const QString profile = homeFile(QStringLiteral(".profile"));
    const QByteArray content = "# login\nexport VUTRA_A=1\n";
    TestSupport::writeFile(profile, content);
    EveModel model;
    TestSupport::setRows(&model,
        {TestSupport::makeRow(QStringLiteral("VUTRA_A"), bashOnlyValue, profile,
            QStringLiteral("a note"), QString(), Scope::local(), QStringLiteral("modified"))});

    QVERIFY(!model.saveChanges());
    QCOMPARE(TestSupport::readFile(profile), content);
    QCOMPARE(model.rows->at(0).at(Column::Modified), QStringLiteral("modified"));
    const QStringList warnings = model.lastSaveReport().warnings;
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(profile) && warnings.first().contains(QLatin1String("dash"))
            && warnings.first().contains(QLatin1String("line 2")),
        qPrintable(warnings.first()));
    // What is not saved is not half saved either: the note waits with its row.
    QVERIFY(!QSettings().contains(SettingsKeys::description(QStringLiteral("VUTRA_A"))));
}

void TestJudgedSave::refusedRemovalStaysPending()
{
    // bash and dash read $'...' differently: nothing after it is edited.
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    const QByteArray content = "note=$'it\\'s'\nexport http_proxy=http://proxy:3128\n";
    TestSupport::writeFile(bashrc, content);
    EveModel model;
    *model.deletedRows
        = {TestSupport::makeRow(QStringLiteral("http_proxy"), QStringLiteral("x"), bashrc)};

    QVERIFY(!model.saveChanges());
    QCOMPARE(TestSupport::readFile(bashrc), content);
    QCOMPARE(model.deletedRows->size(), 1);
    QCOMPARE(model.lastSaveReport().warnings.size(), 1);
    QVERIFY(model.lastSaveReport().warnings.first().contains(bashrc));
}

void TestJudgedSave::otherFilesAreWritten()
{
    const QString profile = homeFile(QStringLiteral(".profile"));
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    TestSupport::writeFile(profile, "export VUTRA_A=1\n");
    TestSupport::writeFile(bashrc, "export VUTRA_B=1\n");
    EveModel model;
    const QString modified = QStringLiteral("modified");
    TestSupport::setRows(&model,
        {TestSupport::makeRow(QStringLiteral("VUTRA_A"), bashOnlyValue, profile, QString(),
             QString(), Scope::local(), modified),
            TestSupport::makeRow(QStringLiteral("VUTRA_B"), QStringLiteral("2"), bashrc, QString(),
                QString(), Scope::local(), modified)});

    QVERIFY(!model.saveChanges());
    QCOMPARE(TestSupport::readFile(profile), QByteArray("export VUTRA_A=1\n"));
    QCOMPARE(TestSupport::readFile(bashrc), QByteArray("export VUTRA_B=2\n"));
    QCOMPARE(model.rows->at(0).at(Column::Modified), modified);
    QCOMPARE(model.rows->at(1).at(Column::Modified), QString());
    // The next save, with the value mended, writes the rest.
    (*model.rows)[0][Column::Value] = QStringLiteral("3");
    QVERIFY(model.saveChanges());
    QCOMPARE(TestSupport::readFile(profile), QByteArray("export VUTRA_A=3\n"));
}

void TestJudgedSave::plannedSaveShowsTheRefusal()
{
    const QString profile = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(profile, "export VUTRA_A=1\n");
    EveModel model;
    TestSupport::setRows(&model,
        {TestSupport::makeRow(QStringLiteral("VUTRA_A"), bashOnlyValue, profile, QString(),
            QString(), Scope::local(), QStringLiteral("modified"))});

    const SaveReport planned = model.plannedSave();
    QVERIFY(!planned.success);
    QCOMPARE(planned.warnings.size(), 1);
    QCOMPARE(planned.files.size(), 1);
    QCOMPARE(planned.files.first().after, planned.files.first().before);
    QVERIFY(!model.saveChanges());
    QCOMPARE(model.lastSaveReport().warnings, planned.warnings);
}

VUTRA_TEST_MAIN(TestJudgedSave)
#include "tst_judgedsave.moc"
