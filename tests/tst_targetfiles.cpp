/*
 * Checks which start-up files EveModel::selectTargetFiles() settles on for a shell type, and that
 * choosing leaves the disk as it was. Each data row builds a small tree of files, directories and
 * links, passes in the wanted system and user file, and reads the choice back from the same two
 * variables. A listing of all paths and the content of the files are compared before and after.
 * The last test lets the constructor choose by itself and expects the same restraint.
 */
#include "model/evemodel.h"

#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <initializer_list>

#include <unistd.h>

namespace {

using TestSupport::expand;

// Every file and directory under the test's home and system root.
QStringList everything()
{
    QStringList paths;
    for (const QString &base : {TestSupport::home(), TestSupport::systemRoot()}) {
        // Hidden is needed for names such as .bashrc, and System for links whose target does not
        // exist. Links are listed but not followed.
        QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
    }
    // QDirIterator promises no order, so two listings can be compared only after sorting.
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
    void startCreatesNoFile();
};

void TestTargetFiles::init()
{
    TestSupport::resetSession();
}

void TestTargetFiles::selectsUsableFiles_data()
{
    // All paths go through expand() before use, so "~" and "@" may stand at the start of any of
    // them.
    QTest::addColumn<int>("shellType");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("local");
    // "file:PATH" holds text that must survive the test, "dir:PATH" is a directory,
    // "link:PATH>TARGET" a symbolic link.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("expectedGlobal");
    QTest::addColumn<QString>("expectedLocal");

    QTest::newRow("both usable") << int(Shell::Bash) << "~"
                                 << "@/etc/bash.bashrc"
                                 << "~/.bashrc"
                                 << strings({"file:@/etc/bash.bashrc", "file:~/.bashrc"})
                                 << "@/etc/bash.bashrc"
                                 << "~/.bashrc";
    // A save creates them; the check does not.
    QTest::newRow("both missing: usable, not created")
        << int(Shell::Bash) << "~"
        << "@/etc/bash.bashrc"
        << "~/.bashrc" << QStringList() << "@/etc/bash.bashrc"
        << "~/.bashrc";
    // The file could not be created without making its directory first, so the choice falls to
    // @/etc/profile, which need not exist either.
    QTest::newRow("system file under a missing directory")
        << int(Shell::Bash) << "~"
        << "@/etc/missing/bash.bashrc"
        << "~/.bashrc" << strings({"file:~/.bashrc"}) << "@/etc/profile"
        << "~/.bashrc";
    // Both system choices fail: nothing can lie below the regular file @/etc/plain, and
    // @/etc/profile is a directory.
    QTest::newRow("no usable system file: fallback name, not created")
        << int(Shell::Bash) << "~"
        << "@/etc/plain/bash.bashrc"
        << "~/.bashrc" << strings({"file:@/etc/plain", "dir:@/etc/profile", "file:~/.bashrc"})
        << "@/tmp/korimel-globalfile"
        << "~/.bashrc";
    // A missing ~/.bash_profile may be chosen here because there is no ~/.bash_login or ~/.profile
    // that it would hide.
    QTest::newRow("bash: second choice .bash_profile")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/missing/.bashrc" << strings({"file:@/etc/profile"}) << "@/etc/profile"
        << "~/.bash_profile";
    // The second choice is taken by a directory, which cannot be written as a file, so the third
    // one is used.
    QTest::newRow("bash: third choice .profile")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/missing/.bashrc" << strings({"file:@/etc/profile", "dir:~/.bash_profile"})
        << "@/etc/profile"
        << "~/.profile";
    // A new ~/.bash_profile would be read by bash logins in place of these.
    QTest::newRow("bash: no .bash_profile that would hide .profile")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/missing/.bashrc" << strings({"file:@/etc/profile", "file:~/.profile"})
        << "@/etc/profile"
        << "~/.profile";
    // A bash login reads the first it finds of .bash_profile, .bash_login and .profile. A new
    // .profile is last in that order and hides neither of the others.
    QTest::newRow("bash: no .bash_profile that would hide .bash_login")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/missing/.bashrc" << strings({"file:@/etc/profile", "file:~/.bash_login"})
        << "@/etc/profile"
        << "~/.profile";
    // The .profile is already passed over by bash logins here, so writing to the existing
    // .bash_profile changes nothing about what is read.
    QTest::newRow("bash: .bash_profile that exists hides nothing new")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/missing/.bashrc"
        << strings({"file:@/etc/profile", "file:~/.bash_profile", "file:~/.profile"})
        << "@/etc/profile"
        << "~/.bash_profile";
    // The link leads to a directory, so .bashrc drops out. A new .bash_profile would hide the
    // existing .profile, which leaves .profile.
    QTest::newRow("bash: .bashrc a link to a directory")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/.bashrc"
        << strings({"file:@/etc/profile", "dir:~/real", "link:~/.bashrc>real", "file:~/.profile"})
        << "@/etc/profile"
        << "~/.profile";
    // The target ~/dotfiles/bashrc is missing but its directory exists, so a write through the
    // link can create it.
    QTest::newRow("bash: .bashrc a dangling link into a directory: usable")
        << int(Shell::Bash) << "~"
        << "@/etc/profile"
        << "~/.bashrc"
        << strings({"file:@/etc/profile", "dir:~/dotfiles", "link:~/.bashrc>dotfiles/bashrc"})
        << "@/etc/profile"
        << "~/.bashrc";
    // No ~/.cshrc exists in this case, so a new ~/.tcshrc takes nothing away from it.
    QTest::newRow("csh: second choice .tcshrc")
        << int(Shell::CshFamily) << "~"
        << "@/etc/csh.cshrc"
        << "~/missing/.cshrc" << strings({"file:@/etc/csh.cshrc"}) << "@/etc/csh.cshrc"
        << "~/.tcshrc";
    // tcsh reads a ~/.tcshrc in place of ~/.cshrc.
    QTest::newRow("csh: no .tcshrc that would hide .cshrc")
        << int(Shell::CshFamily) << "~"
        << "@/etc/csh.cshrc"
        << "~/missing/.cshrc" << strings({"file:@/etc/csh.cshrc", "file:~/.cshrc"})
        << "@/etc/csh.cshrc"
        << "~/.profile";
    // The wanted file and both further choices are the same directory, so only the fallback name
    // is left.
    QTest::newRow("other shell: .profile is second and third choice")
        << int(Shell::Other) << "~"
        << "@/etc/profile"
        << "~/.profile" << strings({"file:@/etc/profile", "dir:~/.profile"}) << "@/etc/profile"
        << "@/tmp/korimel-localfile";
    // Every user file would have to lie below ~/plain, which is a regular file, so all three
    // choices fail.
    QTest::newRow("home is a regular file: fallback name, not created")
        << int(Shell::Bash) << "~/plain"
        << "@/etc/bash.bashrc"
        << "~/plain/.bashrc" << strings({"file:@/etc/bash.bashrc", "file:~/plain"})
        << "@/etc/bash.bashrc"
        << "@/tmp/korimel-localfile";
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

    EveModel model;
    // The constructor made its own choice; start again from nothing.
    TestSupport::resetSession();

    const QByteArray content("export KEEP=1\n");
    QStringList files;
    for (const QString &item : qAsConst(setup)) {
        // Takes everything after the first colon, so "link:~/.bashrc>real" leaves the path and
        // target still joined by ">".
        const QString path = expand(item.section(QLatin1Char(':'), 1));
        if (item.startsWith(QLatin1String("dir:"))) {
            QVERIFY(QDir().mkpath(path));
        } else if (item.startsWith(QLatin1String("link:"))) {
            // QFile::link() wants the target first and the link's name second, the reverse of the
            // order in the text. A relative target such as "real" is resolved from the directory
            // that holds the link.
            QVERIFY(QFile::link(
                path.section(QLatin1Char('>'), 1), path.section(QLatin1Char('>'), 0, 0)));
        } else {
            TestSupport::writeFile(path, content);
            files << path;
        }
    }
    // Taken after the setup and before the choice, so a difference can only come from
    // selectTargetFiles().
    const QStringList before = everything();

    model.home = expand(home);
    QString globalFile = expand(global);
    QString localFile = expand(local);
    // Both names are passed as wanted and come back as chosen.
    model.selectTargetFiles(shellType, globalFile, localFile);

    QCOMPARE(globalFile, expand(expectedGlobal));
    QCOMPARE(localFile, expand(expectedLocal));
    // The choice is made without creating or changing anything.
    QCOMPARE(everything(), before);
    // The listing holds paths only, so a file that was emptied or rewritten would show up only in
    // this comparison.
    for (const QString &path : qAsConst(files))
        QCOMPARE(TestSupport::readFile(path), content);
}

void TestTargetFiles::startCreatesNoFile()
{
    // ~/.bashrc a link to a file the user may not write: a new ~/.bash_profile would
    // stop bash logins from reading ~/.profile.
    const QString home = TestSupport::home();
    TestSupport::writeFile(home + QStringLiteral("/dotfiles/bashrc"), "export KEEP=1\n");
    // Leaves only the owner's read permission, so a user other than root cannot open the link's
    // target for writing.
    QVERIFY(QFile::setPermissions(home + QStringLiteral("/dotfiles/bashrc"), QFile::ReadOwner));
    QVERIFY(QFile::link(QStringLiteral("dotfiles/bashrc"), home + QStringLiteral("/.bashrc")));
    TestSupport::writeFile(home + QStringLiteral("/.profile"), "export KEEP=2\n");
    // The shell is named here because the constructor, unlike selectTargetFiles(), is not given a
    // shell type.
    TestSupport::setEnvironment({QStringLiteral("SHELL=/bin/bash"), QStringLiteral("KEEP=1")});
    const QStringList before = everything();

    // Building the model is the whole action under test: nothing is edited or saved.
    EveModel model;

    QCOMPARE(everything(), before);
    // Root may write the file all the same.
    QCOMPARE(model.localFile,
        home + (::geteuid() == 0 ? QStringLiteral("/.bashrc") : QStringLiteral("/.profile")));
}

VUTRA_TEST_MAIN(TestTargetFiles)
#include "tst_targetfiles.moc"
