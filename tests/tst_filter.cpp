/*
 * Drives a real Eve window with simulated keys and clicks, then compares what the table shows with
 * what the model holds. init builds a new window with the same four rows for each test and data
 * row, and cleanup destroys it. The tests set the filter, act on the table and read the result
 * through the small helpers or straight from the model's rows. Once the filter hides something,
 * shown and model row numbers differ, and most checks rest on that difference.
 */
#include "app/eve.h"

#include "dialogs/ueditor.h"
#include "model/evemodel.h"

#include "testsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <memory>

using TestSupport::makeRow;

// The filter box above the table, and the window's commands on what it leaves in view:
// each command has to reach the model's row behind the row shown.
class TestFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filterFromKeyboard();
    void matchesShownFields_data();
    void matchesShownFields();
    void commandsActOnShownRow();
    void inPlaceEditThroughFilter();
    void sortAndTipsThroughFilter();
    void typingInTableEnablesRowGroup();
    void addedRowHiddenByFilterClearsIt();

private:
    // The model the table displays, after filtering; its row numbers are not those of
    // window->model.
    QAbstractItemModel *shown() const { return window->tableView->model(); }
    QStringList shownNames() const;
    QString rowCountText() const;
    QString rowGroup() const;

    std::unique_ptr<Eve> window;
};

// The window must be active before a test starts, since the focus checks depend on it. The rows go
// in by name, so ALPHA is model row 0 and GAMMA row 3. DELTA's value contains "gamma", which lets
// that text match two rows.
void TestFilter::init()
{
    TestSupport::resetSession();
    window = std::make_unique<Eve>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const QString bashrc = TestSupport::home() + "/.bashrc"_s;
    TestSupport::setRows(window->model,
        {makeRow("ALPHA"_s, "1"_s, bashrc, "first"_s),
            makeRow("BETA"_s, "2"_s, EveModel::systemMarker(), QString(), vipTrue()),
            makeRow("DELTA"_s, "/usr/bin:/opt/gamma/bin"_s),
            makeRow("GAMMA"_s, "3"_s, "/etc/profile"_s, "third letter"_s)});
}

void TestFilter::cleanup()
{
    window.reset();
}

QStringList TestFilter::shownNames() const
{
    QStringList names;
    for (int row = 0; row < shown()->rowCount(); ++row)
        names << shown()->index(row, Column::Variable).data().toString();
    return names;
}

// Finds the count label by its wording; if no label contains "variable", the empty result fails
// the caller's comparison.
QString TestFilter::rowCountText() const
{
    const QList<QLabel *> labels = window->statusBar()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->text().contains("variable"_s))
            return label->text();
    }
    return QString();
}

// Delete and Edit are expected to switch together. "mixed" is never an expected answer, so a split
// state fails the test.
QString TestFilter::rowGroup() const
{
    const bool del = window->actionDelete->isEnabled();
    const bool edit = window->actionEdit->isEnabled();
    return del && edit ? "on"_s : !del && !edit ? "off"_s : "mixed"_s;
}

void TestFilter::filterFromKeyboard()
{
    QCOMPARE(rowCountText(), "4 variables"_s);
    QCOMPARE(rowGroup(), "off"_s);

    QTest::keyClick(window->tableView, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), window->filterEdit);
    QTest::keyClicks(window->filterEdit, "GAM"_s);
    QCOMPARE(shownNames(), strings({"DELTA", "GAMMA"}));
    QCOMPARE(rowCountText(), "2 of 4 variables"_s);
    // The first match is current, as if it had been clicked.
    QCOMPARE(window->currentModelRow(), 2);
    QCOMPARE(rowGroup(), "on"_s);

    QTest::keyClick(window->filterEdit, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), window->tableView);
    // Moves from shown row 0 to shown row 1, which is model row 2 to 3.
    QTest::keyClick(window->tableView, Qt::Key_Down);
    QCOMPARE(window->currentModelRow(), 3);

    // Ctrl+F selects the text already in the box, so typing replaces the old filter.
    QTest::keyClick(window->tableView, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(window->filterEdit->selectedText(), "GAM"_s);
    // Escape empties the box and returns focus to the table. GAMMA stays current although its
    // shown row goes from 1 to 3.
    QTest::keyClick(window->filterEdit, Qt::Key_Escape);
    QCOMPARE(window->filterEdit->text(), QString());
    QCOMPARE(QApplication::focusWidget(), window->tableView);
    QCOMPARE(shownNames(), strings({"ALPHA", "BETA", "DELTA", "GAMMA"}));
    QCOMPARE(rowCountText(), "4 variables"_s);
    QCOMPARE(window->currentModelRow(), 3);
}

