/*
 * Gives the loader, the saver and the main window input at its limits and checks the exact
 * outcome, not just survival. Two tests list an odd or huge file beside a plain .profile and
 * compare the reported files and the origin of BAR; another saves one changed definition and
 * compares the whole file. The last points the process's environ at its own array while an Eve is
 * built. The order of steps matters: the environment must be in place before the model is
 * constructed, and a test that sets the file lists itself does so after that, because the
 * constructor fills them.
 */
#include "app/eve.h"
#include "model/evemodel.h"
#include "profiles/startupfile.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char **environ;

// Start-up files and environments nobody would write on purpose: paths that are no
// regular file, huge files and lines, bytes that are no text. Loading and saving them
// must not crash, hang or lose a byte outside the edited definition.

namespace {

// The same name is spelled out as bytes in the definition of oddContentLoadsAndSaves_data() and in
// the lines expected after the save; they have to change together.
const QString oddName = QStringLiteral("VUTRA_ODD");

QString homeFile(const QString &name)
{
    return TestSupport::home() + QLatin1Char('/') + name;
}

// Fails the test rather than letting it hang if the program opens the FIFO for
// reading: a writer that opens without blocking succeeds only while a reader waits,
// and closing again hands that reader an end of file.
class FifoWatch
{
public:
    // The thread starts in the body, when the members it uses are already initialised. Inside the
    // lambda this->path is needed, because the bare name means the parameter.
    explicit FifoWatch(const QString &path) : path(QFile::encodeName(path))
    {
        watcher = std::thread([this] {
            while (!done) {
                // Without a reader this open fails at once with ENXIO, so the loop can poll
                // without blocking itself.
                const int fd = ::open(this->path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    // Stays set once a reader was seen. The loop goes on, so that a later reader
                    // is released as well.
                    opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // done has to be set before the join, or the loop would not end. A std::thread destroyed while
    // still joinable would terminate the program.
    ~FifoWatch()
    {
        done = true;
        watcher.join();
    }
    bool readerSeen() const { return opened; }

private:
    QByteArray path;
    // Atomic because two threads share them: done goes from the test to the watcher, opened from
    // the watcher to the test.
    std::atomic<bool> done {false};
    std::atomic<bool> opened {false};
    std::thread watcher;
};

// bind() is what creates the entry in the file system, and it stays there after close(), so the
// path is a socket with nobody behind it.
bool makeSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address {};
    // The path needs a closing zero byte, which the zeroed address supplies, so a path that fills
    // the array is refused. With the 108 bytes of Linux, 107 are the most that fit.
    if (size_t(native.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // If socket() failed, fd is -1, bind() fails on it too and the result is false.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The match is exact and case-sensitive; the first row wins if a name occurs twice, and -1 means
// there is none.
int rowOf(const EveModel &model, const QString &name)
{
    for (int i = 0; i < model.rows->size(); ++i) {
        if (model.rows->at(i).at(Column::Variable) == name)
            return i;
    }
    return -1;
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void listedPathIsNoRegularFile_data();
    void listedPathIsNoRegularFile();
    void oversizedFileIsRefused_data();
    void oversizedFileIsRefused();
    void oddContentLoadsAndSaves_data();
    void oddContentLoadsAndSaves();
    void oddEnvironmentIsShown();
};

void TestHostileFiles::init()
{
    TestSupport::resetSession();
}

void TestHostileFiles::listedPathIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("reported");
    // A directory and a FIFO are in tst_loading.
    QTest::newRow("socket") << "socket" << true;
    QTest::newRow("/dev/zero itself") << "/dev/zero" << true;
    QTest::newRow("/dev/null itself") << "/dev/null" << true;
    QTest::newRow("link to /dev/zero") << "link to /dev/zero" << true;
    QTest::newRow("link to a FIFO") << "link to a FIFO" << true;
    // A link to nothing counts as a missing file and is skipped without a report.
    QTest::newRow("dangling link") << "dangling link" << false;
}

// Only regular files are read: anything else in the lists is reported once and passed
// over, and never read (a FIFO would block for ever, /dev/zero fill the memory).
void TestHostileFiles::listedPathIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, reported);

    // BAR must be in the environment, since a variable that only a file defines gets no row and
    // there would be no origin to check.
    TestSupport::setEnvironment({QStringLiteral("BAR=1"), QStringLiteral("SHELL=/bin/bash")});
    EveModel model;
    QString path = homeFile(QStringLiteral("odd"));
    const QString fifo = homeFile(QStringLiteral("fifo"));
    // Made for every kind, so that the watch below has a FIFO to look at; only the link case leads
    // the list to it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A kind that begins with a slash is itself the path to list. The others create an entry at
    // the path set above, and the last branch links to a file that is not there.
    if (kind == QLatin1String("socket"))
        QVERIFY(makeSocket(path));
    else if (kind.startsWith(QLatin1Char('/')))
        path = kind;
    else if (kind == QLatin1String("link to /dev/zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("link to a FIFO"))
        QVERIFY(QFile::link(fifo, path));
    else
        QVERIFY(QFile::link(homeFile(QStringLiteral("missing")), path));
    const QString profile = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(profile, "export BAR=user\n");
    model.systemFiles.clear();
    // The odd path comes first, so that BAR getting its origin from .profile proves the loading
    // went on past it.
    model.userFiles = QStringList {path, profile};

    {
        const FifoWatch watch(fifo);
        model.loadFromFiles();
        QVERIFY(!watch.readerSeen());
    }
    // The report names the entry as it was listed: for a link the link itself, not its target.
    QCOMPARE(model.unreadableFiles(), reported ? QStringList {path} : QStringList());
    QCOMPARE(model.rows->at(rowOf(model, QStringLiteral("BAR"))).at(Column::Origin), profile);
}

void TestHostileFiles::oversizedFileIsRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // The limit is inclusive: a file of exactly maxFileSize bytes is read, one byte more is
    // refused.
    QTest::newRow("largest accepted") << ShellFile::maxFileSize << true;
    QTest::newRow("one byte more") << ShellFile::maxFileSize + 1 << false;
    QTest::newRow("1 GiB") << (qint64(1) << 30) << false;
}

// A file larger than any start-up file (a disk image listed by mistake) is reported
// like an unreadable one and passed over unread; the start goes on with the others.
void TestHostileFiles::oversizedFileIsRefused()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);

    TestSupport::setEnvironment({QStringLiteral("BAR=1"), QStringLiteral("SHELL=/bin/bash")});
    EveModel model;
    const QString profile = homeFile(QStringLiteral(".profile"));
    TestSupport::writeFile(profile, "export BAR=user\n");
    // Sparse: NUL bytes up to the definition on its last line.
    const QString big = homeFile(QStringLiteral("disk.img"));
    // The leading line feed ends the line of NUL bytes, so the definition has a line of its own
    // and is found only if the file is read to its end.
    const QByteArray definition = "\nexport BAR=big\n";
    {
        // The scope closes the file and flushes its buffer before the size is checked below.
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The definition has 16 bytes, so size - 16 zero bytes before it bring the file to exactly
        // the size wanted.
        QVERIFY(file.resize(size - definition.size()));
        QVERIFY(file.seek(size - definition.size()));
        QCOMPARE(file.write(definition), qint64(definition.size()));
    }
    QCOMPARE(QFileInfo(big).size(), size);
    model.systemFiles.clear();
    // The later file wins, so BAR's origin is the big file if it was read and falls back to
    // .profile if it was refused.
    model.userFiles = QStringList {profile, big};

    model.loadFromFiles();
    QCOMPARE(model.unreadableFiles(), read ? QStringList() : QStringList {big});
    QCOMPARE(model.rows->at(rowOf(model, QStringLiteral("BAR"))).at(Column::Origin),
        read ? big : profile);
}

void TestHostileFiles::oddContentLoadsAndSaves_data()
{
    QTest::addColumn<QList<QByteArray>>("lines"); // one of them the definition of VUTRA_ODD
    QTest::addColumn<QByteArray>("terminator");
    QTest::addColumn<bool>("finalTerminator");

    const QByteArray definition = "export VUTRA_ODD=old";
    const QList<QByteArray> plain {
        "# a start-up file", "alias ll='ls -l'", definition, "export PATH=$HOME/bin:$PATH"};

    QList<QByteArray> big;
    // Each round adds two lines, so the loop ends after 160000 rounds with 320000 lines.
    for (int i = 0; big.size() < 320000; ++i) {
        big << "# tool " + QByteArray::number(i) + ", configured by hand for this machine"
            << "export TOOL_" + QByteArray::number(i) + "=/opt/tool/" + QByteArray::number(i);
    }
    // Goes in at index 160000, so that the lines on both sides have to come through the save
    // unchanged.
    big.insert(big.size() / 2, definition);
    QTest::newRow("10 MB file") << big << QByteArray("\n") << true;
    QTest::newRow("1 MB line") << QList<QByteArray> {"export HUGE=\"" + QByteArray(1 << 20, 'h')
            + '"',
        "# " + QByteArray(1 << 20, '#'), definition, "alias " + QByteArray(1 << 20, 'a')}
                               << QByteArray("\n") << true;
    // The lengths are given because the conversion from a plain literal would stop at the first
    // NUL. The first line has 5 bytes: hash, space, a, NUL, b.
    QTest::newRow("NUL bytes") << QList<QByteArray> {QByteArray("# a\0b", 5),
        QByteArray("export NUL=x\0y", 14), definition, QByteArray("\0\0\0", 3)}
                               << QByteArray("\n") << true;
    // These bytes are not valid UTF-8; decoding them as such and encoding them again would not
    // give them back.
    QTest::newRow("invalid UTF-8") << QList<QByteArray> {"# caf\xe9 \xff\xfe",
        "export BAD=\xc0\xaf\xed\xa0\x80", definition, "alias x='\xf8\x88\x80\x80\x80'"}
                                   << QByteArray("\n") << true;
    QTest::newRow("CRLF") << plain << QByteArray("\r\n") << true;
    QTest::newRow("no final line feed") << plain << QByteArray("\n") << false;
    QTest::newRow("CRLF, no final line feed") << plain << QByteArray("\r\n") << false;
    // Each of the 200000 quotes becomes a dollar sign, a bracket and a quote: 600000 bytes that
    // open level after level and close none. Recursion for each level could exhaust the stack.
    QTest::newRow("nesting deeper than any file") << QList<QByteArray> {definition,
        "echo " + QByteArray(200000, '"').replace("\"", "$(\""), "export AFTER=1"}
                                                  << QByteArray("\n") << true;
    // Each "$((" may open arithmetic or a substitution; tried afresh at every level, the
    // reading would take twice as long with each.
    QTest::newRow("nested $(( that never close")
        << QList<QByteArray> {definition, "x=" + QByteArray(100000, '(').replace("(", "$((")}
        << QByteArray("\n") << true;
}

// The definition is found at load, and the save changes it and nothing else: only
// line ends become line feeds, with one after the last line.
void TestHostileFiles::oddContentLoadsAndSaves()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, terminator);
    QFETCH(bool, finalTerminator);

    QByteArray content = lines.join(terminator);
    if (finalTerminator)
        content += terminator;
    const QString bashrc = homeFile(QStringLiteral(".bashrc"));
    // Written before the model is made: with SHELL=/bin/bash the constructor lists ~/.bashrc and
    // loads it, so the test sets no list.
    TestSupport::writeFile(bashrc, content);
    TestSupport::setEnvironment(
        {oddName + QStringLiteral("=old"), QStringLiteral("SHELL=/bin/bash")});

    EveModel model;
    const int row = rowOf(model, oddName);
    QVERIFY(row >= 0);
    QCOMPARE(model.rows->at(row).at(Column::Origin), bashrc);

    (*model.rows)[row][Column::Value] = QStringLiteral("new");
    (*model.rows)[row][Column::Modified] = QStringLiteral("modified");
    // The row was changed directly and not through the model, which is why Modified had to be set
    // by hand to mark it as pending.
    QVERIFY2(
        model.saveChanges(), qPrintable(model.lastSaveReport().warnings.join(QLatin1Char('\n'))));
    QVERIFY(model.lastSaveReport().warnings.isEmpty());

    QList<QByteArray> expected = lines;
    // Looks for the definition as a complete line. A data row has to contain it exactly like this,
    // or the index would be -1.
    expected[expected.indexOf("export VUTRA_ODD=old")] = "export VUTRA_ODD=new";
    const QByteArray saved = TestSupport::readFile(bashrc);
    // A failure reports the sizes only, since the contents run to megabytes.
    QVERIFY2(saved == expected.join('\n') + '\n',
        qPrintable(QStringLiteral("%1 bytes saved, %2 expected")
                       .arg(saved.size())
                       .arg(expected.join('\n').size() + 1)));
    // The save must leave no temporary or backup file in the home directory.
    QCOMPARE(QDir(TestSupport::home()).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral(".bashrc")});
}

// Whatever the environment holds is shown as the table's rules make it out, in a real
// window, with tool tips and status tips, and sorted by every column.
void TestHostileFiles::oddEnvironmentIsShown()
{
    const QByteArray longValue = QByteArray(100000, 'v');
    QByteArray colonList;
    // The piece has 20 bytes, so 5000 repeats give exactly 100000, with a colon at the very end.
    while (colonList.size() < 100000)
        colonList += "/opt/some/where/bin:";
    // A name ends at the first equals sign, so "VUTRA_EQ==x" has the value "=x". "A-B=c" is
    // expected as B, while the entry without a name and the one with a non-ASCII name must give no
    // row.
    QList<QByteArray> entries {"VUTRA_LONG=" + longValue, "VUTRA_COLONS=" + colonList,
        "VUTRA_BAD=\xff\xfe\xc0\xaf", "VUTRA_NL=one\ntwo", "VUTRA_EMPTY=", "VUTRA_EQ==x",
        "VUTRA_HTML=<b>bold</b>&amp;", "1DIGIT=1", "A-B=c", "VUTRA_\xc3\xa4=umlaut", "=nameless",
        "NOEQUALS", "SHELL=/bin/bash", QByteArray(5000, 'N') + "=long name"};
    for (const QString &kept : TestSupport::isolationEntries())
        entries << kept.toLocal8Bit();
    // environ needs writable strings and a null pointer at the end. The pointers lead into
    // entries, which must stay unchanged as long as they are in use.
    QVector<char *> environment;
    for (QByteArray &entry : entries)
        environment << entry.data();
    environment << nullptr;

    char **const saved = environ;
    // setenv() refuses an empty name, so such an environment is made by replacing the pointer. The
    // old one is back as soon as the window is built.
    environ = environment.data();
    Eve window;
    environ = saved;

    const QList<QPair<QString, QString>> shown {
        {QStringLiteral("VUTRA_LONG"), QString::fromLatin1(longValue)},
        {QStringLiteral("VUTRA_COLONS"), QString::fromLatin1(colonList)},
        {QStringLiteral("VUTRA_BAD"), QString::fromLocal8Bit("\xff\xfe\xc0\xaf")},
        {QStringLiteral("VUTRA_NL"), QStringLiteral("one\ntwo")},
        {QStringLiteral("VUTRA_EMPTY"), QString()},
        {QStringLiteral("VUTRA_EQ"), QStringLiteral("=x")},
        {QStringLiteral("VUTRA_HTML"), QStringLiteral("<b>bold</b>&amp;")},
        {QStringLiteral("1DIGIT"), QStringLiteral("1")},
        {QStringLiteral("B"), QStringLiteral("c")},
        {QString(5000, QLatin1Char('N')), QStringLiteral("long name")},
    };
    EveModel &model = *window.model;
    for (const auto &variable : shown) {
        const int row = rowOf(model, variable.first);
        QVERIFY2(row >= 0, qPrintable(variable.first.left(40)));
        QCOMPARE(model.rows->at(row).at(Column::Value), variable.second);
    }
    // Searched by value, so that such an entry is noticed under whatever name it might appear.
    for (const char *absent : {"umlaut", "nameless"}) {
        for (const VariableRow &row : qAsConst(*model.rows))
            QVERIFY(row.at(Column::Value) != QLatin1String(absent));
    }

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int column = 0; column < 4; ++column) {
        window.tableView->sortByColumn(column, Qt::AscendingOrder);
        // grab() makes the window paint itself, so the long and odd values are drawn in each of
        // these orders.
        QVERIFY(!window.grab().isNull());
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            // The results are dropped: the point is that they can be built for every cell, however
            // odd its content.
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::StatusTipRole})
                model.data(index, role);
        }
        window.tableView->selectRow(row);
    }
    // The markup must arrive escaped, or the tip would show bold text: "<" becomes "&lt;" and the
    // "&amp;" of the value becomes "&amp;amp;". The row is looked up again because the sorting may
    // have moved it.
    const QString tip
        = model.data(model.index(rowOf(model, QStringLiteral("VUTRA_HTML")), 0), Qt::ToolTipRole)
              .toString();
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;&amp;amp;")));
    window.close();
}

VUTRA_TEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
