/*
 * Checks how EveModel combines the environment with the start-up files: the environment supplies
 * the rows, and a listed file that defines a name becomes the origin of its rows. The tests write
 * "~" for the home directory and "@" for the system root; expand() turns these into paths and
 * origins() turns them back, so the tables need no real path. Some tests set the lists on a
 * finished model and call loadFromFiles(). Others check what the constructor or reload() does on
 * its own, and there the files, settings and environment have to be ready beforehand.
 */
#include "model/evemodel.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <initializer_list>

#include <sys/stat.h>

namespace {

using TestSupport::expand;

// Writes "path" -> "content" pairs; the paths use the placeholders of expand().
void writeFiles(const QVariantMap &files)
{
    // The map goes through the paths in sorted order, not as the test wrote them. This has no
    // effect, since precedence comes from the model's lists.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        TestSupport::writeFile(expand(it.key()), it.value().toByteArray());
}

// The contents are kept as QByteArray, so that bytes such as \xc3\xa4 reach the file without a
// conversion.
QVariantMap files(std::initializer_list<std::pair<const char *, const char *>> items)
{
    QVariantMap map;
    for (const auto &item : items)
        map.insert(QString::fromUtf8(item.first), QByteArray(item.second));
    return map;
}

// "NAME=Origin" for each row a test put into the environment, "System" for the
// marker and placeholders for paths, in table order.
QStringList origins(const EveModel &model)
{
    // The entries that isolate the test get rows too. They are left out here, so that the expected
    // lists hold only the test's own variables.
    QSet<QString> kept;
    for (const QString &entry : TestSupport::isolationEntries())
        kept.insert(entry.section(QLatin1Char('='), 0, 0));
    QStringList result;
    for (const VariableRow &row : qAsConst(*model.rows)) {
        if (kept.contains(row.at(Column::Variable)))
            continue;
        // A path under the home directory such as <home>/.profile comes out as "~/.profile"; an
        // origin under neither directory stays as it is.
        QString origin = row.at(Column::Origin);
        if (origin == EveModel::systemMarker())
            origin = QStringLiteral("System");
        else if (origin.startsWith(TestSupport::systemRoot()))
            origin = QLatin1Char('@') + origin.mid(TestSupport::systemRoot().size());
        else if (origin.startsWith(TestSupport::home()))
            origin = QLatin1Char('~') + origin.mid(TestSupport::home().size());
        result << row.at(Column::Variable) + QLatin1Char('=') + origin;
    }
    return result;
}

} // namespace

class TestLoading : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void marksOrigins_data();
    void marksOrigins();
    void parsesProfileFile();
    void reportsUnreadableFiles();

    void buildsFileLists_data();
    void buildsFileLists();
    void constructionShowsOrigins();
    void reloadDropsUnsavedChanges();
};

void TestLoading::init()
{
    TestSupport::resetSession();
}

