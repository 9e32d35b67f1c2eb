/*
 * Runs EveModel through its editing calls and checks the resulting rows, the Modified cell, the
 * list of removed rows and the signals emitted. Before each test function and each data row,
 * init() builds a new model over the same three rows, so the tests can address rows by the fixed
 * positions 0 to 2. Most tests are table-driven: a slot ending in _data() declares columns and
 * cases, and the slot of the same name fetches one case per run. Expected rows are written as
 * seven strings in column order: name, value, origin, description, scope, critical flag and
 * Modified.
 */
#include "model/evemodel.h"

#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using TestSupport::makeRow;

// Row insertion, removal and in-place edits of the model, with the Modified marker and
// the list of removed rows that the next save goes by.
class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void insertVariable_data();
    void insertVariable();
    void insertRowsAddsUnmarkedPlaceholder();
    void markerKeepsFirstEarlierText_data();
    void markerKeepsFirstEarlierText();
    void updateVariable();
    void removeRows_data();
    void removeRows();
    void removeRowsHonoursCount_data();
    void removeRowsHonoursCount();
    void removeVariables_data();
    void removeVariables();
    void disableDelOnRemovalLeavingOneRow();
    void criticalConfirmation_data();
    void criticalConfirmation();
    void setDataRefusals_data();
    void setDataRefusals();
    void invalidNameOfCriticalRowAsksNothing();
    void passesModelTester();

private:
    // PATH: critical, from a file; EDITOR: plain, from the environment; EMPTY: no value.
    void setFixture();
    // Builds a new index on each call, so it fits the row order of that moment. To follow one row
    // through a removal, removeVariables() takes a QPersistentModelIndex instead.
    QModelIndex cell(int row, int column) const { return model->index(row, column); }

    std::unique_ptr<EveModel> model;
};

// Origin of the PATH row. A file path here, instead of the System marker, is what puts that row on
// the deletedRows list when it is removed.
static const QString profile = "/home/u/.bashrc"_s;
// The answers of the critical-change confirmation in criticalConfirmation().
constexpr int noQuestion = 0;
// With yes and no the callback is installed and has to be asked; with noQuestion it is installed
// too, but must not be called.
constexpr int yes = 1;
constexpr int no = 2;
constexpr int unanswered = 3; // no confirmation set

// The session is reset before the model is constructed because the constructor already reads the
// environment. The fixture then replaces whatever rows that produced.
void TestEditing::init()
{
    TestSupport::resetSession();
    model = std::make_unique<EveModel>();
    setFixture();
}

// No row starts with text in Modified, so the first edit a test makes is the one that sets the
// marker.
void TestEditing::setFixture()
{
    TestSupport::setRows(model.get(),
        {makeRow("PATH"_s, "/usr/bin"_s, profile, "Search path"_s, vipTrue()),
            makeRow("EDITOR"_s, "vi"_s, EveModel::systemMarker(), "Editor"_s),
            makeRow("EMPTY"_s, QString())});
}

// The input fields are name, value, description and scope, in that order. The caller does not pass
// an Origin: the model fills in "System", and the value doubles as the Modified marker of the new
// row.
void TestEditing::insertVariable_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("expected");

    // The third field is the description, not the scope, so leaving the scope out gives an empty
    // Scope cell and not a default one.
    QTest::newRow("three fields: no scope") << strings(
        {"LANG", "C", "Locale"}) << strings({"LANG", "C", "System", "Locale", "", "", "C"});
    QTest::newRow("four fields") << strings({"LANG", "C", "Locale", "global"})
                                 << strings({"LANG", "C", "System", "Locale", "global", "", "C"});
    // The fifth field, "true", must not reach the critical flag: the expected cell between "local"
    // and the marker stays empty.
    QTest::newRow("more than four: the first four count")
        << strings({"LANG", "C", "Locale", "local", "true", "x"})
        << strings({"LANG", "C", "System", "Locale", "local", "", "C"});
    QTest::newRow("two fields") << strings({"LANG", "C"})
                                << strings({"LANG", "C", "System", "", "", "", "C"});
    // Names need not be unique. The fixture already has PATH, and the insertion still adds a
    // fourth row instead of changing the first.
    QTest::newRow("name another row has")
        << strings({"PATH", "/bin", "", "local"})
        << strings({"PATH", "/bin", "System", "", "local", "", "/bin"});
    // An empty value still has to reach the next save.
    QTest::newRow("empty value is still marked") << strings(
        {"LANG", "", "", "local"}) << strings({"LANG", "", "System", "", "local", "", "<any>"});
}

