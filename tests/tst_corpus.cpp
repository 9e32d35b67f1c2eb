// Real-world-shaped start-up files (tests/corpus/, and Debian's own from base-files
// where installed) changed, extended, cut and renamed by the real save, then read by
// the shell: a clean shell that sources the saved file must end with exactly the
// requested variables changed, every other exported variable and function as before,
// and the file must still parse.

#include "model/evemodel.h"
#include "profiles/sandboxedshell.h"
#include "profiles/shelljudge.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>

namespace {

// Picks three things in saveReadsBack(): which variables the session holds before the model is
// built, how the model is edited, and how the expected environment is derived. Only Add works
// without an existing row.
enum class Operation { Change, Add, Delete, Rename };

// What a clean shell holds after it has read a file.
struct Session
{
    QString failure; // why the shell gave no answer
    // Names and values stay raw bytes, so two runs are compared exactly, with no decoding in
    // between.
    QMap<QByteArray, QByteArray> environment;
    // The text of `declare -f`. It stays empty for tcsh, whose command line prints nothing after
    // the separator byte.
    QByteArray functions;
};

bool isCsh(const QString &target)
{
    return target.contains(QLatin1String("csh"));
}

// The file is the test's own fixture: running it is the point. Nothing of the real
// home or /etc is read; HOME is the test's, PATH a fixed one.
Session sourced(const QString &target, const QString &path)
{
    QProcess shell;
    // Starts out empty, so the shell inherits nothing from the test process. HOME and PATH are all
    // it gets, and everything else seen later comes from the file or the shell itself.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), TestSupport::home());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(TestSupport::home());
    // A command in the file that reads standard input gets end of file at once instead of waiting
    // until the timeout.
    shell.setStandardInputFile(QProcess::nullDevice());
    if (isCsh(target)) {
        // -f keeps tcsh from reading start-up files on its own, so the file is read once, by the
        // explicit source. The path arrives as $argv[1] and needs no quoting inside the command
        // string.
        shell.start(QStringLiteral("tcsh"),
            {QStringLiteral("-f"), QStringLiteral("-c"),
                QStringLiteral("source $argv[1]; env -0; printf '\\001'"), path});
    } else {
        // Start-up files for interactive shells return at once in others.
        QStringList arguments {QStringLiteral("--norc"), QStringLiteral("--noprofile")};
        // An interactive bash would read ~/.bashrc by itself. The --norc above prevents that, so
        // the file is still read just once.
        if (target == QLatin1String(".bashrc"))
            arguments << QStringLiteral("-i");
        // "bash" fills $0 and the path becomes $1. The file's own output is thrown away, so that
        // nothing but env's entries stands before the \001 byte. `command -p` finds env on a
        // default path, even after the file has changed or unset PATH or defined a function called
        // env.
        arguments << QStringLiteral("-c")
                  << QStringLiteral(
                         ". \"$1\" >/dev/null 2>&1; command -p env -0; printf '\\001'; declare -f")
                  << QStringLiteral("bash") << path;
        shell.start(QStringLiteral("bash"), arguments);
    }
    Session session;
    // False on a timeout, but also when the shell could not be started. The second wait after
    // kill() lets the process end before the QProcess goes out of scope.
    if (!shell.waitForFinished(30000)) {
        shell.kill();
        shell.waitForFinished();
        session.failure = QStringLiteral("the shell did not finish");
        return session;
    }
    const QByteArray output = shell.readAllStandardOutput();
    // The byte is printed after env has run, so if it is missing, the file ended the shell before
    // the answer was complete.
    const int separator = output.indexOf('\1');
    if (separator < 0) {
        session.failure = QStringLiteral("the shell stopped early: ")
            + QString::fromLocal8Bit(shell.readAllStandardError());
        return session;
    }
    for (const QByteArray &entry : output.left(separator).split('\0')) {
        // Only the first equals sign separates: "NODE_OPTIONS=--max-old-space-size=8192" gives the
        // value "--max-old-space-size=8192". The empty piece after the last NUL has no equals sign
        // and is dropped.
        const int equals = entry.indexOf('=');
        if (equals > 0)
            session.environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    session.functions = output.mid(separator + 1);
    // The shell's own bookkeeping, different in every run.
    for (const char *name : {"PWD", "OLDPWD", "SHLVL", "_"})
        session.environment.remove(name);
    return session;
}

// Gives an empty array when the file cannot be opened, which saveReadsBack() takes as the sign to
// skip the row. The prefix "debian:" is seven characters long, so mid(7) turns "debian:dot.bashrc"
// into "dot.bashrc".
QByteArray fixture(const QString &name)
{
    if (name.startsWith(QLatin1String("debian:"))) {
        QFile file(QStringLiteral("/usr/share/base-files/") + name.mid(7));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        // Debian's /etc/profile reads /etc/profile.d: the copy reads the test's home.
        return file.readAll().replace(
            "/etc/", QFile::encodeName(TestSupport::home() + QStringLiteral("/etc/")));
    }
    QFile file(QFINDTESTDATA(QStringLiteral("corpus/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString shellFor(const QString &target)
{
    if (isCsh(target))
        return QStringLiteral("/bin/tcsh");
    return target == QLatin1String(".profile") ? QStringLiteral("/bin/sh")
                                               : QStringLiteral("/bin/bash");
}

// The shells that must be able to parse the saved file. A .profile has to suit both Bash and Dash,
// although sourced() runs it in bash alone.
QList<SandboxedShell::Shell> readersOf(const QString &target)
{
    if (isCsh(target))
        return {SandboxedShell::Shell::Tcsh};
    if (target == QLatin1String(".profile"))
        return {SandboxedShell::Shell::Bash, SandboxedShell::Shell::Dash};
    return {SandboxedShell::Shell::Bash};
}

// Index of the first row with this name, or -1. A row number holds only until the model's rows
// change, so it is looked up right before the edit.
int rowOf(const EveModel &model, const QString &name)
{
    for (int i = 0; i < model.rows->size(); ++i) {
        if (model.rows->at(i).at(Column::Variable) == name)
            return i;
    }
    return -1;
}

} // namespace

// Lets the enum be a test data column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class TestCorpus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not once per test function, so every case starts
    // from a reset session.
    void init() { TestSupport::resetSession(); }
    void saveReadsBack_data();
    void saveReadsBack();
};

void TestCorpus::saveReadsBack_data()
{
    QTest::addColumn<QString>("source"); // a file of tests/corpus, or debian:NAME
    QTest::addColumn<QString>("target"); // the file of the home it becomes
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // the new value; for a rename, the new name
    QTest::addColumn<QString>("fault"); // why today's save gets it wrong, if it does

    // Builds the row's tag from its parts, such as "skel.bashrc: change HISTSIZE", so that a
    // single case can be picked on the command line.
    const auto row = [](const char *source, const char *target, Operation operation,
                         const char *name, const char *value, const char *fault = "") {
        const char *verb = operation == Operation::Change ? "change"
            : operation == Operation::Add                 ? "add"
            : operation == Operation::Delete              ? "delete"
                                                          : "rename";
        QTest::addRow("%s: %s %s", source, verb, name)
            << QString::fromLatin1(source) << QString::fromLatin1(target) << operation
            << QString::fromLatin1(name) << QString::fromUtf8(value) << QString::fromLatin1(fault);
    };
    const Operation change = Operation::Change;
    const Operation add = Operation::Add;
    const Operation remove = Operation::Delete;
    const Operation rename = Operation::Rename;
    row("skel.bashrc", ".bashrc", change, "HISTSIZE", "5000");
    row("skel.bashrc", ".bashrc", add, "VUTRA_ADDED", "added value");
    row("skel.bashrc", ".bashrc", remove, "HISTSIZE", "");
    row("skel.bashrc", ".bashrc", rename, "HISTSIZE", "VUTRA_HISTSIZE");

    row("skel.profile", ".profile", change, "LANG", "de_DE.UTF-8");
    row("skel.profile", ".profile", change, "PATH", "/opt/vutra/bin:/usr/bin:/bin");
    row("skel.profile", ".profile", add, "VUTRA_ADDED", "added value");
    row("skel.profile", ".profile", remove, "LANG", "");
    row("skel.profile", ".profile", rename, "LANG", "VUTRA_LANG");

    row("env-profile", ".profile", change, "ENV", "/etc/vutra.shrc");
    row("env-profile", ".profile", remove, "BASH_ENV", "");
    row("env-profile", ".profile", change, "MANPATH", "/opt/man");
    row("env-profile", ".profile", change, "PAGER", "most");
    row("env-profile", ".profile", add, "VUTRA_ADDED", "added value");
    row("env-profile", ".profile", rename, "MANPATH", "VUTRA_MANPATH");

    // The value would run as a command if it were written inside the string.
    row("popular.bashrc", ".bashrc", change, "EDITOR", "nano; touch ~/injected");
    row("popular.bashrc", ".bashrc", remove, "EDITOR", "");
    row("popular.bashrc", ".bashrc", change, "LESS", "-R -F");
    row("popular.bashrc", ".bashrc", remove, "HISTSIZE", "");
    row("popular.bashrc", ".bashrc", change, "GOBIN", "/opt/go/bin");
    row("popular.bashrc", ".bashrc", remove, "CUDA_HOME", "");
    row("popular.bashrc", ".bashrc", change, "LANGUAGE", "de_DE:de");
    row("popular.bashrc", ".bashrc", change, "VISUAL", "nvim");
    row("popular.bashrc", ".bashrc", change, "JAVA_HOME", "/opt/jdk");
    row("popular.bashrc", ".bashrc", change, "PATH", "/opt/vutra/bin:/usr/bin:/bin");
    row("popular.bashrc", ".bashrc", change, "NODE_OPTIONS", "--max-old-space-size=8192");
    row("popular.bashrc", ".bashrc", add, "VUTRA_ADDED", "added value");
    row("popular.bashrc", ".bashrc", rename, "PAGER", "VUTRA_PAGER");

    row("tcsh.cshrc", ".cshrc", change, "EDITOR", "nvim");
    row("tcsh.cshrc", ".cshrc", add, "VUTRA_ADDED", "added value");
    row("tcsh.cshrc", ".cshrc", remove, "PAGER", "");
    row("tcsh.cshrc", ".cshrc", rename, "LESS", "VUTRA_LESS");

    row("debian:profile", ".profile", change, "PATH", "/opt/vutra/bin:/usr/bin:/bin");
    row("debian:profile", ".profile", add, "VUTRA_ADDED", "added value");
    // PATH comes to every shell exported already, so the assignments left inside the
    // if would still set it once the export is gone.
    row("debian:profile", ".profile", remove, "PATH", "");
    row("debian:profile", ".profile", rename, "PATH", "VUTRA_PATH");
    row("debian:dot.bashrc", ".bashrc", change, "LS_OPTIONS", "--color=never");
    row("debian:dot.bashrc", ".bashrc", add, "VUTRA_ADDED", "added value");
    row("debian:dot.bashrc", ".bashrc", remove, "LS_OPTIONS", "");
    row("debian:dot.bashrc", ".bashrc", rename, "LS_OPTIONS", "VUTRA_LS_OPTIONS");
    row("debian:dot.profile", ".profile", add, "VUTRA_ADDED", "added value");
    row("debian:dot.profile", ".profile", change, "MAIL", "/var/mail/tester");
}

void TestCorpus::saveReadsBack()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(Operation, operation);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, fault);

    const QByteArray content = fixture(source);
    if (content.isEmpty())
        QSKIP("Debian's base-files are not installed");
    if (isCsh(target) && SandboxedShell::program(SandboxedShell::Shell::Tcsh).isEmpty())
        QSKIP("tcsh is not installed");
    const QString path = TestSupport::home() + QLatin1Char('/') + target;
    TestSupport::writeFile(path, content);
    // Done before the edit, because the expected environment is built from this value too. "nano;
    // touch ~/injected" then names by its full path the very file that is looked for at the end.
    value.replace(QLatin1String("~/"), TestSupport::home() + QLatin1Char('/'));

    // The baseline has to be taken before the save overwrites the file. A fixture that cannot be
    // sourced ends the case here, since there would be nothing to compare with.
    const Session before = sourced(target, path);
    QVERIFY2(before.failure.isEmpty(), qPrintable(before.failure));
    QStringList entries {QStringLiteral("SHELL=") + shellFor(target)};
    const QByteArray key = name.toUtf8();
    if (operation != Operation::Add) {
        // The session the file made: the variable as the shell left it, or as if
        // another file had exported it.
        entries << name + QLatin1Char('=')
                + QString::fromLocal8Bit(before.environment.value(key, "session value"));
    }
    // Has to come before the model is constructed, as its rows are searched immediately
    // afterwards.
    TestSupport::setEnvironment(entries);

    EveModel model;
    const int row = rowOf(model, name);
    QVERIFY(operation == Operation::Add || row >= 0);
    // Copied now, because a rename needs the value both for the edit and for the expected result.
    const QString oldValue = row >= 0 ? model.rows->at(row).at(Column::Value) : QString();
    // Carries description, scope and flag over from the current row, so that name and value are
    // all that can change. It must not be called for Add, where row may be -1.
    const auto edit = [&](const QString &newName, const QString &newValue) {
        const VariableRow &current = model.rows->at(row);
        return model.updateVariable(model.index(row, 0), newName, newValue,
            current.at(Column::Description), current.at(Column::Scope), current.at(Column::Vip));
    };
    switch (operation) {
    case Operation::Change:
        QVERIFY(edit(name, value));
        break;
    case Operation::Add:
        QVERIFY(model.insertVariable(0, 1, {name, value, QString(), Scope::local()}));
        break;
    case Operation::Delete:
        QVERIFY(model.removeRows(row, 1));
        break;
    case Operation::Rename:
        // For a rename, the value column holds the new name, and the variable keeps its old value.
        QVERIFY(edit(value, oldValue));
        break;
    }
    const bool saved = model.saveChanges();

    // Every way the save can go wrong, so that one mark covers the case whatever it
    // does wrong today.
    QStringList problems;
    if (!saved)
        problems << QStringLiteral("the save failed: ")
                + model.lastSaveReport().warnings.join(QLatin1String(" / "));
    const QByteArray after = TestSupport::readFile(path);
    SandboxedShell shell;
    // A reader that already rejects the original fixture is not counted against the save; only a
    // file that was readable and no longer is becomes a problem.
    for (const SandboxedShell::Shell reader : readersOf(target)) {
        if (shell.check(reader, content).clean() && !shell.check(reader, after).clean())
            problems << SandboxedShell::name(reader) + QStringLiteral(" no longer reads the file");
    }
    // The names this edit is about. A rename touches two: for LANG to VUTRA_LANG, the one that
    // goes and the one that comes.
    QSet<QString> names {name};
    if (operation == Operation::Rename)
        names << value;
    const ShellJudge::Verdict verdict
        = ShellJudge(ShellJudge::familyOf(path)).judge(path, content, after, names);
    if (!verdict.accepted())
        problems << QStringLiteral("the judge refuses the saved file: ") + verdict.detail;

    // Same shell, arguments and starting environment as for the baseline, so a difference points
    // to the file's changed content.
    const Session result = sourced(target, path);
    if (!result.failure.isEmpty())
        problems << result.failure;
    // Starts as a copy of the whole baseline, so variables the edit should leave alone are checked
    // as strictly as the edited one.
    QMap<QByteArray, QByteArray> expected = before.environment;
    switch (operation) {
    case Operation::Change:
    case Operation::Add:
        expected.insert(key, value.toLocal8Bit());
        break;
    case Operation::Delete:
        expected.remove(key);
        break;
    // Renaming LANG to VUTRA_LANG expects LANG to be gone and VUTRA_LANG to hold the value the
    // model showed before the edit.
    case Operation::Rename:
        expected.remove(key);
        expected.insert(value.toUtf8(), oldValue.toLocal8Bit());
        break;
    }
    for (auto i = expected.constBegin(); i != expected.constEnd(); ++i) {
        if (!result.environment.contains(i.key()))
            problems << QString::fromLatin1(i.key()) + QStringLiteral(" is not exported");
        else if (result.environment.value(i.key()) != i.value())
            problems << QString::fromLatin1(i.key() + " is \"" + result.environment.value(i.key())
                + "\", not \"" + i.value() + '"');
    }
    // The loop above finds missing and wrong variables; this one finds surplus ones, such as a
    // deleted variable or an old name that is still exported.
    for (auto i = result.environment.constBegin(); i != result.environment.constEnd(); ++i) {
        if (!expected.contains(i.key()))
            problems << QString::fromLatin1(i.key()) + QStringLiteral(" is exported");
    }
    if (result.functions != before.functions)
        problems << QStringLiteral("a function changed");
    // Meaningful only after the second sourced() call, since that is what would run an injected
    // command.
    if (QFile::exists(TestSupport::home() + QStringLiteral("/injected")))
        problems << QStringLiteral("the saved value ran as a command");

    // Applies to the next check only, which is why all problems are gathered into one QVERIFY2. A
    // marked case that passes is reported as an unexpected pass, so an outdated mark shows up.
    if (!fault.isEmpty())
        QEXPECT_FAIL("", qPrintable(fault), Continue);
    QVERIFY2(problems.isEmpty(),
        qPrintable(problems.join(QLatin1String("; ")) + QStringLiteral("\n--- saved file:\n")
            + QString::fromLocal8Bit(after)));
}

VUTRA_TEST_MAIN(TestCorpus)
#include "tst_corpus.moc"
