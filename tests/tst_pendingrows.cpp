/*
 * Runs a real main window and checks how its table shows edits and deletions that are not saved
 * yet. The table reads the model through two proxies: the view's model filters, and its source is
 * the PendingRowsProxy that adds the removed rows back. Row numbers in the table and in
 * window->model therefore part ways after the first deletion, and the helpers convert between
 * them. init() gives each test a new window with the same four rows. The last test replays random
 * changes and compares the table with expectedTable(), which works out the same result without the
 * proxies.
 */
#include "app/eve.h"

#include "app/pendingrowsproxy.h"
#include "model/evemodel.h"

#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using TestSupport::makeRow;

// What the table shows of the changes a save would make: marked rows, and removed rows
// that stay in view, struck through, until the save.
class TestPendingRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changedRowIsMarked();
    void deletedRowStaysInView_data();
    void deletedRowStaysInView();
    void deletedRowKeepsItsPlace();
    void saveClearsMarksAndDeletedRows();
    void resetSaysHowManyChangesItDrops();
    void originShownShortAndWhole();
    void proxiesKeepTheModelContract();
    void shownRowsFollowEveryChange();

private:
    // The view's own model, so that the checks cover what a user sees. Its row numbers count
    // removed rows and skip filtered ones, so they must not be used as rows of window->model.
    QAbstractItemModel *shown() const { return window->tableView->model(); }
    QStringList shownNames() const;
    int shownRow(const QString &name) const;
    // A row without a mark has no header data, which reads as an empty string here. Tests that
    // must tell "no data" from "empty text" check isValid() instead.
    QString mark(int row) const { return shown()->headerData(row, Qt::Vertical).toString(); }
    QFont font(int row, int column) const;
    // Takes a row of the model, not of the table; the numbers shift after each deletion.
    void deleteModelRow(int row);
    void editValue(const QString &name, const QString &value);

    std::unique_ptr<Eve> window;
};

// The tests count on these rows and their order: 0 is ALPHA, 1 is BETA, 2 is DELTA and 3 is GAMMA.
// ALPHA and DELTA are given a file as their origin, the other two are not. If the window does not
// become active, the test function is skipped, since key clicks and focus checks need an active
// window.
void TestPendingRows::init()
{
    TestSupport::resetSession();
    window = std::make_unique<Eve>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    TestSupport::setRows(window->model,
        {makeRow("ALPHA"_s, "1"_s, "/home/u/.bashrc"_s), makeRow("BETA"_s, "2"_s),
            makeRow("DELTA"_s, "4"_s, "/etc/profile"_s), makeRow("GAMMA"_s, "3"_s)});
}

// Destroyed here rather than by the next init(), which resets the session before it replaces the
// window.
void TestPendingRows::cleanup()
{
    window.reset();
}

QStringList TestPendingRows::shownNames() const
{
    QStringList names;
    for (int row = 0; row < shown()->rowCount(); ++row)
        names << shown()->index(row, Column::Variable).data().toString();
    return names;
}

// The match is case-sensitive and takes the first hit; a name that is not shown gives -1.
int TestPendingRows::shownRow(const QString &name) const
{
    return shownNames().indexOf(name);
}

QFont TestPendingRows::font(int row, int column) const
{
    return shown()->index(row, column).data(Qt::FontRole).value<QFont>();
}

// Goes the way a user would: selects the row in the table, triggers Delete and says Yes. The
// answer is queued before the trigger because the question is dealt with while trigger() runs. A
// failed check here leaves only this helper; the calling test goes on, though it is recorded as
// failed.
void TestPendingRows::deleteModelRow(int row)
{
    window->tableView->selectRow(window->shownIndex(window->model->index(row, 0)).row());
    // trigger() does nothing on a disabled action, so the outcome must not hang on whether the
    // window has enabled it by now.
    window->actionDelete->setEnabled(true);
    ModalAnswers answers({QMessageBox::Yes});
    window->actionDelete->trigger();
    QVERIFY(answers.allAnswered());
}

