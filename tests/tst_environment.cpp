/*
 * Checks what EveModel makes of the process environment: how entries become rows, how root and the
 * shell are recognised, and where descriptions and critical flags come from. The model reads the
 * environment in its constructor, so a test first prepares environment and settings and only then
 * creates its own EveModel. The table also holds the entries kept for isolation, which is why
 * testRows() and rowNamed() pick out the rows under test. Descriptions and flags come from the
 * catalogue first, and stored settings then override them.
 */
#include "model/evemodel.h"
#include "profiles/catalogue.h"

#include "testsupport.h"

#include <QApplication>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTranslator>

#include <initializer_list>
#include <utility>

namespace {

// Lets a data row write its settings as a brace list such as {{"vip", false}}. The values stay
// QVariants, so a string and a boolean can be stored with their own types.
QVariantMap stored(std::initializer_list<std::pair<const char *, QVariant>> keys)
{
    QVariantMap map;
    for (const auto &key : keys)
        map.insert(QLatin1String(key.first), key.second);
    return map;
}

// The rows of the variables a test put into the environment, in table order.
VariableRows testRows(const EveModel &model)
{
    // Each isolation entry has the form NAME=value, and the part before the first equals sign is
    // its name. A test variable with one of these names would be filtered out too.
    QSet<QString> kept;
    for (const QString &entry : TestSupport::isolationEntries())
        kept.insert(entry.section(QLatin1Char('='), 0, 0));
    VariableRows result;
    for (const VariableRow &row : qAsConst(*model.rows)) {
        if (!kept.contains(row.at(Column::Variable)))
            result.append(row);
    }
    return result;
}

// Returns the first match, or an empty row if there is none. A caller that may miss should read
// cells with value(), which gives a null string where at() would go out of range.
VariableRow rowNamed(const EveModel &model, const QString &name)
{
    for (const VariableRow &row : qAsConst(*model.rows)) {
        if (row.at(Column::Variable) == name)
            return row;
    }
    return {};
}

// Has the full number of cells, with Description and Modified empty, so a description found in it
// later can only have come from applyCatalogue().
VariableRow bareRow(const QString &name, const QString &vip = QString())
{
    return {name, QStringLiteral("v"), EveModel::systemMarker(), QString(), Scope::local(), vip,
        QString()};
}

class UpperCaseTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that there is no translation, so texts of other contexts keep
        // their source wording.
        if (qstrcmp(context, "EveModel") != 0)
            return QString();
        return QString::fromUtf8(sourceText).toUpper();
    }
    // A QTranslator without a loaded file reports itself empty, and installTranslator() would then
    // return false; the override prevents that.
    bool isEmpty() const override { return false; }
};

} // namespace

class TestEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void parsesEntries_data();
    void parsesEntries();
    void detectsUserAndShell_data();
    void detectsUserAndShell();

    void catalogueTable();
    void appliesCatalogue_data();
    void appliesCatalogue();
    void translatesDescriptionsWhenApplied();
    void storedValuesOverrideCatalogue_data();
    void storedValuesOverrideCatalogue();
};

void TestEnvironment::init()
{
    TestSupport::resetSession();
}

void TestEnvironment::parsesEntries_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");

    // The name ends at the first equals sign: "FOO==bar" gives FOO with the value "=bar".
    QTest::newRow("second equals sign belongs to the value")
        << strings({"FOO==bar"}) << strings({"FOO"}) << strings({"=bar"});
    QTest::newRow("empty value") << strings({"FOO="}) << strings({"FOO"}) << strings({""});
    QTest::newRow("value with equals and spaces")
        << strings({"OPTS=a=b c"}) << strings({"OPTS"}) << strings({"a=b c"});
    // The name is the run of letters, digits and underscores directly before the equals sign, so
    // "A-" is dropped and B remains.
    QTest::newRow("hyphen: name starts after it")
        << strings({"A-B=c"}) << strings({"B"}) << strings({"c"});
    // An entry with no such run gives no row at all. KEPT comes last to show that the entries
    // after a skipped one are still read.
    QTest::newRow("no name before the equals sign")
        << strings({"-=x", "%%=y", "KEPT=1"}) << strings({"KEPT"}) << strings({"1"});
    // "-DUP" is a different entry to the environment but yields the name DUP. The two are not
    // merged, and neither value replaces the other.
    QTest::newRow("same name twice gives two rows")
        << strings({"DUP=first", "-DUP=second"}) << strings({"DUP", "DUP"})
        << strings({"first", "second"});
    // The names are deliberately not in alphabetical order, so any sorting while loading would
    // show.
    QTest::newRow("environment order is kept")
        << strings({"ZED=1", "_A1=2", "MID=3"}) << strings({"ZED", "_A1", "MID"})
        << strings({"1", "2", "3"});
}