void TestEditing::insertVariable()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, expected);
    QSignalSpy inserted(model.get(), &EveModel::rowsInserted);

    // Inserting at rowCount() appends. With three rows present the new one gets position 3, so the
    // signal reports 3 as both first and last row.
    QVERIFY(model->insertVariable(model->rowCount(), 1, fields, QModelIndex()));

    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(inserted.at(0).at(2).toInt(), 3);
    const VariableRow row = model->rows->last();
    QCOMPARE(row.size(), int(Column::Count));
    // Compares the six cells in front of Modified; the marker is checked separately because its
    // text is not fixed for an empty value.
    QCOMPARE(row.mid(0, Column::Modified), expected.mid(0, Column::Modified));
    // "<any>" accepts whatever non-empty text the model chooses. An empty marker would make the
    // row look unedited.
    if (expected.at(Column::Modified) == QLatin1String("<any>"))
        QVERIFY(!row.at(Column::Modified).isEmpty());
    else
        QCOMPARE(row.at(Column::Modified), expected.at(Column::Modified));
}

// Unlike insertVariable(), the generic insertRows() leaves Modified empty, so a placeholder that
// nobody has filled in yet does not count as an edit.
void TestEditing::insertRowsAddsUnmarkedPlaceholder()
{
    QSignalSpy inserted(model.get(), &EveModel::rowsInserted);
    QVERIFY(model->insertRows(model->rowCount(), 1));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(model->rows->last(), (strings({"__new__", "VALUE", "System", "", "", "", ""})));
}

// The marker is the text replaced by the first edit, whichever column that was in, and later edits
// leave it alone. For "3=new" followed by "1=/b" it stays "Search path", although the value
// "/usr/bin" was replaced afterwards.
void TestEditing::markerKeepsFirstEarlierText_data()
{
    // Each edit is "column=text" for setData or "update=value" for updateVariable, on
    // row 0 (PATH, critical: the confirmation is answered Yes) or row 2 (EMPTY).
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("marker");

    // The value goes from "/usr/bin" to "/a" to "/b". The second edit finds Modified already
    // filled, so "/a" is not recorded.
    QTest::newRow("two value edits") << 0 << strings({"1=/a", "1=/b"}) << "/usr/bin";
    QTest::newRow("description, then value") << 0 << strings({"3=new", "1=/b"}) << "Search path";
    QTest::newRow("update, then description") << 0 << strings({"update=/a", "3=x"}) << "/usr/bin";
    QTest::newRow("description, then update")
        << 0 << strings({"3=x", "update=/a"}) << "Search path";
    QTest::newRow("name, then value") << 0 << strings({"0=P2", "1=/a"}) << "PATH";
    // The text replaced here is empty and cannot serve as a marker itself, so the model has to
    // store something non-empty in its place.
    QTest::newRow("empty value typed into, then edited") << 2 << strings({"1=a", "1=b"}) << "<any>";
    QTest::newRow("update of an empty value") << 2 << strings({"update=a"}) << "<any>";
}