void TestPendingRows::editValue(const QString &name, const QString &value)
{
    // As the view's delegate does: through the model the table shows.
    QVERIFY(shown()->setData(shown()->index(shownRow(name), Column::Value), value));
}

void TestPendingRows::changedRowIsMarked()
{
    for (int row = 0; row < shown()->rowCount(); ++row) {
        // An unmarked row must supply no header data at all, not merely an empty text.
        QVERIFY(!shown()->headerData(row, Qt::Vertical).isValid());
        QVERIFY(!font(row, Column::Variable).bold());
    }
    editValue("BETA"_s, "two"_s);

    // Looked up after the edit, so the checks follow the row even if it moved.
    const int beta = shownRow("BETA"_s);
    QCOMPARE(mark(beta), "*"_s);
    for (int column = Column::Variable; column <= Column::Description; ++column) {
        QVERIFY(font(beta, column).bold());
        // The mark is more than bold type: it is spoken too.
        QCOMPARE(shown()->index(beta, column).data(Qt::AccessibleDescriptionRole).toString(),
            "Changed, not saved yet"_s);
    }
    QCOMPARE(shown()->headerData(beta, Qt::Vertical, Qt::ToolTipRole).toString(),
        "Changed, not saved yet"_s);
    for (const QString &other : {"ALPHA"_s, "DELTA"_s, "GAMMA"_s}) {
        QVERIFY(!shown()->headerData(shownRow(other), Qt::Vertical).isValid());
        QVERIFY(!font(shownRow(other), Column::Variable).bold());
    }
}

// Row 2 is DELTA, which init() places in /etc/profile; row 1 is BETA, which has no file. The two
// need different texts because a save can only take a definition out of a file that holds it.
void TestPendingRows::deletedRowStaysInView_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("description");
    QTest::newRow("from a file") << 2
                                 << "Deleted: the next save takes it out of its start-up file"_s;
    QTest::newRow("System")
        << 1 << "Deleted: no start-up file defines it, so it is back in the next session"_s;
}

