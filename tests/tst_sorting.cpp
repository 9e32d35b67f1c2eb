/*
 * Checks how EveModel orders its rows, both by a whole sort through sort() and by placing a single
 * changed row through sortRow(). The table-driven cases write rows straight into the model, sort
 * once and compare the names, while other tests hold persistent indexes or a table view on the
 * model and see where they end up. The random test takes sort() as the reference for sortRow(), so
 * it can only be as right as the fixed cases that pin down sort() itself. Rows are replaced
 * without any signal, so spies, testers and views are attached after the rows are filled.
 */
#include "model/evemodel.h"

#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// Sorting moves whole rows, ignores case, is stable, and follows the header's
// inverted naming: DescendingOrder shows A to Z.
class TestSorting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sort_data();
    void sort();
    void persistentIndexesFollowRows();
    void currentRowOfViewStaysOnVariable();
    void sortRowPlacesLikeWholeSort();
    void sortRowMovesOneRow();
};

void TestSorting::init()
{
    TestSupport::resetSession();
    TestSupport::setEnvironment({});
}

namespace {

// Rows are given as "name|value|origin|description"; the result is compared by
// the names, which are unique within a case.
VariableRows parseRows(const QStringList &texts)
{
    VariableRows rows;
    for (const QString &text : texts) {
        // Missing trailing fields are padded: "B|2" becomes name B, value 2 and two empty strings.
        // "B||/etc/profile|" already splits into four parts, since empty parts are kept.
        QStringList parts = text.split(QLatin1Char('|'));
        while (parts.size() < 4)
            parts << QString();
        rows.append({parts.at(0), parts.at(1), parts.at(2), parts.at(3), Scope::local(), QString(),
            QString()});
    }
    return rows;
}

} // namespace

void TestSorting::sort_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("column");
    // The order is held as int so that a case can also pass a number that is neither of the two
    // sort orders.
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expectedNames");

    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;

    // The empty model is not exempt from the signal check: sort() below expects one layoutChanged
    // for this case too.
    QTest::newRow("empty") << QStringList() << 0 << desc << QStringList();
    QTest::newRow("one row") << QStringList {QStringLiteral("A")} << 0 << asc
                             << QStringList {QStringLiteral("A")};
    // The underscore is 0x5F, between "Z" (0x5A) and "a" (0x61). Folding to lower case therefore
    // puts "_x" before "a"; folding to upper case would put it after "C".
    const QStringList names = {QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a"),
        QStringLiteral("_x"), QStringLiteral("9")};
    // Case folding compares by lower case: the underscore sorts before the letters.
    QTest::newRow("descending is A to Z, ignoring case")
        << names << 0 << desc
        << QStringList {QStringLiteral("9"), QStringLiteral("_x"), QStringLiteral("a"),
               QStringLiteral("b"), QStringLiteral("C")};
    QTest::newRow("ascending is Z to A")
        << names << 0 << asc
        << QStringList {QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("a"),
               QStringLiteral("_x"), QStringLiteral("9")};
    // Three spellings of one name tie once case is ignored, and their exact spelling still tells
    // them apart in the result.
    const QStringList sameName = {QStringLiteral("path|1"), QStringLiteral("B|0"),
        QStringLiteral("PATH|2"), QStringLiteral("Path|3")};
    QTest::newRow("names equal but for case keep their order (A to Z)")
        << sameName << 0 << desc
        << QStringList {QStringLiteral("B"), QStringLiteral("path"), QStringLiteral("PATH"),
               QStringLiteral("Path")};
    // Z to A is not the A to Z result read backwards: that would give Path, PATH, path, B. Only
    // the groups swap, and the three tied rows stay in the order they came in.
    QTest::newRow("names equal but for case keep their order (Z to A)")
        << sameName << 0 << asc
        << QStringList {QStringLiteral("path"), QStringLiteral("PATH"), QStringLiteral("Path"),
               QStringLiteral("B")};
    // A has no origin and comes first; "/" sorts before "s", so the /etc/profile rows B and D come
    // before the System rows C and E.
    const QStringList origins
        = {QStringLiteral("A|||"), QStringLiteral("B||/etc/profile|"), QStringLiteral("C||System|"),
            QStringLiteral("D||/etc/profile|"), QStringLiteral("E||System|")};
    QTest::newRow("origin groups keep their inner order")
        << origins << 2 << desc
        << QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"),
               QStringLiteral("C"), QStringLiteral("E")};
    // B and D tie on the empty value, so B stays before D in both directions, while w and x change
    // places.
    const QStringList values = {
        QStringLiteral("A|x"), QStringLiteral("B|"), QStringLiteral("C|w"), QStringLiteral("D|")};
    QTest::newRow("empty values first from A to Z")
        << values << 1 << desc
        << QStringList {
               QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("A")};
    QTest::newRow("empty values last from Z to A")
        << values << 1 << asc
        << QStringList {
               QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D")};
    const QStringList descriptions
        = {QStringLiteral("A|||zeta"), QStringLiteral("B|||Alpha"), QStringLiteral("C|||")};
    QTest::newRow("description column")
        << descriptions << 3 << desc
        << QStringList {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
    // With 7 as order the rows must stay as given, yet the test still expects the one
    // layoutChanged signal.
    QTest::newRow("unknown order leaves the rows") << names << 0 << 7 << names;
}

void TestSorting::sort()
{
    QFETCH(QStringList, rows);
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expectedNames);

    EveModel model;
    *model.rows = parseRows(rows);
    // This copy is taken before the sort, to prove afterwards that no row was mixed from the
    // fields of two others.
    const VariableRows before = *model.rows;
    QSignalSpy layout(&model, &EveModel::layoutChanged);
    QSignalSpy changed(&model, &EveModel::dataChanged);

    model.sort(column, Qt::SortOrder(order));

    QStringList names;
    for (const VariableRow &row : qAsConst(*model.rows))
        names << row.at(Column::Variable);
    QCOMPARE(names, expectedNames);
    // A sort is announced as one change of layout. dataChanged would tell listeners that values
    // were edited, which a sort does not do.
    QCOMPARE(layout.count(), 1);
    QCOMPARE(changed.count(), 0);
    // Whole rows move: every row is one of the rows it was before.
    for (const VariableRow &row : qAsConst(*model.rows))
        QVERIFY(before.contains(row));
}