// Qt Test runs this before init, so TestSupport::home() has to give the same path after
// resetSession for the full origin to match.
void TestFilter::matchesShownFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("name, any case") << "alp"_s << strings({"ALPHA"});
    QTest::newRow("value") << "/opt/"_s << strings({"DELTA"});
    QTest::newRow("origin as shown") << "~/.bash"_s << strings({"ALPHA"});
    QTest::newRow("origin in full") << TestSupport::home() << strings({"ALPHA"});
    QTest::newRow("description") << "LETTER"_s << strings({"GAMMA"});
    QTest::newRow("System origin") << "system"_s << strings({"BETA", "DELTA"});
    // The hidden columns are not searched: neither the flag nor the scope.
    QTest::newRow("critical flag") << "true"_s << QStringList();
    QTest::newRow("scope") << "local"_s << QStringList();
}

// The names are compared straight after setText, so the filter has to take effect at once, with no
// timer. When nothing matches there is no row to act on, and Delete and Edit must be off.
void TestFilter::matchesShownFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    window->filterEdit->setText(text);
    QCOMPARE(shownNames(), names);
    if (names.isEmpty()) {
        QCOMPARE(rowGroup(), "off"_s);
        QCOMPARE(rowCountText(), "0 of 4 variables"_s);
    }
}

// GAMMA is shown row 1 but model row 3. Used without conversion, 1 would be BETA, so a missing
// mapping shows up both in the editor and in the deletion.
void TestFilter::commandsActOnShownRow()
{
    window->filterEdit->setText("gamma"_s);
    QCOMPARE(shownNames(), strings({"DELTA", "GAMMA"}));
    window->tableView->setFocus();
    QTest::keyClick(window->tableView, Qt::Key_Down); // GAMMA, the model's row 3

    // Return opens the editor on the row shown, not on the model's row of that number.
    QString edited;
    {
        // The answer is set up before the key press because the dialog opens and closes within
        // keyClick. The block ends this object before the next ModalAnswers is made.
        ModalAnswers answers;
        answers.then([&](QWidget *widget) {
            auto *editor = qobject_cast<uEditor *>(widget);
            QVERIFY(editor);
            edited = editor->variableEdit->text();
            editor->reject();
        });
        QTest::keyClick(window->tableView, Qt::Key_Return);
        QVERIFY(answers.allAnswered());
    }
    QCOMPARE(edited, "GAMMA"_s);
    // The offscreen platform gives the window back no activation of its own.
    QApplication::setActiveWindow(window.get());
    QCOMPARE(QApplication::focusWidget(), window->tableView);

    // The Delete question is about the row shown, and so is the removal.
    ModalAnswers answers({QMessageBox::Yes});
    QTest::keyClick(window->tableView, Qt::Key_Delete);
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.lastText(),
        "Do you really want to delete a variable?"_s); // GAMMA is not critical
    QStringList names;
    // Read from the model, because the filtered table would not show a wrongly removed ALPHA or
    // BETA. DELTA still matches the filter, hence "1 of 3".
    for (const VariableRow &row : qAsConst(*window->model->rows))
        names << row.at(Column::Variable);
    QCOMPARE(names, strings({"ALPHA", "BETA", "DELTA"}));
    QCOMPARE(rowCountText(), "1 of 3 variables"_s);
}