void TestPendingRows::deletedRowStaysInView()
{
    QFETCH(int, row);
    QFETCH(QString, description);
    // Read before the deletion: afterwards the same number belongs to the next row, so 1 would
    // give DELTA instead of BETA.
    const QString name = window->model->rows->at(row).at(Column::Variable);
    deleteModelRow(row);

    // The model has let go of the row, 3 of 4 being left, while the table still lists 4 names. The
    // difference is the row that the proxy keeps.
    QCOMPARE(window->model->rowCount(), 3);
    QCOMPARE(shownNames(), strings({"ALPHA", "BETA", "DELTA", "GAMMA"}));
    const int shownAt = shownRow(name);
    QCOMPARE(mark(shownAt), "\u00d7"_s);
    QVERIFY(font(shownAt, Column::Value).strikeOut());
    QCOMPARE(
        shown()->index(shownAt, Column::Value).data(Qt::ForegroundRole).value<QBrush>().color(),
        QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    QCOMPARE(shown()->index(shownAt, Column::Origin).data(Qt::AccessibleDescriptionRole).toString(),
        description);
    // Both are checked because the flag only keeps the view from opening an editor, while
    // setData() can be called without asking for the flags.
    QVERIFY(!(shown()->flags(shown()->index(shownAt, Column::Value)) & Qt::ItemIsEditable));
    QVERIFY(!shown()->setData(shown()->index(shownAt, Column::Value), "x"_s));

    // The row can be looked at, but there is nothing left to edit or delete in it.
    QVERIFY(window->actionEdit->isEnabled());
    // The removed row becomes current in two ways, from code and by a mouse click, and neither may
    // bring Edit back.
    window->tableView->setFocus();
    window->tableView->setCurrentIndex(shown()->index(shownAt, 0));
    QVERIFY(!window->actionEdit->isEnabled());
    QVERIFY(!window->actionDelete->isEnabled());
    QTest::mouseClick(window->tableView->viewport(), Qt::LeftButton, Qt::NoModifier,
        window->tableView->visualRect(shown()->index(shownAt, 1)).center());
    QVERIFY(!window->actionEdit->isEnabled());
    ModalAnswers none; // Return opens no editor on it
    QTest::keyClick(window->tableView, Qt::Key_Return);
    QCOMPARE(none.unexpected(), 0);
}

// Starts in A to Z order. Each click on the Variable header turns the order round, so the second
// click returns to the first order, with the new row in it.
void TestPendingRows::deletedRowKeepsItsPlace()
{
    deleteModelRow(1); // BETA
    QCOMPARE(shownNames(), strings({"ALPHA", "BETA", "DELTA", "GAMMA"}));

    // Z to A, through a click on the header: the removed row sorts with the others.
    QHeaderView *header = window->tableView->horizontalHeader();
    // The section's left edge in viewport coordinates, moved 5 pixels in so that the click lands
    // inside the section.
    const QPoint variable(
        header->sectionViewportPosition(Column::Variable) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, variable);
    QCOMPARE(shownNames(), strings({"GAMMA", "DELTA", "BETA", "ALPHA"}));

    // A new row sorts in beside it.
    ModalAnswers answers;
    // Runs while the Add dialog is open, so it has to be queued before the action is triggered.
    // BETB differs from BETA in its last letter only, which makes the two neighbours in both
    // orders: BETB before BETA from Z to A, after it from A to Z.
    answers.then([](QWidget *widget) {
        auto *box = widget->findChild<QLineEdit *>("variableEdit"_s);
        auto *value = widget->findChild<QPlainTextEdit *>("valueEdit"_s);
        QVERIFY(box && value);
        QTest::keyClicks(box, "BETB"_s);
        QTest::keyClicks(value, "x"_s);
        qobject_cast<QDialog *>(widget)->accept();
    });
    window->actionAdd->trigger();
    QCOMPARE(shownNames(), strings({"GAMMA", "DELTA", "BETB", "BETA", "ALPHA"}));

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, variable);
    QCOMPARE(shownNames(), strings({"ALPHA", "BETA", "BETB", "DELTA", "GAMMA"}));
}

// One save has to do two things to the same file: take out the deleted ALPHA and write the edited
// GAMMA. Afterwards the removed row is gone from the table and no mark is left.
void TestPendingRows::saveClearsMarksAndDeletedRows()
{
    const QString bashrc = TestSupport::home() + "/.bashrc"_s;
    TestSupport::writeFile(bashrc, "export ALPHA=1\n");
    (*window->model->rows)[0][Column::Origin] = bashrc;
    // The origin above and this path are written straight into the model, without setData(). GAMMA
    // has no file of its own, and the last check looks for its definition in this one.
    window->model->localFile = bashrc;
    deleteModelRow(0);
    editValue("GAMMA"_s, "three"_s);
    // Still 4 before the save: three rows of the model and the removed ALPHA.
    QCOMPARE(shownNames().size(), 4);

    ModalAnswers answers({QMessageBox::Ok});
    window->actionSave->trigger();
    QVERIFY(answers.allAnswered());

    QCOMPARE(shownNames(), strings({"BETA", "DELTA", "GAMMA"}));
    for (int row = 0; row < shown()->rowCount(); ++row) {
        QVERIFY(!shown()->headerData(row, Qt::Vertical).isValid());
        QVERIFY(!font(row, Column::Variable).bold());
    }
    const QByteArray saved = TestSupport::readFile(bashrc);
    // The file's content is the failure message, so a failed run shows what was written.
    QVERIFY2(saved.contains("export GAMMA=three") && !saved.contains("ALPHA"), saved.constData());
}