void TestLoading::marksOrigins_data()
{
    QTest::addColumn<QStringList>("environment");
    // What lies on the disk. The two lists below are what the model is told to read, so a case can
    // list a file that is missing or leave an existing one out.
    QTest::addColumn<QVariantMap>("files");
    QTest::addColumn<QStringList>("systemFiles");
    QTest::addColumn<QStringList>("userFiles");
    QTest::addColumn<QStringList>("expected");

    // Both files define FOO; the user's list counts after the system's, so its file gives the
    // origin.
    QTest::newRow("user file beats system file")
        << strings({"FOO=1"})
        << files({{"@/etc/profile", "export FOO=sys\n"}, {"~/.profile", "export FOO=user\n"}})
        << strings({"@/etc/profile"}) << strings({"~/.profile"}) << strings({"FOO=~/.profile"});
    // FOO is in both files and the second wins. BAR is only in the first and keeps it: a later
    // file that does not define a name leaves its origin alone.
    QTest::newRow("later file in a list wins")
        << strings({"FOO=1", "BAR=2"})
        << files({{"@/etc/a", "export FOO=a\nexport BAR=a\n"}, {"@/etc/b", "export FOO=b\n"}})
        << strings({"@/etc/a", "@/etc/b"}) << QStringList()
        << strings({"FOO=@/etc/b", "BAR=@/etc/a"});
    QTest::newRow("variable only a file defines gets no row")
        << strings({"FOO=1"}) << files({{"~/.profile", "export ONLY_IN_FILE=1\n"}}) << QStringList()
        << strings({"~/.profile"}) << strings({"FOO=System"});
    // Origin names a file exactly when it has an active definition of the name.
    QTest::newRow("assignment without export and a commented one stay System")
        << strings({"PLAIN=1", "EDITOR=vi"})
        << files({{"~/.profile", "PLAIN=2\n# export EDITOR=vi\n"}}) << QStringList()
        << strings({"~/.profile"}) << strings({"PLAIN=System", "EDITOR=System"});
    // ENV is assigned on one line and exported on the next, CUDA_HOME is the second name of its
    // line, HISTSIZE is empty, LONG goes on over a line end and DECLARED uses declare -x. BASH_ENV
    // is exported too, but it is not in the environment and so gets no row.
    QTest::newRow("every form of definition")
        << strings({"ENV=1", "CUDA_HOME=2", "HISTSIZE=3", "LONG=4", "DECLARED=5", "PATH=6"})
        << files({{"~/.profile",
               "ENV=$HOME/.shrc\nexport PATH ENV BASH_ENV\n"
               "export PATH=/cuda/bin:$PATH CUDA_HOME=/cuda\nexport HISTSIZE=\n"
               "export LONG=a\\\nb\ndeclare -x DECLARED=d\n"}})
        << QStringList() << strings({"~/.profile"})
        << strings({"ENV=~/.profile", "CUDA_HOME=~/.profile", "HISTSIZE=~/.profile",
               "LONG=~/.profile", "DECLARED=~/.profile", "PATH=~/.profile"});
    // In this file setenv is the definition and export is none, so OTHER stays with System.
    QTest::newRow("setenv in a csh file")
        << strings({"EDITOR=vi", "OTHER=1"})
        << files({{"~/.cshrc", "setenv EDITOR vim\nexport OTHER=2\n"}}) << QStringList()
        << strings({"~/.cshrc"}) << strings({"EDITOR=~/.cshrc", "OTHER=System"});
    QTest::newRow("names are case-sensitive")
        << strings({"FOO=1"}) << files({{"~/.profile", "export foo=1\n"}}) << QStringList()
        << strings({"~/.profile"}) << strings({"FOO=System"});
    // The name of "-DUP" is read without its hyphen, which gives two rows called DUP; the origin
    // has to reach both.
    QTest::newRow("every row of a name is marked")
        << strings({"DUP=1", "-DUP=2"}) << files({{"~/.profile", "export DUP=3\n"}})
        << QStringList() << strings({"~/.profile"})
        << strings({"DUP=~/.profile", "DUP=~/.profile"});
    QTest::newRow("file listed twice")
        << strings({"FOO=1"}) << files({{"~/.profile", "export FOO=1\n"}}) << QStringList()
        << strings({"~/.profile", "~/.profile"}) << strings({"FOO=~/.profile"});
    // The path is not normalised: Origin repeats the double slash and the dot just as the list has
    // them.
    QTest::newRow("origin is the name as listed")
        << strings({"FOO=1"}) << files({{"@/etc/profile", "export FOO=1\n"}})
        << strings({"@/etc//./profile"}) << QStringList() << strings({"FOO=@/etc//./profile"});
    // marksOrigins() also requires unreadableFiles() to be empty, so a missing file must not be
    // reported.
    QTest::newRow("missing file skipped silently")
        << strings({"FOO=1"}) << files({{"~/.profile", "export FOO=1\n"}})
        << strings({"@/etc/missing"}) << strings({"~/none", "~/.profile"})
        << strings({"FOO=~/.profile"});
    QTest::newRow("crlf line ends and non-ASCII text")
        << strings({"FOO=1", "BAR=2"})
        << files({{"~/.profile", "export FOO=\xc3\xa4\r\n# \xe2\x82\xac export BAR=1\r\n"}})
        << QStringList() << strings({"~/.profile"}) << strings({"FOO=~/.profile", "BAR=System"});
    // The file exists and defines FOO, but a file that is in neither list gives no origin.
    QTest::newRow("both lists empty")
        << strings({"FOO=1"}) << files({{"~/.profile", "export FOO=1\n"}}) << QStringList()
        << QStringList() << strings({"FOO=System"});
}

