/*
 * Compares what SettingsSnapshot::open() hands back with what a plain QSettings answers for the
 * same store. Each test puts a store at the path storeFile() gives, either through QSettings or as
 * raw bytes, opens a snapshot for a set of wanted names and then puts the same questions to both
 * through compareWithStore(). The Path that open() reports tells whether the short reading was
 * taken or the store itself. The random tests draw from fixed seeds, and with the hand-written
 * ones they also read the text in pieces of several sizes. The last test goes one level up and
 * checks the rows EveModel builds from the store.
 */
#include "model/evemodel.h"
#include "model/settingskeys.h"
#include "model/settingssnapshot.h"

#include "testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QSettings>
#include <QSize>
#include <QTest>

using SettingsSnapshot::Path;

Q_DECLARE_METATYPE(SettingsSnapshot::Path)

namespace {

// The path follows from the application's names and the default format at the time of the call, so
// it is asked for anew rather than kept.
QString storeFile()
{
    return QSettings().fileName();
}

// The snapshot must answer as the store does, in the order the start asks: each
// wanted variable's entries, then every key outside "variables/".
void compareWithStore(const QSettings &snapshot, const QStringList &wanted)
{
    const QSettings store;
    for (const QString &name : wanted) {
        // contains() is asked besides value(), because an entry stored as @Invalid() gives the
        // same invalid variant as a key that is absent.
        for (const QString &key : {SettingsKeys::description(name), SettingsKeys::vip(name)}) {
            QCOMPARE(snapshot.contains(key), store.contains(key));
            QCOMPARE(snapshot.value(key), store.value(key));
        }
    }
    // Keys under "variables/" are left out, since the snapshot may lack those of names nobody
    // asked for. The match is case-sensitive: a key under "[Variables]" counts as another key and
    // is compared.
    const auto others = [](const QSettings &settings) {
        QStringList keys;
        for (const QString &key : settings.allKeys()) {
            if (!key.startsWith(QLatin1String("variables/")))
                keys << key;
        }
        return keys;
    };
    const QStringList keys = others(store);
    // The whole lists are compared first. The loop below walks the store's keys alone and would
    // not notice a key that only the snapshot has.
    QCOMPARE(others(snapshot), keys);
    for (const QString &key : keys)
        QCOMPARE(snapshot.value(key), store.value(key));
}

// A name drawn twice counts once here.
QSet<QString> setOf(const QStringList &names)
{
    return QSet<QString>(names.cbegin(), names.cend());
}

// One round of a random test: the store on disk, the `round`th written in the test, read
// as a start reads it, answers as the store does, and the text kept of it is the same
// when the store is read in pieces of `chunk` bytes.
void checkStartReading(const QStringList &wanted, int round, int chunk)
{
    // Another time for each round, so that Qt reads the file again rather than keep what
    // it read or wrote last: the start of a program reads it from the file.
    QFile written(storeFile());
    // setFileTime() needs an open file, and ReadWrite, unlike WriteOnly alone, leaves the content
    // as it is.
    QVERIFY(written.open(QIODevice::ReadWrite));
    QVERIFY(written.setFileTime(
        QDateTime::currentDateTime().addSecs(-1000 - round), QFileDevice::FileModificationTime));
    written.close();
    // Starts at a value other than the expected one, so an open() that left it untouched would
    // fail the check below.
    Path path = Path::Unknown;
    const std::unique_ptr<QSettings> snapshot = SettingsSnapshot::open(setOf(wanted), &path);
    // Checked before the comparison: had open() fallen back to the store itself, the store would
    // be compared with itself and the round would prove nothing.
    QCOMPARE(path, Path::Snapshot);
    compareWithStore(*snapshot, wanted);
    const QByteArray bytes = TestSupport::readFile(storeFile());
    // A piece one byte longer than the text takes it all in one read, which makes it the
    // reference: for 500 bytes, pieces of 501.
    QCOMPARE(SettingsSnapshot::startText(bytes, setOf(wanted), chunk),
        SettingsSnapshot::startText(bytes, setOf(wanted), bytes.size() + 1));
}

// The same seed gives the same draws only while the calls come in the same order, so one more draw
// anywhere changes the data of every later round.
class Random
{
public:
    explicit Random(quint32 seed) : generator(seed) { }
    // Gives 0 to n - 1, so n must be at least 1; a caller drawing from a list has to know that it
    // is not empty. Callers write below(longest + 1) where longest itself may come up.
    int below(int n) { return int(generator.bounded(n)); }
    // chance(15) holds for the draws 0 to 14 out of 0 to 99.
    bool chance(int percent) { return below(100) < percent; }

