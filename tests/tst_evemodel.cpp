/*
 * Fills EveModel's row list directly and checks what the model then hands to a view. init leaves a
 * test with an empty environment, and the one test whose tip depends on the user's shell resets
 * the session again. toolTip_data builds the expected mark-up and toolTip compares it with the
 * model's answer. The last test sorts the rows under Qt's own model checker.
 */
#include "model/evemodel.h"

#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using TestSupport::makeRow;

// The read side of the table model: counts, headers, flags, data roles.
class TestEveModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void emptyTable();
    void headersAndFlags();
    void toolTip_data();
    void toolTip();
    void toolTipOfAChangedRowSaysWhereItApplies();
    void statusTip();
    void modelTester();
};

// Qt Test calls this before each test function and each data row. The environment is emptied after
// the reset, so a test that needs the session's variables has to call resetSession again.
void TestEveModel::init()
{
    TestSupport::resetSession();
    TestSupport::setEnvironment({});
}

void TestEveModel::emptyTable()
{
    EveModel model;
    model.rows->clear();
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.rowCount(), 0);
    // With no rows, cell (0, 0) is out of range and index() returns an invalid index; flags and
    // data have to answer it without reading a row.
    const QModelIndex index = model.index(0, 0);
    QVERIFY(!index.isValid());
    QCOMPARE(model.flags(index), Qt::NoItemFlags);
    for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::StatusTipRole})
        QVERIFY(!model.data(index, role).isValid());
}

void TestEveModel::headersAndFlags()
{
    EveModel model;
    *model.rows = {makeRow(QStringLiteral("A"), QStringLiteral("1"))};
    QCOMPARE(model.columnCount(), int(Column::Count));
    // A cell has no children: with a valid parent the count is 0, or a view could take the table
    // for a tree.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);

    const QStringList expected = {QStringLiteral("Variable"), QStringLiteral("Value"),
        QStringLiteral("Origin"), QStringLiteral("Description")};
    for (int section = 0; section < expected.size(); ++section)
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), expected.at(section));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    for (int column = 0; column < Column::Count; ++column) {
        const bool editable = model.flags(model.index(0, column)) & Qt::ItemIsEditable;
        const bool expectEditable = column == Column::Variable || column == Column::Value
            || column == Column::Description;
        QCOMPARE(editable, expectEditable);
    }
    QCOMPARE(model.data(model.index(0, Column::Scope)).toString(), Scope::local());
    QVERIFY(!model.data(model.index(0, 0), Qt::FontRole).isValid());
}