void TestLoading::marksOrigins()
{
    QFETCH(QStringList, environment);
    QFETCH(QVariantMap, files);
    QFETCH(QStringList, systemFiles);
    QFETCH(QStringList, userFiles);
    QFETCH(QStringList, expected);

    TestSupport::setEnvironment(environment);
    // Built before the files are written, so that the origins checked below can come only from the
    // explicit load. The lists the constructor made are replaced.
    EveModel model;
    writeFiles(files);
    model.systemFiles = expand(systemFiles);
    model.userFiles = expand(userFiles);

    // Attached after the construction, so they count this load alone: it has to be one reset, not
    // one for each file.
    QSignalSpy aboutToReset(&model, &EveModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &EveModel::modelReset);
    model.loadFromFiles();

    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QVERIFY(model.unreadableFiles().isEmpty());
    QCOMPARE(origins(model), expected);
}

void TestLoading::parsesProfileFile()
{
    TestSupport::setEnvironment({});
    EveModel model;
    const QString path = expand(QStringLiteral("~/defs.sh"));
    // Four lines: a plain definition, a line that defines nothing, an indented definition with a
    // CR before its line feed, and a comment that ends without a line feed.
    TestSupport::writeFile(path, "export B=2\nnothing here\n  export A=\"x y\"\r\n# export B=3");
    QFile file(path);
    // The file is handed over already open. Text mode turns CR LF into a line feed, so no CR is
    // left behind the value of A.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const VariableRows parsed = model.parseProfileFile(file);
    const QString none;
    // The value as the file writes it; a commented-out definition is none.
    const VariableRows expected = {
        strings({"B", "2"}) << path << none << none << none << none,
        strings({"A", "\"x y\""}) << path << none << none << none << none,
    };
    // The order is that of the file, B before A, and the other two lines give no entry.
    QCOMPARE(parsed, expected);
}

void TestLoading::reportsUnreadableFiles()
{
    TestSupport::setEnvironment(strings({"FOO=1", "BAR=2", "KEEP=3"}));
    EveModel model;

    // Unreadable for root too: a directory, and a FIFO, whose opening would block.
    const QString directory = expand(QStringLiteral("@/etc/profile.d"));
    QVERIFY(QDir().mkpath(directory));
    const QString fifo = expand(QStringLiteral("~/fifo"));
    // A FIFO with no writer would hold up a plain open for reading, so a model that tried it would
    // hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeFiles(files({{"@/etc/profile", "export FOO=sys\nexport KEEP=1\n"},
        {"~/.profile", "export BAR=user\n"}}));
    // The unreadable entry comes first in both lists with a good file behind it, so the origins
    // below show that each list was read on.
    model.systemFiles = QStringList {directory, expand(QStringLiteral("@/etc/profile"))};
    model.userFiles = QStringList {fifo, expand(QStringLiteral("~/.profile"))};

    model.loadFromFiles();

    // In the order they were met; the window tells the user of each (tst_filecommands).
    QCOMPARE(model.unreadableFiles(), QStringList({directory, fifo}));
    QCOMPARE(origins(model).filter(QRegularExpression(QStringLiteral("^(FOO|BAR|KEEP)="))),
        strings({"FOO=@/etc/profile", "BAR=~/.profile", "KEEP=@/etc/profile"}));
}