    // The limit counts pieces, not characters: one piece may be "@ByteArray(", so text(3) can be
    // far longer than three characters. It can also be empty.
    QString text(int longest)
    {
        // Characters that the ini format quotes, escapes or splits at, letters outside ASCII, one
        // that takes two UTF-16 units, and pieces that look like the format's own escapes and must
        // come back as plain text.
        static const QStringList pieces = strings({"a", "Z", "0", " ", ",", "\"", "\\", "\n", "\r",
            "\t", ";", "=", "%", "%50", "@", "[", "]", "#", "/", "\u00c4", "\u20ac", "\U0001F600",
            "\\n", "\"\"", "@ByteArray(", "x\\\n"});
        QString result;
        for (int n = below(longest + 1); n > 0; --n)
            result += pieces.at(below(pieces.size()));
        return result;
    }

    // One to six characters, the first never a digit.
    QString plainName()
    {
        static const QString first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"_s;
        static const QString rest = first + "0123456789"_s;
        QString name(first.at(below(first.size())));
        for (int n = below(6); n > 0; --n)
            name += rest.at(below(rest.size()));
        return name;
    }

    // Names a start never asks for, whose keys Qt escapes.
    QString oddName()
    {
        static const QStringList odd = strings(
            {" ", "%", "\u00c4", ";", "=", "\"", "[", "]", "#", ",", ".", "-", "%50", "\u20ac"});
        // At least one piece of the odd list is always added, so the result can never equal a
        // plainName().
        QString name = chance(50) ? plainName() : QString();
        for (int n = 1 + below(3); n > 0; --n)
            name += odd.at(below(odd.size())) + (chance(50) ? plainName() : QString());
        return name;
    }

    // All 256 byte values can come up, zero among them, so the result need not be valid text.
    QByteArray bytes(int longest)
    {
        QByteArray result;
        for (int n = below(longest + 1); n > 0; --n)
            result += char(below(256));
        return result;
    }

private:
    QRandomGenerator generator;
};

} // namespace

// The snapshot of the settings that the start reads: what it answers for the variables
// asked for and for every other key is what the store itself answers.
class TestSettingsSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void randomStoresReadAsQtReadsThem();
    void randomTextsReadAsQtReadsThem();
    void handWrittenStores_data();
    void handWrittenStores();
    void leavesOutOnlyTheLinesOfOtherNames();
    void fallbackStoresTakeTheStoreItself();
    void missingOrOddStoreFileTakesTheStoreItself();
    void startRowsAreTheStoresEntries();
};

// QtTest calls this before each test function, and for handWrittenStores() before each of its
// rows.
void TestSettingsSnapshot::init()
{
    TestSupport::resetSession();
    TestSupport::setEnvironment({});
}