void TestFilter::inPlaceEditThroughFilter()
{
    window->filterEdit->setText("letter"_s);
    window->tableView->setFocus();
    // Shown row 0 is GAMMA, model row 3; the edit has to land there and not on ALPHA.
    window->tableView->setCurrentIndex(shown()->index(0, Column::Value));
    QTest::keyClick(window->tableView, Qt::Key_F2);
    // The view creates the cell editor itself, so it is found by focus. Focus still on the table
    // would mean F2 opened nothing.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != window->tableView);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "33"_s);
    QTest::keyClick(editor, Qt::Key_Return);

    // The view commits the edit from the event loop.
    QTRY_COMPARE(window->model->rows->at(3).at(Column::Value), "33"_s);
    QVERIFY(!window->model->rows->at(3).at(Column::Modified).isEmpty());
    QVERIFY(window->actionSave->isEnabled());
}

void TestFilter::sortAndTipsThroughFilter()
{
    window->filterEdit->setText("a"_s); // all four
    window->tableView->selectRow(0); // ALPHA, which either order by Value moves
    QHeaderView *header = window->tableView->horizontalHeader();
    // A click on Value: the model sorts itself, the table shows its order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(header->sectionViewportPosition(Column::Value) + 5, header->height() / 2));
    // In plain text order DELTA's path comes before 1, 2 and 3, so ALPHA lands on row 1, or on row
    // 2 when reversed.
    QStringList modelOrder;
    for (const VariableRow &row : qAsConst(*window->model->rows))
        modelOrder << row.at(Column::Variable);
    QCOMPARE(shownNames(), modelOrder);
    // Without this check the test would also pass if the click had sorted nothing.
    QVERIFY(modelOrder != strings({"ALPHA", "BETA", "DELTA", "GAMMA"}));
    // The current and selected row stay on their variable through both proxies.
    const QModelIndex current = window->tableView->currentIndex();
    QCOMPARE(current.row(), modelOrder.indexOf("ALPHA"_s));
    QCOMPARE(current.sibling(current.row(), Column::Variable).data().toString(), "ALPHA"_s);
    QCOMPARE(window->model->rows->at(window->currentModelRow()).at(Column::Variable), "ALPHA"_s);
    const QModelIndexList selected = window->tableView->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), "ALPHA"_s);

    window->filterEdit->setText("3"_s);
    const QModelIndex gamma = shown()->index(0, Column::Variable);
    // modelIndex takes the shown index back to the model's own. The tips read on either side must
    // agree, so the proxies have to pass these roles through for the right row.
    const QModelIndex inModel = window->modelIndex(gamma);
    QCOMPARE(inModel.data().toString(), "GAMMA"_s);
    QCOMPARE(gamma.data(Qt::ToolTipRole), inModel.data(Qt::ToolTipRole));
    QCOMPARE(gamma.data(Qt::StatusTipRole), inModel.data(Qt::StatusTipRole));
}

// The table's type-ahead search makes the row starting with the typed letter current. That alone
// has to switch Delete and Edit on, without a click.
void TestFilter::typingInTableEnablesRowGroup()
{
    window->tableView->setFocus();
    QCOMPARE(rowGroup(), "off"_s);
    QTest::keyClicks(window->tableView, "g"_s);
    QCOMPARE(window->currentModelRow(), 3);
    QCOMPARE(rowGroup(), "on"_s);
}

// EPSILON does not match "alpha", so the new row would be out of sight; the window empties the
// filter instead. The row appears between DELTA and GAMMA, and the count loses its "of" part.
void TestFilter::addedRowHiddenByFilterClearsIt()
{
    window->filterEdit->setText("alpha"_s);
    ModalAnswers answers;
    answers.then([](QWidget *widget) {
        auto *editor = qobject_cast<uEditor *>(widget);
        QVERIFY(editor);
        QTest::keyClicks(editor->variableEdit, "EPSILON"_s);
        QTest::keyClicks(editor->valueEdit, "5"_s);
        editor->accept();
    });
    window->actionAdd->trigger();
    QVERIFY(answers.allAnswered());
    QCOMPARE(window->filterEdit->text(), QString());
    QCOMPARE(shownNames(), strings({"ALPHA", "BETA", "DELTA", "EPSILON", "GAMMA"}));
    QCOMPARE(rowCountText(), "5 variables"_s);
}

VUTRA_TEST_MAIN(TestFilter)
#include "tst_filter.moc"