void TestEnvironment::parsesEntries()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);

    TestSupport::setEnvironment(entries);
    EveModel model;
    // Loading must not have met a start-up file that it could not read.
    QVERIFY(model.unreadableFiles().isEmpty());

    const VariableRows rows = testRows(model);
    QStringList gotNames;
    QStringList gotValues;
    for (const VariableRow &row : rows) {
        gotNames << row.at(Column::Variable);
        gotValues << row.at(Column::Value);
        // These names are in neither the catalogue nor the settings, so every cell besides name
        // and value must have its starting content: System origin, local scope, and no
        // description, flag or marker.
        QCOMPARE(row.size(), int(Column::Count));
        QCOMPARE(row.at(Column::Origin), EveModel::systemMarker());
        QCOMPARE(row.at(Column::Description), QString());
        QCOMPARE(row.at(Column::Scope), Scope::local());
        QCOMPARE(row.at(Column::Vip), QString());
        QCOMPARE(row.at(Column::Modified), QString());
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotValues, values);
}

// Root is recognised by LOGNAME alone, compared as a whole and without regard to case. Cases
// without a SHELL entry expect Shell::Other, the same as for a shell that is neither bash nor of
// the csh family.
void TestEnvironment::detectsUserAndShell_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("isRoot");
    QTest::addColumn<int>("shellType");

    QTest::newRow("root, bash") << strings({"LOGNAME=root", "SHELL=/bin/bash"}) << true
                                << int(Shell::Bash);
    QTest::newRow("ROOT in capitals") << strings({"LOGNAME=ROOT"}) << true << int(Shell::Other);
    QTest::newRow("mixed-case root") << strings({"LOGNAME=RoOt"}) << true << int(Shell::Other);
    QTest::newRow("rootx is not root") << strings({"LOGNAME=rootx"}) << false << int(Shell::Other);
    QTest::newRow("USER=root does not count")
        << strings({"USER=root", "LOGNAME=tester"}) << false << int(Shell::Other);
    QTest::newRow("no LOGNAME, no SHELL") << QStringList() << false << int(Shell::Other);
    QTest::newRow("bash in any case")
        << strings({"SHELL=/usr/local/bin/BASH"}) << false << int(Shell::Bash);
    // csh and tcsh share one type, while zsh and fish below count as Other.
    QTest::newRow("tcsh") << strings({"SHELL=/bin/tcsh"}) << false << int(Shell::CshFamily);
    QTest::newRow("csh") << strings({"SHELL=/bin/csh"}) << false << int(Shell::CshFamily);
    QTest::newRow("zsh") << strings({"SHELL=/usr/bin/zsh"}) << false << int(Shell::Other);
    QTest::newRow("fish") << strings({"SHELL=/usr/bin/fish"}) << false << int(Shell::Other);
}

void TestEnvironment::detectsUserAndShell()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, isRoot);
    QFETCH(int, shellType);

    TestSupport::setEnvironment(entries);
    EveModel model;
    QCOMPARE(model.isRoot, isRoot);
    QCOMPARE(model.shellType, shellType);
    QCOMPARE(model.home, TestSupport::home());

    // Root status is never unlearnt, and a shell that is neither leaves the type alone.
    TestSupport::setEnvironment(
        {QStringLiteral("LOGNAME=tester"), QStringLiteral("SHELL=/usr/bin/zsh")});
    // In the first data row isRoot stays true and shellType stays Bash, although the environment
    // now says tester and zsh.
    QVERIFY(model.reload());
    QCOMPARE(model.isRoot, isRoot);
    QCOMPARE(model.shellType, shellType);
}