void TestSettingsSnapshot::randomStoresReadAsQtReadsThem()
{
    const quint32 seed = 20270103;
    Random random(seed);
    for (int round = 0; round < 150; ++round) {
        // init() runs once for the whole function, so each round resets the session itself.
        TestSupport::resetSession();
        QStringList names;
        {
            QSettings settings;
            // An entry left from an earlier round would be in the store without its name being in
            // the list drawn below.
            settings.clear();
            for (int n = random.below(40); n > 0; --n) {
                QString name = random.chance(75) ? random.plainName() : random.oddName();
                // Names that are prefixes or case variants of others.
                if (random.chance(15) && !names.isEmpty()) {
                    // After PATH, this gives a name such as PATHab or path. A reader that compared
                    // only the beginning of a name, or ignored case, would mix them up.
                    const QString other = names.at(random.below(names.size()));
                    name = random.chance(50) ? other + random.plainName() : other.toLower();
                }
                names << name;
                // The two entries are drawn apart, so a name may have both, one or neither; about
                // 12 in 100 have neither and are asked for without being stored.
                if (random.chance(80))
                    settings.setValue(SettingsKeys::description(name), random.text(12));
                if (random.chance(40))
                    settings.setValue(SettingsKeys::vip(name),
                        random.chance(70) ? QStringLiteral("true") : random.text(3));
            }
            // The keys from here on lie outside "variables/" and must all come through, whatever
            // names are wanted. They cover sizes, raw bytes, numbers and lists.
            settings.setValue(
                QStringLiteral("MainWindow/size"), QSize(random.below(3000), random.below(3000)));
            settings.setValue(QStringLiteral("MainWindow/state"), random.bytes(80));
            if (random.chance(50))
                settings.setValue(QStringLiteral("tableView/cValueWidth"), random.below(900));
            // Zero to three files. The second list drops the first one, so it holds at most two
            // and is empty when only one was drawn.
            QStringList files;
            for (int n = random.below(4); n > 0; --n)
                files << random.text(6);
            settings.setValue(QStringLiteral("configFiles/system"), files);
            settings.setValue(QStringLiteral("configFiles/bash"), QStringList(files.mid(1)));
            if (random.chance(30))
                settings.setValue(QStringLiteral("misc/") + random.oddName(), random.text(8));
            // Puts the entries on disk now, as the check below works on the file's bytes.
            settings.sync();
        }
        // About half of the names are asked for, odd ones included, so the lines of the others are
        // there to be left out.
        QStringList wanted;
        for (const QString &name : qAsConst(names)) {
            if (random.chance(50))
                wanted << name;
        }
        // Most likely a name the store lacks, which also keeps the list from being empty.
        wanted << random.plainName();
        checkStartReading(wanted, round, 1 + random.below(64));
        // QCOMPARE and QVERIFY leave only the function they stand in. Without this question the
        // loop would go on after a failed round, and the store that failed would be overwritten.
        if (QTest::currentTestFailed()) {
            qWarning("seed %u, round %d:\n%s", seed, round,
                TestSupport::readFile(storeFile()).constData());
            return;
        }
    }
}

// Stores no QSettings wrote: lines of "[variables]" made of the pieces that decide how
// Qt's reader cuts a line, in lines of every length, so that the short way taken for
// the lines QSettings writes is checked against Qt itself.
void TestSettingsSnapshot::randomTextsReadAsQtReadsThem()
{
    const quint32 seed = 20270104;
    Random random(seed);
    const QStringList wanted = strings({"PATH", "LONG_NAME_OF_MORE_THAN_16", "X"});
    // PATH stands twice to be drawn more often. P%41TH is PATH too, since hex 41 is A, while PAT
    // and PATHS only resemble it. The header and the semicolon make whole lines mean something
    // else.
    const QList<QByteArray> names = {"PATH", "PATH", "OTHER", "LONG_NAME_OF_MORE_THAN_16", "X",
        "P%41TH", "PAT", "PATHS", " PATH", "PATH ", "[variables]", ";PATH", ""};
    // In an ini key a backslash stands for the slash between groups, whereas %5C is an escaped
    // backslash that belongs to the name. The entries without "=" leave it to the value drawn
    // after them whether the line has one.
    const QList<QByteArray> keys
        = {"\\description=", "\\vip=", "/vip=", "\\=", "\\d\\=x=", "\\\\vip=", "=", "\\vip",
            "\\vip =", "%5Cvip="};
    const QList<QByteArray> pieces = {"a", "words and ", "=", "\\", "\"", ";", "\r", "\n", "\\\n",
        "\\\\", "\r\n", " ", "%", "\t"};
    for (int round = 0; round < 300; ++round) {
        QByteArray store = random.chance(50) ? "[General]\nkey=1\n[variables]\n" : "[variables]\n";
        for (int line = random.below(40); line > 0; --line) {
            // Name and key are drawn apart, so any of the names can meet any of the keys.
            store += names.at(random.below(names.size())) + keys.at(random.below(keys.size()));
            // Mostly plain values, some past 64 bytes, some with a piece that matters.
            for (int n = random.below(random.chance(20) ? 90 : 12); n > 0; --n)
                store += random.chance(85) ? QByteArray(1, char('a' + random.below(26)))
                                           : pieces.at(random.below(pieces.size()));
            store += random.chance(95) ? "\n" : "\r\n";
        }
        // If the last line above ends in a backslash, Qt reads this header as part of that value,
        // and the snapshot has to do the same.
        if (random.chance(30))
            store += "[tableView]\ncValueWidth=120\n";
        TestSupport::writeFile(storeFile(), store);
        checkStartReading(wanted, round, 1 + random.below(200));
        if (QTest::currentTestFailed()) {
            qWarning("seed %u, round %d:\n%s", seed, round, store.constData());
            return;
        }
    }
}