void TestEditing::markerKeepsFirstEarlierText()
{
    QFETCH(int, row);
    QFETCH(QStringList, edits);
    QFETCH(QString, marker);

    // Row 0 is critical: without a callback that agrees, its name and value edits would be refused
    // and the test would stop at the first of them.
    model->setCriticalChangeConfirmation([](const QModelIndex &) { return true; });
    for (const QString &edit : edits) {
        // Splits at the first equals sign. The text after it is taken whole, so it may contain
        // further ones.
        const QString what = edit.section(QLatin1Char('='), 0, 0);
        const QString text = edit.section(QLatin1Char('='), 1);
        // Gives 0 for "update", which does no harm because that branch does not use the column.
        const int column = what.toInt();
        if (what == QLatin1String("update")) {
            const VariableRow &r = model->rows->at(row);
            // The other cells are handed back as they are, so the value is the only thing that
            // differs from the stored row.
            QVERIFY(model->updateVariable(cell(row, 0), r.at(0), text, r.at(3), r.at(4), r.at(5)));
        } else {
            QVERIFY(model->setData(cell(row, column), text, Qt::EditRole));
        }
    }

    const QString actual = model->rows->at(row).at(Column::Modified);
    if (marker == QLatin1String("<any>"))
        QVERIFY(!actual.isEmpty());
    else
        QCOMPARE(actual, marker);
}

// One call replaces name, value, description, scope and critical flag of row 1. Origin stays
// "System", and Modified receives the old value, "vi".
void TestEditing::updateVariable()
{
    QSignalSpy changed(model.get(), &EveModel::dataChanged);

    // The index points at the Value column, yet the whole row is updated: the row of the index is
    // what counts.
    QVERIFY(model->updateVariable(cell(1, Column::Value), QStringLiteral("EDITOR"),
        QStringLiteral("nano"), QStringLiteral("Text editor"), Scope::global(), vipTrue()));

    // No confirmation here: the editor handles the critical flag itself.
    QCOMPARE(model->rows->at(1),
        (strings({"EDITOR", "nano", "System", "Text editor", "global", "true", "vi"})));
    // A single signal spans the row from the first column to Modified, so views also repaint the
    // marker.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), cell(1, Column::Variable));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), cell(1, Column::Modified));

    // An invalid index is refused without a signal, which is why the count is still 1 from the
    // update above.
    QVERIFY(!model->updateVariable(QModelIndex(), "X"_s, "1"_s, {}, "local"_s, {}));
    QCOMPARE(changed.size(), 1);
}

// The Origin cell decides whether a removed row is remembered. Row 0 has a file path there and
// goes to deletedRows; row 1 has the System marker and is simply dropped.
void TestEditing::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("deleted");

    QTest::newRow("file row is remembered") << 0 << 1;
    QTest::newRow("System row is not") << 1 << 0;
}

void TestEditing::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, deleted);
    const VariableRow removed = model->rows->at(row);
    QStringList order;
    // Both signals write to one list, so the comparison further down checks their order as well as
    // their number: the rows are gone before the layout change is announced.
    connect(model.get(), &EveModel::rowsRemoved, this, [&] { order << "removed"_s; });
    connect(model.get(), &EveModel::layoutChanged, this, [&] { order << "layout"_s; });

    QVERIFY(model->removeRows(row, 1, QModelIndex()));

    QCOMPARE(model->rowCount(), 2);
    QVERIFY(!model->rows->contains(removed));
    QCOMPARE(model->deletedRows->size(), deleted);
    if (deleted)
        QCOMPARE(model->deletedRows->first(), removed);
    QCOMPARE(order, (strings({"removed", "layout"})));

    // A row outside the table is refused instead of read out of bounds.
    order.clear();
    // Two rows are left at this point, so 2 is the first position past the end.
    QVERIFY(!model->removeRows(2, 1, QModelIndex()));
    QVERIFY(!model->removeRows(-1, 1, QModelIndex()));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->deletedRows->size(), deleted);
    QVERIFY(order.isEmpty());
}