void TestSorting::persistentIndexesFollowRows()
{
    EveModel model;
    *model.rows = parseRows(strings({"B|2", "A|1", "C|3"}));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // One index sits on the value of B in row 0, the other on the name C in row 2. They lie in
    // different columns, so a mix-up of columns shows as well as one of rows.
    const QPersistentModelIndex value(model.index(0, Column::Value));
    const QPersistentModelIndex name(model.index(2, Column::Variable));
    QSignalSpy aboutToChange(&model, &EveModel::layoutAboutToBeChanged);

    model.sort(Column::Variable, Qt::DescendingOrder);
    QCOMPARE(aboutToChange.count(), 1);
    QCOMPARE(value.data().toString(), QStringLiteral("2"));
    // A to Z gives A, B, C: B moves from row 0 to row 1 and C stays in row 2.
    QCOMPARE(value.row(), 1);
    QCOMPARE(value.column(), int(Column::Value));
    QCOMPARE(name.data().toString(), QStringLiteral("C"));

    // Z to A gives C, B, A: now C moves from row 2 to row 0 and B stays in row 1.
    model.sort(Column::Variable, Qt::AscendingOrder);
    QCOMPARE(value.data().toString(), QStringLiteral("2"));
    QCOMPARE(name.row(), 0);
}

void TestSorting::currentRowOfViewStaysOnVariable()
{
    EveModel model;
    *model.rows = parseRows(strings({"B|2", "A|1", "D|4", "C|3"}));
    QTableView view;
    view.setModel(&model);
    view.selectRow(0); // B
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("B"));

    model.sort(Column::Variable, Qt::DescendingOrder);
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("B"));
    // selectedRows() lists a row only if all its columns are selected, so one hit shows that the
    // selection moved as a whole and left nothing behind.
    const QModelIndexList selected = view.selectionModel()->selectedRows(Column::Variable);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QStringLiteral("B"));
}