// QtTest finds this by the suffix "_data" and runs handWrittenStores() once for each row.
void TestSettingsSnapshot::handWrittenStores_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QStringList>("wanted");

    const QStringList path = strings({"PATH"});
    // The backslash joins the next line to OTHER's value, so PATH has a vip entry and no
    // description. Leaving out only the first line would turn the second into a description of
    // PATH.
    QTest::newRow("continued line") << QByteArray("[variables]\n"
                                                  "OTHER\\description=first \\\n"
                                                  "PATH\\description=part of OTHER\n"
                                                  "PATH\\vip=true\n")
                                    << path;
    // A line end inside open quotes does not end the entry, so here too PATH has no description.
    QTest::newRow("quote over lines") << QByteArray("[variables]\n"
                                                    "OTHER\\description=\"open\n"
                                                    "PATH\\description=inside\"\n"
                                                    "PATH\\vip=true\n")
                                      << path;
    // The reverse case: the last line looks like OTHER's, but belongs to PATH and has to stay.
    QTest::newRow("continued wanted line") << QByteArray("[variables]\n"
                                                         "PATH\\description=first \\\n"
                                                         "OTHER\\description=part of PATH\n")
                                           << path;
    // Mixes LF, CR, CRLF and LFCR, also right after a backslash, where both characters of a pair
    // make one line end. So b is part of OTHER's value, while PATH's description is c continued by
    // d.
    QTest::newRow("line ends") << QByteArray("[variables]\r\nOTHER\\description=a\\\r\n"
                                             "PATH\\description=b\r\nPATH\\vip=1\n\r"
                                             "OTHER\\vip=x\rPATH\\description=c\\\n\r"
                                             "d\r")
                               << path;
    // A key given twice takes its later value, so the lines kept must stay in their order across
    // both sections.
    QTest::newRow("duplicate sections") << QByteArray("[variables]\n"
                                                      "PATH\\description=first\n"
                                                      "OTHER\\description=o1\n"
                                                      "[General]\nkey=1\n"
                                                      "[variables]\n"
                                                      "OTHER\\description=o2\n"
                                                      "PATH\\description=second\n")
                                        << path;
    // Hex 50, 41 and 54 are P, A and T, so four of these lines spell PATH and comparing raw bytes
    // would miss them. The escape holds for keys only: the value %55 stays as written.
    QTest::newRow("escaped keys") << QByteArray("[variables]\n"
                                                "%50ATH\\description=escaped\n"
                                                "PATH%5Cvip=odd\n"
                                                "P%41TH\\vip=%55\n"
                                                "%U0050ATH\\vip=long\n"
                                                "PA%54H/description=slash\n")
                                  << path;
    // Spaces around a key are not part of it, but the one in "OTHER /description" is inside and
    // makes another name.
    QTest::newRow("slash and spaces") << QByteArray("[variables]\n"
                                                    "  PATH/description = spaced \n"
                                                    "OTHER /description=kept\n"
                                                    "\tOTHER/vip=tab\n"
                                                    "PATH=no group\n"
                                                    "no equals sign\n")
                                      << path;
    // Outside quotes a semicolon starts a comment even within a line: OTHER's description is a,
    // and the PATH text after it sets nothing. Inside quotes it belongs to the value.
    QTest::newRow("comments") << QByteArray("; [variables]\n[variables]\n"
                                            "; PATH\\description=comment\n"
                                            "OTHER\\description=a;PATH\\description=b\n"
                                            "PATH\\vip=v ; trailing\n"
                                            "OTHER\\vip=\"q;\" ; PATH\\description=c\n")
                              << path;
    // %2F is an escaped slash, so "description" under that header is the key
    // variables/PATH/description, although no line there names PATH.
    QTest::newRow("other headers") << QByteArray("[ variables ]\nOTHER\\description=a\n"
                                                 "[Variables]\nPATH\\description=case\n"
                                                 "[variables]junk\nPATH\\vip=j\n"
                                                 "[variables%2FPATH]\ndescription=sub\n"
                                                 "[variables]\nOTHER\\vip=b\n"
                                                 "[%67eneral]\nx=1\n[variables\n"
                                                 "PATH\\description=open header\n")
                                   << path;
    // Lines before any header belong to no section, so the first one spells out the same full key
    // as PATH's line under "[variables]". Both have to reach Qt for it to choose as it does in the
    // store.
    QTest::newRow("general section") << QByteArray("variables\\PATH\\description=general\n"
                                                   "variables\\OTHER\\vip=g\n"
                                                   "[variables]\nPATH\\description=own\n"
                                                   "OTHER\\vip=own\n[MainWindow]\n"
                                                   "size=@Size(640 480)\n")
                                     << path;
    // The mark's three bytes stand before the bracket, so the first header does not begin at the
    // first byte.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[variables]\n"
                                                   "OTHER\\description=\xc3\x84\n"
                                                   "PATH\\description=\xe2\x82\xac\n")
                                     << path;
    // An empty value, an invalid one, a list made by the comma outside the quotes, and a doubled @
    // that stands for a single one.
    QTest::newRow("values") << QByteArray("[variables]\nPATH\\description=\n"
                                          "PATH\\vip=@Invalid()\n"
                                          "LANG\\description=\"a, b\", c\n"
                                          "LANG\\vip=@@x\nOTHER\\description=@ByteArray(x)\n"
                                          "TERM\\description=\"\\\"q\\\"\"\n")
                            << strings({"PATH", "LANG", "TERM"});
    // The text stops right after a backslash, with no line end and nothing left to continue with.
    QTest::newRow("end of file") << QByteArray("[MainWindow]\nstate=@ByteArray(\\0\\x1)\n"
                                               "[variables]\nOTHER\\description=\\")
                                 << path;
}