void TestLoading::buildsFileLists_data()
{
    QTest::addColumn<QString>("logname");
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QStringList>("storedSystem");
    QTest::addColumn<QStringList>("storedBash");
    QTest::addColumn<QStringList>("storedTcsh");
    QTest::addColumn<QStringList>("directories"); // make a first choice unusable
    QTest::addColumn<QString>("globalFile");
    QTest::addColumn<QString>("localFile");
    QTest::addColumn<QStringList>("systemFiles");
    QTest::addColumn<QStringList>("userFiles");

    const QStringList none;
    // As root, with nothing stored, the system list is /etc/profile and the global target, and the
    // user list is the local target.
    QTest::newRow("root, bash, nothing stored")
        << "root"
        << "/bin/bash" << none << none << none << none << "@/etc/bash.bashrc"
        << "~/.bashrc" << strings({"@/etc/profile", "@/etc/bash.bashrc"}) << strings({"~/.bashrc"});
    // Differs from the case above only in LOGNAME. The global target is the same, but it is not in
    // the system list of a user who is not root.
    QTest::newRow("user, bash, nothing stored")
        << "tester"
        << "/bin/bash" << none << none << none << none << "@/etc/bash.bashrc"
        << "~/.bashrc" << strings({"@/etc/profile"}) << strings({"~/.bashrc"});
    // Missing defaults go in front of the stored entries, so /opt/site.sh ends up third. The tcsh
    // list plays no part under bash.
    QTest::newRow("root, bash, stored lists without the defaults")
        << "root"
        << "/bin/bash" << strings({"/opt/site.sh"}) << strings({"~/.aliases"})
        << strings({"~/.login"}) << none << "@/etc/bash.bashrc"
        << "~/.bashrc" << strings({"@/etc/profile", "@/etc/bash.bashrc", "/opt/site.sh"})
        << strings({"~/.bashrc", "~/.aliases"});
    // The defaults are already there, so nothing is added or moved, although they do not come
    // first.
    QTest::newRow("user, bash, stored lists holding the defaults keep their order")
        << "tester"
        << "/bin/bash" << strings({"/opt/site.sh", "@/etc/profile"})
        << strings({"~/.aliases", "~/.bashrc"}) << none << none << "@/etc/bash.bashrc"
        << "~/.bashrc" << strings({"/opt/site.sh", "@/etc/profile"})
        << strings({"~/.aliases", "~/.bashrc"});
    // The opposite of the bash case: now the stored tcsh list is used and the bash list is left
    // aside.
    QTest::newRow("root, tcsh, stored tcsh list")
        << "root"
        << "/bin/tcsh" << none << strings({"~/.aliases"}) << strings({"~/.login"}) << none
        << "@/etc/csh.cshrc"
        << "~/.cshrc" << strings({"@/etc/profile", "@/etc/csh.cshrc"})
        << strings({"~/.cshrc", "~/.login"});
    // csh gets the same target files as tcsh.
    QTest::newRow("user, csh, nothing stored")
        << "tester"
        << "/bin/csh" << none << none << none << none << "@/etc/csh.cshrc"
        << "~/.cshrc" << strings({"@/etc/profile"}) << strings({"~/.cshrc"});
    // For root the global target joins the system list, but here it is /etc/profile itself, which
    // must appear once and not twice.
    QTest::newRow("root, other shell ignores bash and tcsh lists")
        << "root"
        << "/usr/bin/zsh" << none << strings({"~/.aliases"}) << strings({"~/.login"}) << none
        << "@/etc/profile"
        << "~/.profile" << strings({"@/etc/profile"}) << strings({"~/.profile"});
    // Directories stand in the place of both first choices, so the targets fall back to
    // /etc/profile and ~/.bash_profile. The lists have to name these and not the first choices.
    QTest::newRow("the settled target enters the list")
        << "root"
        << "/bin/bash" << none << none << none << strings({"@/etc/bash.bashrc", "~/.bashrc"})
        << "@/etc/profile"
        << "~/.bash_profile" << strings({"@/etc/profile"}) << strings({"~/.bash_profile"});
}