// The column "deleted" counts the rows expected in deletedRows, not the rows removed: taking out
// all three gives 1, because PATH is the only one that comes from a file.
void TestEditing::removeRowsHonoursCount_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("deleted");

    const QStringList all = strings({"PATH", "EDITOR", "EMPTY"});
    QTest::newRow("two from the start") << 0 << 2 << true << strings({"EMPTY"}) << 1;
    QTest::newRow("all three") << 0 << 3 << true << QStringList() << 1;
    QTest::newRow("last two") << 1 << 2 << true << strings({"PATH"}) << 0;
    // Rows 1 to 3 would be needed, but the last is row 2. The request is refused as a whole and
    // not cut down to the rows that exist.
    QTest::newRow("past the end") << 1 << 3 << false << all << 0;
    // Asking for no rows counts as a refusal, not as a success that changes nothing.
    QTest::newRow("no rows") << 0 << 0 << false << all << 0;
    QTest::newRow("negative count") << 1 << -1 << false << all << 0;
}

void TestEditing::removeRowsHonoursCount()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(QStringList, left);
    QFETCH(int, deleted);
    QSignalSpy removed(model.get(), &EveModel::rowsRemoved);

    QCOMPARE(model->removeRows(row, count, QModelIndex()), accepted);
    QStringList names;
    for (const VariableRow &r : qAsConst(*model->rows))
        names << r.at(Column::Variable);
    QCOMPARE(names, left);
    QCOMPARE(model->deletedRows->size(), deleted);
    // A range is announced by one signal however many rows it covers, and a refused call emits
    // none.
    QCOMPARE(removed.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(removed.first().at(1).toInt(), row);
        // The signal gives the last row inclusively: row 1 with count 2 ends at 1 + 2 - 1 = 2.
        QCOMPARE(removed.first().at(2).toInt(), row + count - 1);
    }
}

void TestEditing::removeVariables_data()
{
    QTest::addColumn<QVector<int>>("positions");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("removals");

    const QStringList all = strings({"PATH", "EDITOR", "EMPTY"});
    // Rows 0 and 2 do not touch, so they go as two ranges with a signal each. The order of the
    // positions must not matter, though removing one row shifts those behind it.
    QTest::newRow("apart, in any order") << QVector<int> {2, 0} << true << strings({"EDITOR"}) << 2;
    // Position 1 is given twice but counts once. What remains is the unbroken range 0 to 2, which
    // goes with a single signal.
    QTest::newRow("adjacent in one step")
        << QVector<int> {1, 0, 2, 1} << true << QStringList() << 1;
    // Position 0 is valid, but one position outside the table rejects the whole request, so
    // nothing is half removed.
    QTest::newRow("one outside: none") << QVector<int> {0, 3} << false << all << 0;
    QTest::newRow("negative: none") << QVector<int> {-1, 1} << false << all << 0;
    QTest::newRow("nothing") << QVector<int>() << false << all << 0;
}