void TestSettingsSnapshot::handWrittenStores()
{
    QFETCH(QByteArray, store);
    QFETCH(QStringList, wanted);
    TestSupport::writeFile(storeFile(), store);
    Path path = Path::Unknown;
    const std::unique_ptr<QSettings> snapshot = SettingsSnapshot::open(setOf(wanted), &path);
    QCOMPARE(path, Path::Snapshot);
    compareWithStore(*snapshot, wanted);
    // Read in pieces of any size, lines across their ends, the text is the same.
    const QByteArray whole = SettingsSnapshot::startText(store, setOf(wanted), store.size() + 1);
    // Pieces of one byte part every pair, such as a backslash and its line end; the larger sizes
    // move the cuts to other places.
    for (int chunk = 1; chunk <= 17; ++chunk)
        QCOMPARE(SettingsSnapshot::startText(store, setOf(wanted), chunk), whole);
}

void TestSettingsSnapshot::leavesOutOnlyTheLinesOfOtherNames()
{
    const QByteArray store = "[General]\na=1\n\n[variables]\nOTHER\\description=x\n"
                             "PATH\\description=y\nOTHER2\\vip=true\n%50ATH\\vip=1\n"
                             "[tableView]\nw=3\n";
    // The line with %50ATH stays although it is escaped, and so does the empty line outside the
    // section.
    QCOMPARE(SettingsSnapshot::startText(store, {QStringLiteral("PATH")}),
        QByteArray("[General]\na=1\n\n[variables]\nPATH\\description=y\n%50ATH\\vip=1\n"
                   "[tableView]\nw=3\n"));
    // PAT is only the beginning of PATH, so PATH's plain line goes. The escaped line stays even
    // though it does not spell PAT: the text may keep more than was asked for, as long as nothing
    // wanted is missing.
    QCOMPARE(SettingsSnapshot::startText(store, {QStringLiteral("PAT")}),
        QByteArray("[General]\na=1\n\n[variables]\n%50ATH\\vip=1\n[tableView]\nw=3\n"));
}