// Changes are counted by row, not by edit: BETA edited twice is one, the deleted DELTA is another,
// which makes 2.
void TestPendingRows::resetSaysHowManyChangesItDrops()
{
    editValue("BETA"_s, "two"_s);
    editValue("BETA"_s, "zwei"_s); // the same row twice: one change
    deleteModelRow(2);

    QString question;
    QString count;
    ModalAnswers answers;
    // The texts are copied out and compared after the dialog has closed. A failed comparison in
    // here would return before No is clicked and leave the question open.
    answers.then([&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        question = box->text();
        count = box->informativeText();
        box->button(QMessageBox::No)->click();
    });
    window->actionReset->trigger();
    QVERIFY(answers.allAnswered());
    QCOMPARE(question, "Do you really want to reset?"_s);
    QCOMPARE(count, "This drops 2 unsaved changes."_s);
}

void TestPendingRows::originShownShortAndWhole()
{
    const QString bashrc = TestSupport::home() + "/.bashrc"_s;
    TestSupport::writeFile(bashrc, "# mine\nexport ALPHA=1\n");
    (*window->model->rows)[0][Column::Origin] = bashrc;
    const QModelIndex origin = shown()->index(0, Column::Origin);
    QCOMPARE(origin.data().toString(), "~/.bashrc"_s);
    const QString whole = "Defined in %1, line 2"_s.arg(bashrc);
    QCOMPARE(origin.data(Qt::StatusTipRole).toString(), whole);
    QVERIFY(origin.data(Qt::ToolTipRole).toString().contains(whole));
    // The other cells keep the model's tips.
    QCOMPARE(shown()->index(0, Column::Value).data(Qt::StatusTipRole).toString(), "ALPHA=1"_s);
    // Without a line number to give, the tip names the file alone.
    QCOMPARE(shown()->index(2, Column::Origin).data(Qt::StatusTipRole).toString(),
        "Defined in /etc/profile"_s);
}

// A tester watches each proxy and turns a broken model rule, such as a wrong row count around an
// insertion or removal, into a test failure. The steps mix deletion, filtering and sorting because
// each makes the proxies renumber rows that another step has already moved.
void TestPendingRows::proxiesKeepTheModelContract()
{
    using Tester = QAbstractItemModelTester;
    const auto mode = Tester::FailureReportingMode::QtTest;
    // The table's model is the outer proxy; its source is the one that holds the removed rows.
    // Each gets a tester of its own, so a failure can be traced to the layer that caused it.
    auto *filter = qobject_cast<QAbstractProxyModel *>(shown());
    QVERIFY(filter);
    Tester pending(filter->sourceModel(), mode);
    Tester table(shown(), mode);

    deleteModelRow(1);
    editValue("ALPHA"_s, "one"_s);
    window->filterEdit->setText("a"_s);
    // BETA is gone from the model by now, so row 0 is ALPHA, which was edited just before. A
    // changed row that is then deleted is covered this way.
    deleteModelRow(0);
    window->tableView->sortByColumn(Column::Value, Qt::AscendingOrder);
    window->filterEdit->setText("et"_s);
    // DescendingOrder reads from A to Z in this table, as the names expected below show.
    window->tableView->sortByColumn(Column::Variable, Qt::DescendingOrder);
    window->filterEdit->clear();
    QCOMPARE(shownNames(), strings({"ALPHA", "BETA", "DELTA", "GAMMA"}));
    // Reloading must forget the removed rows: only then do table and model have the same number of
    // rows.
    QVERIFY(window->model->reload());
    QCOMPARE(shown()->rowCount(), window->model->rowCount());
}