// Pins down the order, names, critical flags and descriptions of the catalogue. Adding, moving or
// re-flagging an entry means changing the lists here and the total at the end.
void TestEnvironment::catalogueTable()
{
    const QStringList order = QStringLiteral(
        "HOME LOGNAME SHELL CDPATH IFS MAIL MAILPATH OPTARG OPTIND PATH PS1 PS2 BASH "
        "BASH_ENV BASH_VERSION BASH_VERSINFO COLUMNS COMP_CWORD COMP_LINE UID SHLVL "
        "SHELLOPTS REPLY GS_LIB TIMEFORMAT RANDOM PWD PROMPT_COMMAND PPID OSTYPE LANG LC_ALL "
        "HOSTNAME HISTCONTROL USER SSH_AGENT_PID DESKTOP_SESSION XDG_SESSION_COOKIE "
        "XDG_DATA_DIRS XCURSOR_THEME XAUTHORITY WINDOWPATH WINDOWID USERNAME TERM "
        "SSH_AUTH_SOCK SESSION_MANAGER OLDPWD LS_COLORS LANGUAGE MC_SID KONSOLE_DCOP_SESSION "
        "KONSOLE_DCOP KDE_MULTIHEAD KDE_SESSION_UID KDE_FULL_SESSION GTK_RC_FILES "
        "GTK2_RC_FILES GDMSESSION GDM_XSERVER_LOCATION GDM_LANG DISPLAY DESKTOP_STARTUP_ID "
        "COLORTERM MC_TMPDIR KDE_SESSION_VERSION")
                                  .split(QLatin1Char(' '));
    const QStringList notCritical = QStringLiteral(
        "PS1 PS2 REPLY TIMEFORMAT RANDOM PWD LANG LC_ALL HOSTNAME XCURSOR_THEME USERNAME "
        "LANGUAGE COLORTERM")
                                        .split(QLatin1Char(' '));
    // These descriptions are compared in full; the others are checked only for being non-empty and
    // for how they begin. MC_SID, COLORTERM and KDE_SESSION_VERSION have to be here because they
    // lack the name prefix that their neighbours have.
    const std::pair<const char *, const char *> quotedTexts[] = {
        {"HOME",
            "The current user's home directory; the default for the cd built-in. The value of "
            "this variable is also used by tilde expansion."},
        {"LOGNAME", "Your logname"},
        {"SHELL", "Your shell"},
        {"PATH", "A colon-separated list of directories in which the shell looks for commands."},
        {"PS1", "The primary prompt string."},
        {"RANDOM",
            "Each time this parameter is referenced, a random integer between 0 and 32767 is "
            "generated. Assigning a value to this variable seeds the random number generator."},
        {"LANG",
            "Used to determine the locale category for any category not specifically selected "
            "with a variable starting with LC_."},
        {"DESKTOP_SESSION", "Stores the desktop name.. kde, gnome or something else."},
        {"XDG_SESSION_COOKIE", "XDG_SESSION_COOKIE: Variable set by XDG_Utils package."},
        {"USERNAME", "USERNAME: Name of logined user."},
        {"GS_LIB", "GHOSTSCRIPT library."},
        {"MC_SID", "ID of instance of Midnight Commander."},
        {"COLORTERM", "Additional property of terminal emulator."},
        {"KDE_SESSION_VERSION", "Since KDE4 contains the major version number."},
    };
    QHash<QString, QString> quoted;
    for (const auto &text : quotedTexts)
        quoted.insert(QLatin1String(text.first), QString::fromUtf8(text.second));
    // Checked before the loop, so order.at(i) stays within the list: a failing QCOMPARE leaves the
    // function.
    QCOMPARE(order.size(), Catalogue::size);

    int critical = 0;
    // Becomes true at XDG_SESSION_COOKIE. From there on an unquoted description must start with
    // its name and a colon, and before that it must not. This relies on walking the table in
    // order.
    bool namePrefixed = false;
    for (int i = 0; i < Catalogue::size; ++i) {
        const Catalogue::Entry &entry = Catalogue::entries().at(i);
        const QString name = QLatin1String(entry.name);
        const QString description = QString::fromUtf8(entry.description);
        QCOMPARE(name, order.at(i));
        QCOMPARE(entry.critical, !notCritical.contains(name));
        critical += entry.critical ? 1 : 0;
        // Passes the entry's name as the failure message, since the loop counter would not appear
        // in the output.
        QVERIFY2(!description.isEmpty(), entry.name);
        if (name == QLatin1String("XDG_SESSION_COOKIE"))
            namePrefixed = true;
        if (quoted.contains(name))
            QCOMPARE(description, quoted.value(name));
        else
            QCOMPARE(description.startsWith(name + QLatin1String(": ")), namePrefixed);
    }
    // The list has 66 names, of which 13 are not critical: 66 - 13 = 53.
    QCOMPARE(critical, 53);
}