void TestSettingsSnapshot::fallbackStoresTakeTheStoreItself()
{
    const QString own = storeFile();
    TestSupport::writeFile(own, "[variables]\nPATH\\description=own\n");
    // The paths of the other stores are derived from this one: for Org/App.conf the organisation's
    // store is Org.conf beside the directory.
    const QFileInfo info(own);
    const QStringList wanted = strings({"PATH", "HOME"});

    // The organisation's store beside the application's.
    const QString organization = info.absolutePath() + QStringLiteral(".conf");
    TestSupport::writeFile(organization, "[variables]\nHOME\\description=organization\n");
    // Starts at Snapshot, the answer that would be wrong here, so open() has to set it.
    Path path = Path::Snapshot;
    std::unique_ptr<QSettings> snapshot = SettingsSnapshot::open(setOf(wanted), &path);
    QCOMPARE(path, Path::FallbackFiles);
    // HOME stands only in the organisation's store, so reading the application's own file alone
    // would not find it.
    QCOMPARE(snapshot->value(SettingsKeys::description("HOME"_s)).toString(), "organization"_s);
    compareWithStore(*snapshot, wanted);
    snapshot.reset();
    QVERIFY(QFile::remove(organization));

    // A system directory of the XDG configuration, either of its two files.
    const QString system = TestSupport::home() + QStringLiteral("/xdg");
    const QByteArray dirsBefore = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system));
    // The same directory and file name as the own store, now below the system directory.
    const QString relative = info.dir().dirName() + QLatin1Char('/') + info.fileName();
    for (const QString &file : QStringList {relative, info.dir().dirName() + ".conf"_s}) {
        TestSupport::writeFile(
            system + QLatin1Char('/') + file, "[variables]\nHOME\\description=system\n");
        snapshot = SettingsSnapshot::open(setOf(wanted), &path);
        QCOMPARE(path, Path::FallbackFiles);
        QCOMPARE(snapshot->value(SettingsKeys::description("HOME"_s)).toString(), "system"_s);
        compareWithStore(*snapshot, wanted);
        snapshot.reset();
        QVERIFY(QFile::remove(system + QLatin1Char('/') + file));
    }
    // XDG_CONFIG_DIRS still names the directory, but both files are gone: only a file that exists
    // calls for the fallback.
    snapshot = SettingsSnapshot::open(setOf(wanted), &path);
    QCOMPARE(path, Path::Snapshot);
    compareWithStore(*snapshot, wanted);
    // A variable that was unset reads as a null array, one set to nothing as an empty one, so the
    // two are put back differently.
    if (dirsBefore.isNull())
        qunsetenv("XDG_CONFIG_DIRS");
    else
        qputenv("XDG_CONFIG_DIRS", dirsBefore);
}

void TestSettingsSnapshot::missingOrOddStoreFileTakesTheStoreItself()
{
    const QSet<QString> wanted = {QStringLiteral("PATH")};
    QFile::remove(storeFile());
    Path path = Path::Snapshot;
    // Even without a file the caller gets a QSettings to ask.
    QVERIFY(SettingsSnapshot::open(wanted, &path));
    QCOMPARE(path, Path::Unreadable);

    // A directory in the file's place: the path exists, but there is no text to read from it.
    QVERIFY(QDir().mkpath(storeFile()));
    QVERIFY(SettingsSnapshot::open(wanted, &path));
    QCOMPARE(path, Path::Unreadable);
    // rmdir() removes only an empty directory, so this also shows that nothing was written into
    // it.
    QVERIFY(QDir().rmdir(storeFile()));

    // Where Qt would read another format, the snapshot does not guess.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QVERIFY(SettingsSnapshot::open(wanted, &path));
    // The default format holds for the whole process, so it is put back before the comparison,
    // which would leave the function if it failed.
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    QCOMPARE(path, Path::Unknown);
}