namespace {

// The table as it has to look, worked out afresh: the model's rows in its order, each
// removed row before the first of them that the order puts after it, removed rows that
// meet there in that order and then in the order of removal; then only the rows that
// hold the filter text. Each row as name, value and mark.
QStringList expectedTable(
    const EveModel &model, int column, Qt::SortOrder order, const QString &filter)
{
    // True if a belongs strictly above b. Descending order puts the smaller text first. Ties,
    // which include names that differ only in case, are false both ways, so a removed row lands
    // below the model rows it ties with: a removed alpha among ALPHA and BETA gives ALPHA, alpha,
    // BETA.
    const auto before = [&](const VariableRow &a, const VariableRow &b) {
        const int c = QString::compare(a.at(column), b.at(column), Qt::CaseInsensitive);
        return order == Qt::DescendingOrder ? c < 0 : c > 0;
    };
    VariableRows removed = model.removedRows();
    // The sort has to be stable, so that removed rows that tie keep the order in which the model
    // lists them.
    std::stable_sort(removed.begin(), removed.end(), before);
    QStringList table;
    const auto add = [&](const VariableRow &row, const QString &mark) {
        // The line feed between the fields keeps a filter text from matching across the end of one
        // field and the start of the next. An empty filter matches each row. Rows are filtered
        // only after they have been placed, so a hidden row still counts for the position of the
        // others.
        const QString searched = QStringList {row.at(Column::Variable), row.at(Column::Value),
            row.at(Column::Origin), row.at(Column::Description)}
                                     .join(QLatin1Char('\n'));
        if (searched.contains(filter, Qt::CaseInsensitive))
            table << row.at(Column::Variable) + QLatin1Char('=') + row.at(Column::Value) + mark;
    };
    // Moves through the sorted removed rows just once. If one of them does not go above the
    // current row, those behind it do not either, so the inner loop may stop there. What is left
    // after the last model row goes to the end.
    int next = 0;
    for (const VariableRow &row : qAsConst(*model.rows)) {
        for (; next < removed.size() && before(removed.at(next), row); ++next)
            add(removed.at(next), "\u00d7"_s);
        add(row, row.at(Column::Modified).isEmpty() ? QString() : "*"_s);
    }
    for (; next < removed.size(); ++next)
        add(removed.at(next), "\u00d7"_s);
    return table;
}

} // namespace