namespace {

// Joins the two columns the random test sorts by, so a row with an empty description reads "B|".
QStringList namesOf(const VariableRows &rows)
{
    QStringList names;
    for (const VariableRow &row : rows)
        names << row.at(Column::Variable) + QLatin1Char('|') + row.at(Column::Description);
    return names;
}

} // namespace

void TestSorting::sortRowPlacesLikeWholeSort()
{
    // Keys with many ties and case twins, so that stability decides most places. After
    // each change the one-row placement has to give exactly what a whole sort gives;
    // two changes before a placement, and an appended row, are covered too.
    QRandomGenerator random(19);
    // The seed is fixed, so a failing round comes back on each run. Eight keys for up to twelve
    // rows, most of them case twins, make ties frequent.
    const QStringList keys = strings({"a", "A", "b", "B", "ab", "Ab", "c", ""});
    const auto key = [&]() {
        return keys.at(random.bounded(keys.size()));
    };
    for (int round = 0; round < 300; ++round) {
        EveModel model;
        VariableRows rows;
        const int size = 1 + random.bounded(12);
        for (int i = 0; i < size; ++i) {
            rows.append({QStringLiteral("N%1").arg(i), QString(), EveModel::systemMarker(), key(),
                Scope::local(), QString(), QString()});
        }
        *model.rows = rows;
        const int column = random.bounded(2) ? Column::Description : Column::Variable;
        const Qt::SortOrder order = random.bounded(2) ? Qt::AscendingOrder : Qt::DescendingOrder;
        // Starts from a sorted table, the state in which a single changed row is to be placed.
        model.sort(column, order);

        // With two changes only the last changed row is handed to sortRow(), so another row may be
        // out of place as well. The result must match the whole sort even then.
        const int changes = 1 + random.bounded(2);
        int row = 0;
        for (int c = 0; c < changes; ++c) {
            row = random.bounded(model.rowCount());
            // One change in four appends a row, which then is the last one and the one to place.
            if (random.bounded(4) == 0) {
                model.insertVariable(
                    model.rowCount(), 1, {QStringLiteral("New%1").arg(c), {}, key()});
                row = model.rowCount() - 1;
            } else if (column == Column::Description) {
                QVERIFY(model.setData(model.index(row, column), key()));
            } else {
                // The new names n0 to n2 differ only in case from the starting names N0 to N2,
                // which creates ties in the name column too.
                const QString name = QStringLiteral("n%1").arg(random.bounded(3));
                QVERIFY(model.setData(model.index(row, column), name));
            }
        }
        // The reference must copy the rows before sortRow() moves any, because ties are settled by
        // the order the rows have at that moment.
        EveModel whole;
        *whole.rows = *model.rows;
        whole.sort(column, order);

        model.sortRow(row, column, order);
        QCOMPARE(namesOf(*model.rows), namesOf(*whole.rows));
    }
}

void TestSorting::sortRowMovesOneRow()
{
    EveModel model;
    *model.rows = parseRows(strings({"A|1", "B|2", "C|3", "D|4"}));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView view;
    view.setModel(&model);
    model.sort(Column::Variable, Qt::DescendingOrder);
    view.selectRow(0);

    // The spies start after the first sort, so its layoutChanged is not counted.
    QSignalSpy moved(&model, &EveModel::rowsMoved);
    QSignalSpy layout(&model, &EveModel::layoutChanged);
    // The rows are now CC, B, C, D. CC belongs between C and D, so it moves from row 0 to row 2.
    QVERIFY(model.setData(model.index(0, Column::Variable), QStringLiteral("CC")));
    model.sortRow(0, Column::Variable, Qt::DescendingOrder);
    QCOMPARE(namesOf(*model.rows), strings({"B|", "C|", "CC|", "D|"}));
    // One rowsMoved and no layoutChanged: views are told of a single move, not of a whole new
    // order.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(layout.count(), 0);
    // The selection follows the row.
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("CC"));

    // A change outside the sort column keeps the row where it is.
    QVERIFY(model.setData(model.index(2, Column::Description), QStringLiteral("zz")));
    // The row is already in its place, so no second move may be reported and the count stays at 1.
    model.sortRow(2, Column::Variable, Qt::DescendingOrder);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(layout.count(), 0);
}

VUTRA_TEST_MAIN(TestSorting)
#include "tst_sorting.moc"