void TestSettingsSnapshot::startRowsAreTheStoresEntries()
{
    // OWN gets both entries below, EMPTY only a vip one and NONE nothing at all.
    TestSupport::setEnvironment(
        strings({"PATH=/bin", "LANG=C", "OWN=1", "EMPTY=2", "NONE=3", "SHELL=/bin/bash"}));
    {
        QSettings settings;
        settings.setValue(SettingsKeys::description("PATH"_s), "mine, \"quoted\"\nnext"_s);
        settings.setValue(SettingsKeys::vip("PATH"_s), QString());
        settings.setValue(SettingsKeys::description("LANG"_s), QString());
        settings.setValue(SettingsKeys::description("OWN"_s), "\u00e4\\x"_s);
        settings.setValue(SettingsKeys::vip("OWN"_s), "true"_s);
        settings.setValue(SettingsKeys::vip("EMPTY"_s), "true"_s);
        // None of these names is in the environment set above, so nearly the whole section is made
        // of lines for other names.
        for (int i = 0; i < 2000; ++i)
            settings.setValue(SettingsKeys::description(QStringLiteral("SAVED_%1").arg(i)), i);
        settings.beginGroup(SettingsKeys::configFilesGroup());
        settings.setValue(SettingsKeys::userFiles(Shell::Bash), strings({"~/.extra"}));
        settings.endGroup();
    }
    // Built only after the block above has closed its QSettings, so the entries are written by
    // then.
    EveModel model;
    const QSettings store;
    QHash<QString, QStringList> entries;
    for (const VariableRow &row : qAsConst(*model.rows)) {
        const QString &name = row.at(Column::Variable);
        // The other columns are copied from the row itself, so this loop really checks only
        // Description and Vip. They are worked out in a fixed order: emptied, filled from the
        // catalogue, then replaced by the store's entries.
        VariableRow expected = row;
        expected[Column::Description] = QString();
        expected[Column::Vip] = QString();
        model.applyCatalogue(expected);
        // Asked with contains() because a stored empty text still replaces the catalogue's, as for
        // LANG; testing the value for emptiness would bring the catalogue's text back.
        if (store.contains(SettingsKeys::description(name)))
            expected[Column::Description] = store.value(SettingsKeys::description(name)).toString();
        if (store.contains(SettingsKeys::vip(name)))
            expected[Column::Vip] = store.value(SettingsKeys::vip(name)).toString();
        QCOMPARE(row, expected);
        entries.insert(name, {row.at(Column::Description), row.at(Column::Vip)});
    }
    // The store's entries, an empty one over the catalogue's, and the catalogue's alone.
    QCOMPARE(entries.value("PATH"_s), QStringList({"mine, \"quoted\"\nnext"_s, QString()}));
    // Only the description is checked, since LANG has no vip entry in the store and the catalogue
    // decides that column.
    QCOMPARE(entries.value("LANG"_s).value(0), QString());
    QCOMPARE(entries.value("OWN"_s), QStringList({"\u00e4\\x"_s, "true"_s}));
    QCOMPARE(entries.value("EMPTY"_s), QStringList({QString(), "true"_s}));
    QCOMPARE(entries.value("NONE"_s), QStringList({QString(), QString()}));
    // HOME was given no entry in the store, so a text here comes from the catalogue.
    QVERIFY(!entries.value("HOME"_s).value(0).isEmpty());
    QVERIFY(model.userFiles.contains("~/.extra"_s));

    // A copy, as reload() below works on the model's own rows.
    const VariableRows atStart = *model.rows;
    QVERIFY(model.takeStartSettings());
    // The start's settings can be taken once. The reload after that still has to give the same
    // rows.
    QVERIFY(!model.takeStartSettings());
    QVERIFY(model.reload());
    QCOMPARE(*model.rows, atStart);
}

// The class with Q_OBJECT is declared in a source file, so the code moc makes for it is included
// below, after the declaration.
VUTRA_TEST_MAIN(TestSettingsSnapshot)
#include "tst_settingssnapshot.moc"