void TestPendingRows::shownRowsFollowEveryChange()
{
    // Random edits, additions, deletions (one row, or rows from all over), sorts and
    // filters, with names that tie and differ only in case: after each, the table is
    // what a fresh placement gives, and the current row is still the row it was.
    const QStringList names = strings({"ALPHA", "alpha", "BETA", "DELTA", "GAMMA", "kappa"});
    const QStringList words = strings({"", "a", "B", "b"});
    // A start-up file that is not there: nothing to read in it.
    const QStringList origins = {EveModel::systemMarker(), TestSupport::home() + "/absent.sh"_s};
    // A fixed seed, so each run makes the same changes and a failure can be repeated.
    QRandomGenerator random(19);
    const auto pick = [&](const QStringList &list) {
        return list.at(random.bounded(list.size()));
    };
    // Every row gets a Scope of its own, which nothing here changes: who it is.
    int made = 0;
    // The counter also serves the edited values, so ids may skip but never repeat: after ten rows,
    // an edit makes v11 and the next new row is id12.
    const auto newRow = [&] {
        ++made;
        return makeRow(pick(names), "v%1"_s.arg(made), pick(origins), pick(words), QString(),
            "id%1"_s.arg(made));
    };
    VariableRows rows;
    for (int i = 0; i < 10; ++i)
        rows << newRow();
    TestSupport::setRows(window->model, rows);
    EveModel *model = window->model;
    auto *pending = qobject_cast<PendingRowsProxy *>(
        qobject_cast<QAbstractProxyModel *>(shown())->sourceModel());
    QVERIFY(pending);
    QHeaderView *header = window->tableView->horizontalHeader();
    // Puts the random rows in order and sets the header's sort indicator, from which
    // expectedTable() gets its column and order.
    window->tableView->sortByColumn(Column::Variable, Qt::DescendingOrder);
    // An invalid index gives an empty string, which stands for "no current row" below.
    const auto identity = [&](const QModelIndex &index) {
        return index.sibling(index.row(), Column::Scope).data().toString();
    };
    // A row of the model that the table shows, or -1.
    const auto shownModelRow = [&] {
        const int rows = shown()->rowCount();
        return rows == 0 ? -1 : window->modelIndex(shown()->index(random.bounded(rows), 0)).row();
    };

    for (int round = 0; round < 250; ++round) {
        const QString current = identity(window->tableView->currentIndex());
        bool keepsCurrent = !current.isEmpty();
        // 0 to 2 edit a cell, 3 adds, 4 deletes one row, 5 several, 6 sorts, 7 filters and 8 moves
        // the current row. If the condition of a branch is not met, nothing changes in that round,
        // but the checks still run. The limits in 4 and 5 keep at least 4 rows in the model: 5
        // takes at most 3 of 7 or more.
        const int what = random.bounded(9);
        const int row = shownModelRow();
        if (what <= 2 && row >= 0) {
            // In place, as the table's editor does.
            const int column = what == 0 ? Column::Variable
                : what == 1              ? Column::Value
                                         : Column::Description;
            const QString text = column == Column::Variable ? pick(names)
                : column == Column::Value                   ? "v%1"_s.arg(++made)
                                                            : pick(words);
            QVERIFY(shown()->setData(window->shownIndex(model->index(row, column)), text));
        } else if (what == 3) {
            // As Add does: appended, then moved into place.
            const VariableRow added = newRow();
            model->insertVariable(model->rowCount(), 1,
                {added.at(Column::Variable), added.at(Column::Value), added.at(Column::Description),
                    added.at(Column::Scope)});
            model->sortRow(model->rowCount() - 1, header->sortIndicatorSection(),
                header->sortIndicatorOrder());
        } else if (what == 4 && row >= 0 && model->rowCount() > 4) {
            // Deleting selects the row first, so the current row moves and cannot be compared.
            deleteModelRow(row);
            keepsCurrent = false;
        } else if (what == 5 && model->rowCount() > 6) {
            // The numbers may repeat, as in 2, 2, 5, so removeVariables() is tried with duplicates
            // too.
            QVector<int> positions;
            for (int i = 0; i < 3; ++i)
                positions << random.bounded(model->rowCount());
            // A row that goes alone leaves the table for a moment; rows from all over
            // stay where they are, struck through.
            keepsCurrent = keepsCurrent && !positions.contains(window->currentModelRow());
            QVERIFY(model->removeVariables(positions));
        } else if (what == 6) {
            const int columns[]
                = {Column::Variable, Column::Value, Column::Origin, Column::Description};
            window->tableView->sortByColumn(columns[random.bounded(4)],
                random.bounded(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
        } else if (what == 7) {
            // The empty text is listed twice, so that two of five choices show the whole table
            // again.
            window->filterEdit->setText(pick(strings({"", "", "a", "e", "v1"})));
            keepsCurrent = false;
        } else if (what == 8) {
            QTest::keyClick(window->tableView, Qt::Key_Down);
            keepsCurrent = false;
        }

        // Written just as expectedTable() writes its rows, for example ALPHA=v3* for a changed
        // one.
        QStringList seen;
        for (int r = 0; r < shown()->rowCount(); ++r) {
            seen << shown()->index(r, Column::Variable).data().toString() + QLatin1Char('=')
                    + shown()->index(r, Column::Value).data().toString()
                    + shown()->headerData(r, Qt::Vertical).toString();
        }
        // What the table repaints of the row headers after a move goes by these.
        QVector<int> marked;
        for (int r = 0; r < pending->rowCount(); ++r) {
            if (pending->headerData(r, Qt::Vertical).isValid())
                marked << r;
        }
        // Rows of the inner proxy, counted before the filter. The range includes its last row.
        QCOMPARE(pending->markedRows(0, pending->rowCount() - 1), marked);
        QCOMPARE(seen,
            expectedTable(*model, header->sortIndicatorSection(), header->sortIndicatorOrder(),
                window->filterEdit->text()));
        // Unless an edit took it out of the filter.
        bool stillShown = false;
        for (int r = 0; r < shown()->rowCount() && !stillShown; ++r)
            stillShown = identity(shown()->index(r, 0)) == current;
        if (keepsCurrent && stillShown)
            QCOMPARE(identity(window->tableView->currentIndex()), current);
    }
}

VUTRA_TEST_MAIN(TestPendingRows)
#include "tst_pendingrows.moc"