void TestEditing::removeVariables()
{
    QFETCH(QVector<int>, positions);
    QFETCH(bool, accepted);
    QFETCH(QStringList, left);
    QFETCH(int, removals);
    // Attached before the removal because it works by listening to the model's signals; it fails
    // the test if they do not match the change in rows.
    QAbstractItemModelTester tester(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(model.get(), &EveModel::rowsRemoved);
    // Qt invalidates a persistent index when its row is removed, so afterwards it must be valid
    // exactly when EMPTY is still in the table.
    const QPersistentModelIndex empty(model->index(2, Column::Variable));

    QCOMPARE(model->removeVariables(positions), accepted);
    QStringList names;
    for (const VariableRow &r : qAsConst(*model->rows))
        names << r.at(Column::Variable);
    QCOMPARE(names, left);
    QCOMPARE(removed.size(), removals);
    // Only PATH comes from a file; the save blanks it out.
    QCOMPARE(model->deletedRows->size(), positions.contains(0) && accepted ? 1 : 0);
    QCOMPARE(empty.isValid(), left.contains("EMPTY"_s));
    if (empty.isValid())
        QCOMPARE(empty.data().toString(), "EMPTY"_s);
}

// Going from three rows to two emits nothing; going from two to one emits the signal. It announces
// that a single row is left, not that the table is empty.
void TestEditing::disableDelOnRemovalLeavingOneRow()
{
    QSignalSpy disabled(model.get(), &EveModel::disableDel);
    QVERIFY(model->removeRows(0, 1, QModelIndex()));
    QCOMPARE(disabled.size(), 0);
    QVERIFY(model->removeRows(0, 1, QModelIndex()));
    QCOMPARE(disabled.size(), 1);
    QCOMPARE(model->rowCount(), 1);
}

// Every case edits row 1 after the test has overwritten its critical flag with the "vip" text.
// Name and value are guarded by the question, the description is not.
void TestEditing::criticalConfirmation_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<int>("answer"); // noQuestion: no question expected
    QTest::addColumn<bool>("changed");

    QTest::newRow("value, yes") << int(Column::Value) << "true" << yes << true;
    QTest::newRow("value, no") << int(Column::Value) << "true" << no << false;
    QTest::newRow("name, yes") << int(Column::Variable) << "true" << yes << true;
    QTest::newRow("name, no") << int(Column::Variable) << "true" << no << false;
    // "TRUE" differs from the usual "true" but still asks, since the cell only has to be
    // non-empty.
    QTest::newRow("any non-empty Vip asks") << int(Column::Value) << "TRUE" << no << false;
    // With no callback installed, a critical edit is refused; silence does not count as consent.
    QTest::newRow("nobody to ask") << int(Column::Value) << "true" << unanswered << false;
    QTest::newRow("description asks nothing")
        << int(Column::Description) << "true" << noQuestion << true;
    QTest::newRow("not critical asks nothing") << int(Column::Value) << "" << noQuestion << true;
}

void TestEditing::criticalConfirmation()
{
    QFETCH(int, column);
    QFETCH(QString, vip);
    QFETCH(int, answer);
    QFETCH(bool, changed);
    (*model->rows)[1][Column::Vip] = vip;
    // Copied after the flag is set, so a refused edit can be compared with the complete row, and
    // an accepted one finds here the text its marker must hold.
    const VariableRow before = model->rows->at(1);
    QSignalSpy dataChanged(model.get(), &EveModel::dataChanged);

    QList<int> asked;
    if (answer != unanswered) {
        // Records the row and column of each question. One question about the value leaves {1, 1};
        // a second would add two more numbers and fail the comparison.
        model->setCriticalChangeConfirmation([&asked, answer](const QModelIndex &index) {
            asked << index.row() << index.column();
            return answer == yes;
        });
    }
    const bool accepted = model->setData(cell(1, column), QStringLiteral("NEW"), Qt::EditRole);

    if (answer == noQuestion || answer == unanswered)
        QVERIFY(asked.isEmpty());
    else
        QCOMPARE(asked, (QList<int> {1, column}));
    QCOMPARE(accepted, changed);
    QCOMPARE(dataChanged.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(model->rows->at(1).at(column), QStringLiteral("NEW"));
        QCOMPARE(model->rows->at(1).at(Column::Modified), before.at(column));
    } else {
        QCOMPARE(model->rows->at(1), before);
    }
}

