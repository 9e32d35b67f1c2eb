#include "model/evemodel.h"

#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <initializer_list>

namespace {

using TestSupport::expand;

// Every file and directory under the test's home and system root.
QStringList everything()
{
    QStringList paths;
    for (const QString &base : {TestSupport::home(), TestSupport::systemRoot()}) {
        QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
    }
    paths.sort();
    return paths;
}

} // namespace

class TestTargetFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void selectsUsableFiles_data();
    void selectsUsableFiles();
};

void TestTargetFiles::init()
{
    TestSupport::resetSession();
}

void TestTargetFiles::selectsUsableFiles_data()
{
    QTest::addColumn<int>("shellType");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("local");
    // "file:PATH" holds text that must survive the test, "dir:PATH" is a directory.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("expectedGlobal");
    QTest::addColumn<QString>("expectedLocal");
    QTest::addColumn<QStringList>("created");

    QTest::newRow("both usable") << int(Shell::Bash) << "~"
                                 << "@/etc/bash.bashrc"
                                 << "~/.bashrc"
                                 << strings({"file:@/etc/bash.bashrc", "file:~/.bashrc"})
                                 << "@/etc/bash.bashrc"
                                 << "~/.bashrc" << QStringList();
    QTest::newRow("both missing, created empty")
        << int(Shell::Bash) << "~"
        << "@/etc/bash.bashrc"
        << "~/.bashrc" << QStringList() << "@/etc/bash.bashrc"
        << "~/.bashrc" << strings({"@/etc/bash.bashrc", "~/.bashrc"});
    QTest::newRow("system file under a missing directory")
        << int(Shell::Bash) << "~"
        << "@/etc/missing/bash.bashrc"
        << "~/.bashrc" << strings({"file:~/.bashrc"}) << "@/etc/profile"
        << "~/.bashrc" << strings({"@/etc/profile"});
    QTest::newRow("no usable system file: fallback name, not created")
        << int(Shell::Bash) << "~"
        << "@/etc/plain/bash.bashrc"
        << "~/.bashrc" << strings({"file:@/etc/plain", "dir:@/etc/profile", "file:~/.bashrc"})
        << "@/tmp/korimel-globalfile"
        << "~/.bashrc" << QStringList();
    QTest::newRow("bash: second choice .bash_profile")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/missing/.bashrc" << strings({"file:@/etc/profile"}) << "@/etc/profile"
        << "~/.bash_profile" << strings({"~/.bash_profile"});
    QTest::newRow("bash: third choice .profile")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/missing/.bashrc" << strings({"file:@/etc/profile", "dir:~/.bash_profile"})
        << "@/etc/profile"
        << "~/.profile" << strings({"~/.profile"});
    QTest::newRow("csh: second choice .tcshrc")
        << int(Shell::CshFamily) << "~"
        << "@/etc/csh.cshrc"
        << "~/missing/.cshrc" << strings({"file:@/etc/csh.cshrc"}) << "@/etc/csh.cshrc"
        << "~/.tcshrc" << strings({"~/.tcshrc"});
    QTest::newRow("other shell: .profile is second and third choice")
        << int(Shell::Other) << "~"
        << "@/etc/profile"
        << "~/.profile" << strings({"file:@/etc/profile", "dir:~/.profile"}) << "@/etc/profile"
        << "@/tmp/korimel-localfile" << QStringList();
    QTest::newRow("home is a regular file: fallback name, not created")
        << int(Shell::Bash) << "~/plain"
        << "@/etc/bash.bashrc"
        << "~/plain/.bashrc" << strings({"file:@/etc/bash.bashrc", "file:~/plain"})
        << "@/etc/bash.bashrc"
        << "@/tmp/korimel-localfile" << QStringList();
}

void TestTargetFiles::selectsUsableFiles()
{
    QFETCH(int, shellType);
    QFETCH(QString, home);
    QFETCH(QString, global);
    QFETCH(QString, local);
    QFETCH(QStringList, setup);
    QFETCH(QString, expectedGlobal);
    QFETCH(QString, expectedLocal);
    QFETCH(QStringList, created);

    EveModel model;
    // The constructor made its own choice; start again from nothing.
    TestSupport::resetSession();

    const QByteArray content("export KEEP=1\n");
    QStringList files;
    for (const QString &item : qAsConst(setup)) {
        const QString path = expand(item.section(QLatin1Char(':'), 1));
        if (item.startsWith(QLatin1String("dir:"))) {
            QVERIFY(QDir().mkpath(path));
        } else {
            TestSupport::writeFile(path, content);
            files << path;
        }
    }
    const QStringList before = everything();

    model.home = expand(home);
    QString globalFile = expand(global);
    QString localFile = expand(local);
    model.selectTargetFiles(shellType, globalFile, localFile);

    QCOMPARE(globalFile, expand(expectedGlobal));
    QCOMPARE(localFile, expand(expectedLocal));
    // Only the files the test opened come into being, empty; existing ones are kept.
    QStringList expectedAfter = before;
    for (const QString &path : qAsConst(created)) {
        expectedAfter << expand(path);
        QVERIFY2(QFileInfo(expand(path)).isFile(), qPrintable(path));
        QCOMPARE(QFileInfo(expand(path)).size(), 0);
    }
    expectedAfter.sort();
    QCOMPARE(everything(), expectedAfter);
    for (const QString &path : qAsConst(files))
        QCOMPARE(TestSupport::readFile(path), content);
}

VUTRA_TEST_MAIN(TestTargetFiles)
#include "tst_targetfiles.moc"