void TestLoading::buildsFileLists()
{
    QFETCH(QString, logname);
    QFETCH(QString, shell);
    QFETCH(QStringList, storedSystem);
    QFETCH(QStringList, storedBash);
    QFETCH(QStringList, storedTcsh);
    QFETCH(QStringList, directories);

    const QString group = QStringLiteral("configFiles/");
    // An empty column means that the key is not stored at all. The map is also what the settings
    // are compared with at the end.
    QVariantMap stored;
    if (!storedSystem.isEmpty())
        stored.insert(group + QLatin1String("system"), expand(storedSystem));
    if (!storedBash.isEmpty())
        stored.insert(group + QLatin1String("bash"), expand(storedBash));
    if (!storedTcsh.isEmpty())
        stored.insert(group + QLatin1String("tcsh"), expand(storedTcsh));
    {
        // The scope ends the QSettings object, which writes the values out before the model is
        // constructed.
        QSettings settings;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    for (const QString &directory : qAsConst(directories))
        QVERIFY(QDir().mkpath(expand(directory)));

    // LOGNAME decides whether the model counts the user as root, and SHELL which target files and
    // which stored list apply. Both must be set before the constructor runs.
    TestSupport::setEnvironment(
        {QLatin1String("LOGNAME=") + logname, QLatin1String("SHELL=") + shell});
    EveModel model;
    // Most of the listed files do not exist here, and that alone must not count as unreadable.
    QVERIFY(model.unreadableFiles().isEmpty());

    QFETCH(QString, globalFile);
    QFETCH(QString, localFile);
    QFETCH(QStringList, systemFiles);
    QFETCH(QStringList, userFiles);
    QCOMPARE(model.globalFile, expand(globalFile));
    QCOMPARE(model.localFile, expand(localFile));
    QCOMPARE(model.systemFiles, expand(systemFiles));
    QCOMPARE(model.userFiles, expand(userFiles));

    // The completed lists live in memory only; the stored ones stay as they were.
    QSettings settings;
    // The keys of a QMap come out sorted, so these are sorted too before the comparison.
    QStringList keys = settings.allKeys();
    keys.sort();
    QCOMPARE(keys, stored.keys());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(settings.value(it.key()).toStringList(), it.value().toStringList());
}

void TestLoading::constructionShowsOrigins()
{
    // FILEONLY is in a file but not in the environment and must not appear. BAR is in two files
    // and goes to the user's.
    writeFiles(files({{"@/etc/profile", "export FOO=sys\nexport BAR=sys\n"},
        {"@/etc/bash.bashrc", "export ROOTONLY=1\n"},
        {"~/.bashrc", "export BAR=user\nexport FILEONLY=1\n"}}));
    TestSupport::setEnvironment(
        strings({"LOGNAME=tester", "SHELL=/bin/bash", "FOO=1", "BAR=2", "ROOTONLY=3"}));
    // No load is called: the constructor alone has to settle the lists and read the files.
    EveModel model;
    QVERIFY(model.unreadableFiles().isEmpty());
    // A user who is not root does not read the system target file.
    QCOMPARE(origins(model),
        strings({"LOGNAME=System", "SHELL=System", "FOO=@/etc/profile", "BAR=~/.bashrc",
            "ROOTONLY=System"}));
}

void TestLoading::reloadDropsUnsavedChanges()
{
    TestSupport::setEnvironment(strings({"LOGNAME=tester", "SHELL=/bin/bash", "FOO=1", "BAR=2"}));
    writeFiles(files({{"~/.bashrc", "export FOO=1\n"}}));
    EveModel model;
    QCOMPARE(
        origins(model), strings({"LOGNAME=System", "SHELL=System", "FOO=~/.bashrc", "BAR=System"}));
    // Kept for the end of the test, where reload() must have left both targets as they were.
    const QString globalFile = model.globalFile;
    const QString localFile = model.localFile;

    // Unsaved edits, an added row and a pending deletion.
    auto foo = std::find_if(model.rows->begin(), model.rows->end(),
        [](const VariableRow &row) { return row.at(Column::Variable) == QLatin1String("FOO"); });
    QVERIFY(foo != model.rows->end());
    (*foo)[Column::Value] = QStringLiteral("edited");
    (*foo)[Column::Modified] = QStringLiteral("1");
    // The rows are changed directly and without model signals, so the model tester and the spies
    // are attached only afterwards. The seven fields follow the order of the columns.
    model.rows->append({QStringLiteral("ADDED"), QStringLiteral("x"), EveModel::systemMarker(),
        QString(), Scope::local(), QString(), QStringLiteral("x")});
    model.deletedRows->append(model.rows->first());
    // The preferences changed the lists, and the environment changed too.
    writeFiles(files({{"~/extra.sh", "export BAR=1\n"}}));
    // From here on ~/.bashrc is in neither list, so its definition of FOO must stop counting.
    model.systemFiles.clear();
    model.userFiles = QStringList {expand(QStringLiteral("~/extra.sh"))};
    TestSupport::setEnvironment(
        strings({"LOGNAME=tester", "SHELL=/bin/bash", "FOO=1", "BAR=2", "NEW=3"}));
    const QString newHome = expand(QStringLiteral("~/elsewhere"));
    QVERIFY(QDir().mkpath(newHome));
    // HOME changes last. model.home has to follow it, while ~/extra.sh is listed by its full path
    // and is still read from the old place.
    qputenv("HOME", QFile::encodeName(newHome));

    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy aboutToReset(&model, &EveModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &EveModel::modelReset);
    QStringList seenAtStart;
    // The slot runs while the signal is being emitted, so it records the rows of that moment.
    // After reload() has returned they are already the new ones.
    connect(&model, &EveModel::modelAboutToBeReset, this, [&] { seenAtStart = origins(model); });

    QVERIFY(model.reload());

    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    // Views are told before anything changes.
    QCOMPARE(seenAtStart,
        strings({"LOGNAME=System", "SHELL=System", "FOO=~/.bashrc", "BAR=System", "ADDED=System"}));
    // FOO loses its origin with its file, BAR gains one from the new list, ADDED is gone and NEW
    // has come in from the environment.
    QCOMPARE(origins(model),
        strings({"LOGNAME=System", "SHELL=System", "FOO=System", "BAR=~/extra.sh", "NEW=System"}));
    // Covers all rows, also those origins() leaves out. The edited value of FOO must have given
    // way to the environment's, and no row may be left pending.
    for (const VariableRow &row : qAsConst(*model.rows)) {
        QCOMPARE(row.at(Column::Value), qEnvironmentVariable(qPrintable(row.at(Column::Variable))));
        QCOMPARE(row.at(Column::Modified), QString());
    }
    QVERIFY(model.deletedRows->isEmpty());
    QCOMPARE(model.home, newHome);
    // reload() does not choose the targets anew, not even with another HOME: the local target
    // still lies in the old home directory.
    QCOMPARE(model.globalFile, globalFile);
    QCOMPARE(model.localFile, localFile);
    // Nor does it put the defaults back: the system list stays empty, without /etc/profile, and
    // the user list holds just the file set above.
    QVERIFY(model.systemFiles.isEmpty());
    QCOMPARE(model.userFiles, QStringList {expand(QStringLiteral("~/extra.sh"))});
}

VUTRA_TEST_MAIN(TestLoading)
#include "tst_loading.moc"