// Row 1 is not critical, so no question gets in the way and the outcome depends on the role and
// the text alone. A name must start with an ASCII letter or underscore and go on with letters,
// digits or underscores.
void TestEditing::setDataRefusals_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    const int name = Column::Variable;
    // Qt Test requires each streamed value to have exactly the type of its declared column, hence
    // the int() around the enum values.
    QTest::newRow("display role") << int(Column::Value) << int(Qt::DisplayRole) << "x" << false;
    QTest::newRow("tool-tip role") << int(Column::Value) << int(Qt::ToolTipRole) << "x" << false;
    QTest::newRow("plain name") << name << int(Qt::EditRole) << "VISUAL" << true;
    QTest::newRow("underscore first") << name << int(Qt::EditRole) << "_x9" << true;
    // Typing the same name again is accepted and still emits dataChanged once.
    QTest::newRow("same name") << name << int(Qt::EditRole) << "EDITOR" << true;
    QTest::newRow("empty name") << name << int(Qt::EditRole) << "" << false;
    QTest::newRow("digit first") << name << int(Qt::EditRole) << "9X" << false;
    QTest::newRow("hyphen") << name << int(Qt::EditRole) << "MY-VAR" << false;
    QTest::newRow("back-quote") << name << int(Qt::EditRole) << "A`id`" << false;
    QTest::newRow("bracket") << name << int(Qt::EditRole) << "A[1]" << false;
    QTest::newRow("blank") << name << int(Qt::EditRole) << "A B" << false;
    QTest::newRow("equals sign") << name << int(Qt::EditRole) << "A=B" << false;
    QTest::newRow("non-ASCII letter") << name << int(Qt::EditRole) << "CAFÉ" << false;
    // The restrictions hold for names only; blanks and back-quotes are allowed in a value.
    QTest::newRow("any value is text")
        << int(Column::Value) << int(Qt::EditRole) << "a b`c`" << true;
}

void TestEditing::setDataRefusals()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const VariableRow before = model->rows->at(1);
    QSignalSpy dataChanged(model.get(), &EveModel::dataChanged);

    QCOMPARE(model->setData(cell(1, column), text, role), accepted);

    QCOMPARE(dataChanged.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(model->rows->at(1).at(column), text);
    else
        QCOMPARE(model->rows->at(1), before);
}

void TestEditing::invalidNameOfCriticalRowAsksNothing()
{
    int asked = 0;
    // Counts the question and always answers Yes, so a refusal below can come only from the check
    // of the name or the index, which has to run before anyone is asked.
    model->setCriticalChangeConfirmation([&asked](const QModelIndex &) { return ++asked > 0; });
    QVERIFY(!model->setData(cell(0, Column::Variable), QStringLiteral("1PATH"), Qt::EditRole));
    QVERIFY(!model->setData(QModelIndex(), QStringLiteral("X"), Qt::EditRole));
    QCOMPARE(asked, 0);
    QCOMPARE(model->rows->at(0).at(Column::Variable), QStringLiteral("PATH"));
}

// Mixes the editing calls in one sequence under the model tester. The rows go from 3 to 5 by the
// two insertions, to 4 by removing "A" at position 3, and to 2 by the last removal.
void TestEditing::passesModelTester()
{
    QAbstractItemModelTester tester(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model->insertVariable(model->rowCount(), 1, strings({"A", "1", "", "local"})));
    QVERIFY(model->insertRows(model->rowCount(), 1));
    QVERIFY(model->setData(cell(1, Column::Description), QStringLiteral("d"), Qt::EditRole));
    QVERIFY(model->updateVariable(cell(2, 0), "EMPTY"_s, "v"_s, {}, "local"_s, {}));
    QVERIFY(model->removeRows(3, 1, QModelIndex()));
    model->sort(Column::Variable, Qt::DescendingOrder);
    model->sort(Column::Value, Qt::AscendingOrder);
    QVERIFY(model->removeRows(0, 2, QModelIndex()));
    // Rebuilds the rows from the environment, so the sort after it works on a table other than the
    // edited one.
    QVERIFY(model->reload());
    model->sort(Column::Variable, Qt::DescendingOrder);
}

// The generated moc file is included below because a class with Q_OBJECT is declared in this
// source file and not in a header.
VUTRA_TEST_MAIN(TestEditing)
#include "tst_editing.moc"