void TestEveModel::toolTip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("expected");

    // Up to 50 characters are shown whole; a longer plain value is cut to 51 and gets three dots.
    // So 51 characters lose nothing yet still gain the dots, and 60 lose nine.
    const QString a50(50, QLatin1Char('a'));
    const QString a51(51, QLatin1Char('a'));
    const QString a60(60, QLatin1Char('a'));
    const QString row = QStringLiteral("<tr><td><b>%1</b>: %2</td></tr>");
    const QString name = row.arg(QStringLiteral("Variable"), QStringLiteral("V"));
    const QString system = row.arg(QStringLiteral("Origin"), QStringLiteral("System"));
    auto value = [&](const QString &text) -> QString {
        return row.arg(QStringLiteral("Value"), text);
    };
    auto table = [](const QString &inner) -> QString {
        return QStringLiteral("<table>") + inner + QStringLiteral("</table>");
    };

    QTest::newRow("50 characters whole")
        << a50 << QStringLiteral("System") << table(name + value(a50) + system);
    QTest::newRow("51 characters marked")
        << a51 << QStringLiteral("System")
        << table(name + value(a51 + QStringLiteral("...")) + system);
    QTest::newRow("60 characters cut to 51")
        << a60 << QStringLiteral("System")
        << table(name + value(a51 + QStringLiteral("...")) + system);
    // At 55 characters this is over the limit of 50, yet it stays whole because it is a colon
    // list.
    const QString path = QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin");
    QTest::newRow("long colon list whole, spaced")
        << path << QStringLiteral("System")
        << table(
               name + value(QString(path).replace(QLatin1Char(':'), QLatin1String(" :"))) + system);
    // However long, a tip shows a few thousand characters: it is laid out whole.
    const QString longPath = QStringLiteral("/opt/a:").repeated(20000);
    // The 140000 characters are cut to 2000 before the spaces go in. That is 285 entries of 7
    // characters plus "/opt/", so 285 spaces and one ellipsis bring the tip's value to 2286.
    QTest::newRow("very long colon list cut")
        << longPath << QStringLiteral("System")
        << table(name
               + value(longPath.left(2000).replace(QLatin1Char(':'), QLatin1String(" :"))
                   + QChar(0x2026))
               + system);
    QTest::newRow("short colon list untouched")
        << QStringLiteral("/bin:/usr/bin") << QStringLiteral("System")
        << table(name + value(QStringLiteral("/bin:/usr/bin")) + system);
    QTest::newRow("empty value left out")
        << QString() << QStringLiteral("System") << table(name + system);
    QTest::newRow("file origin") << QStringLiteral("1") << QStringLiteral("/home/u/.bashrc")
                                 << table(name + value(QStringLiteral("1"))
                                        + row.arg(QStringLiteral("Origin"),
                                            QStringLiteral("/home/u/.bashrc")));
    QTest::newRow("mark-up shown literally")
        << QStringLiteral("<b>x</b> & y") << QStringLiteral("System")
        << table(name + value(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y")) + system);
    // Shortening counts the characters as the user sees them, before escaping.
    const QString marked = QString(48, QLatin1Char('a')) + QStringLiteral("<>");
    // 48 letters and two brackets make exactly 50, so nothing is cut. Counted after escaping they
    // would be 56, and a cut at 51 would split an entity.
    QTest::newRow("escaping does not shorten")
        << marked << QStringLiteral("System")
        << table(name + value(QString(48, QLatin1Char('a')) + QStringLiteral("&lt;&gt;")) + system);
}

void TestEveModel::toolTip()
{
    QFETCH(QString, value);
    QFETCH(QString, origin);
    QFETCH(QString, expected);

    EveModel model;
    *model.rows = {makeRow(QStringLiteral("V"), value, origin)};
    // The tip is asked for on the Description column but describes the whole row.
    QCOMPARE(model.data(model.index(0, Column::Description), Qt::ToolTipRole).toString(), expected);
}

// Only NEW has the last makeRow argument set, which marks a changed row. OLD sits in the same
// model and must not get the line, so it depends on the row and not on the session.
void TestEveModel::toolTipOfAChangedRowSaysWhereItApplies()
{
    TestSupport::resetSession(); // a bash user again, after init emptied the environment
    EveModel model;
    model.home = TestSupport::home();
    model.localFile = model.home + QStringLiteral("/.bashrc");
    TestSupport::writeFile(model.localFile, "\n");
    *model.rows = {makeRow(QStringLiteral("NEW"), QStringLiteral("1"), EveModel::systemMarker(), {},
                       {}, QStringLiteral("local"), QStringLiteral("1")),
        makeRow(QStringLiteral("OLD"), QStringLiteral("2"))};
    const QString changed = model.data(model.index(0, Column::Value), Qt::ToolTipRole).toString();
    QVERIFY2(changed.contains(QString::fromUtf8("Will apply to: new terminals \u2713")),
        qPrintable(changed));
    const QString unchanged = model.data(model.index(1, Column::Value), Qt::ToolTipRole).toString();
    QVERIFY2(!unchanged.contains(QStringLiteral("Will apply")), qPrintable(unchanged));
}

// Unlike the tooltip, this text is never shortened here: 300 characters come back whole, and an
// empty value keeps its equals sign. Columns 0 and 3 are both asked because the text belongs to
// the row.
void TestEveModel::statusTip()
{
    EveModel model;
    const QString longValue(300, QLatin1Char('x'));
    *model.rows
        = {makeRow(QStringLiteral("EMPTY"), QString()), makeRow(QStringLiteral("LONG"), longValue)};
    QCOMPARE(model.data(model.index(0, 0), Qt::StatusTipRole).toString(), QStringLiteral("EMPTY="));
    QCOMPARE(model.data(model.index(1, 3), Qt::StatusTipRole).toString(),
        QStringLiteral("LONG=") + longValue);
}

void TestEveModel::modelTester()
{
    EveModel model;
    *model.rows = {makeRow(QStringLiteral("B"), QStringLiteral("2")),
        makeRow(QStringLiteral("A"), QStringLiteral("1"))};
    // The rows were assigned without model signals, so that had to happen before the tester starts
    // watching. They begin as B, A, so the sort has to move them; in this model DescendingOrder
    // puts A first.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.sort(Column::Variable, Qt::DescendingOrder);
    QCOMPARE(model.rows->at(0).at(0), QStringLiteral("A"));
}

VUTRA_TEST_MAIN(TestEveModel)
#include "tst_evemodel.moc"