// Each expected row starts as a copy of the bare row and changes only Description and Vip, so an
// effect on any other cell would fail the comparison.
void TestEnvironment::appliesCatalogue_data()
{
    QTest::addColumn<VariableRow>("row");
    QTest::addColumn<VariableRow>("expected");

    VariableRow path = bareRow(QStringLiteral("PATH"));
    path[Column::Description]
        = QStringLiteral("A colon-separated list of directories in which the shell looks for "
                         "commands.");
    path[Column::Vip] = vipTrue();
    QTest::newRow("PATH is critical") << bareRow(QStringLiteral("PATH")) << path;

    VariableRow ps1 = bareRow(QStringLiteral("PS1"));
    ps1[Column::Description] = QStringLiteral("The primary prompt string.");
    QTest::newRow("PS1 is not critical") << bareRow(QStringLiteral("PS1")) << ps1;

    // The catalogue can set the flag but does not clear it: PS1 is not critical there, yet a flag
    // that was already present survives.
    VariableRow ps1Vip = ps1;
    ps1Vip[Column::Vip] = vipTrue();
    QTest::newRow("not critical leaves Vip as it was")
        << bareRow(QStringLiteral("PS1"), vipTrue()) << ps1Vip;

    VariableRow lang = bareRow(QStringLiteral("LANG"));
    lang[Column::Description]
        = QStringLiteral("Used to determine the locale category for any category not "
                         "specifically selected with a variable starting with LC_.");
    QTest::newRow("LANG") << bareRow(QStringLiteral("LANG")) << lang;

    // Lookup is case-sensitive, so "path" gets neither the description nor the flag of PATH.
    QTest::newRow("lower-case path is unknown")
        << bareRow(QStringLiteral("path")) << bareRow(QStringLiteral("path"));
    QTest::newRow("unknown name") << bareRow(QStringLiteral("MY_VAR"))
                                  << bareRow(QStringLiteral("MY_VAR"));
}

void TestEnvironment::appliesCatalogue()
{
    QFETCH(VariableRow, row);
    QFETCH(VariableRow, expected);

    TestSupport::setEnvironment({});
    EveModel model;
    // Changes the row in place. The row belongs to the test and not to the model's table.
    model.applyCatalogue(row);
    QCOMPARE(row, expected);
}

void TestEnvironment::translatesDescriptionsWhenApplied()
{
    TestSupport::setEnvironment({});
    EveModel model;
    // Installed after the model was built. The upper-case result therefore shows that the text is
    // translated when it is applied and not fixed at construction.
    UpperCaseTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    VariableRow row = bareRow(QStringLiteral("PS1"));
    model.applyCatalogue(row);
    // Removed before the comparison, because a failing QCOMPARE returns at once and would skip
    // this call.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(row.at(Column::Description), QStringLiteral("THE PRIMARY PROMPT STRING."));
}

// A stored key wins over the catalogue even when its value is empty, while a key that is absent
// leaves the catalogue's text or flag in place. The two keys work independently of each other.
void TestEnvironment::storedValuesOverrideCatalogue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("vip");

    const QString pathText = QStringLiteral(
        "A colon-separated list of directories in which the shell looks for commands.");
    const QString homeText = QStringLiteral(
        "The current user's home directory; the default for the cd built-in. The value of "
        "this variable is also used by tilde expansion.");

    QTest::newRow("nothing stored") << "PATH" << QVariantMap() << pathText << vipTrue();
    // Only the flag is stored, so PATH keeps its catalogue description and loses the critical
    // mark.
    QTest::newRow("empty vip clears the flag")
        << "PATH" << stored({{"vip", QString()}}) << pathText << QString();
    QTest::newRow("empty description clears the text")
        << "HOME" << stored({{"description", QString()}}) << QString() << vipTrue();
    QTest::newRow("stored description and flag")
        << "HOME" << stored({{"description", QStringLiteral("Mine")}, {"vip", QString()}}) << "Mine"
        << QString();
    // MY_VAR is not in the catalogue, so both cells come from the settings alone.
    QTest::newRow("unknown variable gets the stored values")
        << "MY_VAR" << stored({{"description", QStringLiteral("Own")}, {"vip", vipTrue()}}) << "Own"
        << vipTrue();
    // The boolean is read as the text "false". Unlike the empty string in the cases above, it does
    // not leave the cell empty.
    QTest::newRow("stored boolean reads as text")
        << "MY_VAR" << stored({{"vip", false}}) << QString() << "false";
}

void TestEnvironment::storedValuesOverrideCatalogue()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, description);
    QFETCH(QString, vip);

    {
        // The enclosing braces destroy this object before the model is built, and its destructor
        // writes out pending changes for the model to read.
        QSettings settings;
        settings.beginGroup(QLatin1String("variables/") + name);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
        // Another case of the same name is another variable.
        settings.endGroup();
        // For PATH this stores a description under "path". If names were matched without regard to
        // case, "lower case" would turn up in the row checked below.
        settings.setValue(
            QLatin1String("variables/") + name.toLower() + QLatin1String("/description"),
            QStringLiteral("lower case"));
    }
    // HOME is always kept in the environment.
    TestSupport::setEnvironment(
        name == QLatin1String("HOME") ? QStringList() : QStringList {name + QLatin1String("=x")});
    EveModel model;
    const VariableRow row = rowNamed(model, name);
    // value() is used because rowNamed() may return an empty row; a missing variable then fails
    // the comparison with an empty string.
    QCOMPARE(row.value(Column::Description), description);
    QCOMPARE(row.value(Column::Vip), vip);
}

VUTRA_TEST_MAIN(TestEnvironment)
#include "tst_environment.moc"
