/*
 * Runs undo and redo through a shown main window: a change is made by key, action or view model,
 * then press() sends Ctrl+Z or Ctrl+Shift+Z to the table and the model is compared with its
 * earlier state. The save action being enabled stands for unsaved changes, and the undo and redo
 * texts name the step they would take. Message boxes and the editor are modal, so a ModalAnswers
 * object with the reply has to exist before the call that opens them.
 */
#include "app/eve.h"

#include "dialogs/ueditor.h"
#include "model/evemodel.h"

#include "testsupport.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

using TestSupport::makeRow;

// The undo history of the table's changes: every kind of change goes back and comes
// again from the keyboard, questions once answered are not asked again, and a save or
// a reset starts a new history.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void undoAndRedo_data();
    void undoAndRedo();
    void undoneDeleteComesBackInPlace();
    void undoToSavedStateIsUnmodified();
    void saveAndResetStartNewHistory();

private:
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers);
    QAbstractItemModel *shown() const { return window->tableView->model(); }
    bool modified() const { return window->actionSave->isEnabled(); }
    // text() returns a copy, so removing the mnemonic marks leaves the action itself as it is.
    QString undoText() const { return window->actionUndo->text().remove(QLatin1Char('&')); }
    QString redoText() const { return window->actionRedo->text().remove(QLatin1Char('&')); }

    std::unique_ptr<Eve> window;
};

using Change = std::function<void(Eve *)>;
// Needed so that the test table can hold a function: addColumn() and QFETCH pass each cell through
// the meta-type system.
Q_DECLARE_METATYPE(Change)

void TestUndo::init()
{
    TestSupport::resetSession();
    window = std::make_unique<Eve>();
    window->show();
    // Shortcuts work only in the active window, so a key sent before this would not reach its
    // action.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // BETA alone is critical, so changing its value asks a question; the values of ALPHA and GAMMA
    // can be changed without one.
    TestSupport::setRows(window->model,
        {makeRow("ALPHA"_s, "1"_s, "/home/u/.bashrc"_s),
            makeRow("BETA"_s, "2"_s, EveModel::systemMarker(), QString(), vipTrue()),
            makeRow("GAMMA"_s, "3"_s, "/etc/profile"_s)});
    window->tableView->setFocus();
}

void TestUndo::cleanup()
{
    window.reset();
}

void TestUndo::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The offscreen platform gives the window back no activation after a dialog.
    QApplication::setActiveWindow(window.get());
    window->tableView->setFocus();
    QTest::keyClick(window->tableView, key, modifiers);
}

void TestUndo::undoAndRedo_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("step");

    // The window is a parameter because this table is filled before init() builds the window of a
    // run. A failing QVERIFY leaves the lambda only; undoAndRedo() carries on with the failure
    // recorded.
    QTest::newRow("in place") << Change([](Eve *window) {
        QAbstractItemModel *shown = window->tableView->model();
        QVERIFY(shown->setData(shown->index(2, Column::Value), "three"_s));
    }) << "Edit GAMMA"_s;
    // The critical variable's question is answered once, when the change is made.
    QTest::newRow("in place, critical") << Change([](Eve *window) {
        QAbstractItemModel *shown = window->tableView->model();
        ModalAnswers answers({QMessageBox::Yes});
        QVERIFY(shown->setData(shown->index(1, Column::Value), "two"_s));
        // Fails if the question never came, which an accepted change would not reveal by itself.
        QVERIFY(answers.allAnswered());
    }) << "Edit BETA"_s;
    QTest::newRow("add") << Change([](Eve *window) {
        ModalAnswers answers;
        answers.then([](QWidget *widget) {
            // The cast gives null for a dialog of another type, so the check must come before the
            // typing.
            auto *editor = qobject_cast<uEditor *>(widget);
            QVERIFY(editor);
            QTest::keyClicks(editor->variableEdit, "DELTA"_s);
            QTest::keyClicks(editor->valueEdit, "4"_s);
            editor->accept();
        });
        QTest::keyClick(window->tableView, Qt::Key_Insert);
        QVERIFY(answers.allAnswered());
    }) << "Add DELTA"_s;
    QTest::newRow("edit") << Change([](Eve *window) {
        window->tableView->selectRow(0);
        ModalAnswers answers;
        answers.then([](QWidget *widget) {
            auto *editor = qobject_cast<uEditor *>(widget);
            QVERIFY(editor);
            QTest::keyClicks(editor->descriptEdit, "first"_s);
            editor->accept();
        });
        QTest::keyClick(window->tableView, Qt::Key_Return);
        QVERIFY(answers.allAnswered());
    }) << "Edit ALPHA"_s;
    QTest::newRow("delete") << Change([](Eve *window) {
        window->tableView->selectRow(2);
        QTest::keyClick(window->tableView, Qt::Key_Space); // as a row picked by key
        ModalAnswers answers({QMessageBox::Yes});
        QTest::keyClick(window->tableView, Qt::Key_Delete);
        QVERIFY(answers.allAnswered());
    }) << "Delete GAMMA"_s;
}

void TestUndo::undoAndRedo()
{
    QFETCH(Change, change);
    QFETCH(QString, step);
    const EveModel::Snapshot before = window->model->snapshot();
    QVERIFY(!window->actionUndo->isEnabled());
    QCOMPARE(undoText(), "Undo"_s);

    change(window.get());
    const EveModel::Snapshot after = window->model->snapshot();
    // A change that did nothing would make the undo below look right without testing it.
    QVERIFY(after != before);
    QVERIFY(modified());
    QCOMPARE(undoText(), "Undo "_s + step);

    // With no replies queued, a dialog counts as unexpected. The object lives to the end of the
    // function and so covers both the undo and the redo.
    ModalAnswers none; // nothing is asked again, either way
    press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(window->model->snapshot() == before);
    QVERIFY(!modified());
    QCOMPARE(redoText(), "Redo "_s + step);
    QVERIFY(!window->actionUndo->isEnabled());

    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window->model->rows->size(), after.rows.size());
    QVERIFY(window->model->snapshot().removedRows == after.removedRows);
    QVERIFY(*window->model->deletedRows == after.deletedRows);
    QVERIFY(modified());
    QCOMPARE(undoText(), "Undo "_s + step);
    QCOMPARE(none.unexpected(), 0);
}

void TestUndo::undoneDeleteComesBackInPlace()
{
    window->tableView->selectRow(0);
    {
        // The reply is for the delete alone and is gone before the undo.
        ModalAnswers answers({QMessageBox::Yes});
        window->actionDelete->trigger();
    }
    QCOMPARE(window->model->deletedRows->size(), 1);
    QCOMPARE(shown()->rowCount(), 3); // still in view, struck through

    press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(window->model->deletedRows->isEmpty());
    QVERIFY(window->model->removedRows().isEmpty());
    QCOMPARE(shown()->rowCount(), 3);
    QCOMPARE(shown()->index(0, Column::Variable).data().toString(), "ALPHA"_s);
    QVERIFY(!shown()->headerData(0, Qt::Vertical).isValid());
    // The row that came back is the current one, and can be edited again.
    QCOMPARE(window->currentModelRow(), 0);
    QVERIFY(window->actionEdit->isEnabled());
    QVERIFY(window->actionDelete->isEnabled());
}

void TestUndo::undoToSavedStateIsUnmodified()
{
    // Steps come off in reverse order: the first Ctrl+Z turns three back into 3 and keeps one, the
    // second brings back 1 in row 0.
    QVERIFY(shown()->setData(shown()->index(0, Column::Value), "one"_s));
    QVERIFY(shown()->setData(shown()->index(2, Column::Value), "three"_s));
    press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(modified()); // one change is still there
    QCOMPARE(window->model->rows->at(0).at(Column::Value), "one"_s);
    QCOMPARE(window->model->rows->at(2).at(Column::Value), "3"_s);
    press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!modified());
    // The row's own mark must go too, besides the save action being disabled.
    QVERIFY(window->model->rows->at(0).at(Column::Modified).isEmpty());
}

void TestUndo::saveAndResetStartNewHistory()
{
    const QString bashrc = TestSupport::home() + "/.bashrc"_s;
    // The save is pointed at a file in the test's home directory.
    window->model->localFile = bashrc;
    // BETA is critical, but unlike its value its description is changed without a question, so no
    // reply is prepared.
    QVERIFY(shown()->setData(shown()->index(1, Column::Description), "second"_s));
    {
        ModalAnswers answers({QMessageBox::Ok});
        window->actionSave->trigger();
        QVERIFY(answers.allAnswered());
    }
    QVERIFY(!window->actionUndo->isEnabled());
    QVERIFY(!modified());

    QVERIFY(shown()->setData(shown()->index(1, Column::Description), "2nd"_s));
    QVERIFY(window->actionUndo->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    // Back at what the save wrote, not at what the table held before it.
    QCOMPARE(window->model->rows->at(1).at(Column::Description), "second"_s);
    QVERIFY(!modified());

    // This gives the reset a step to throw away; after the undo above, the undo action would be
    // disabled anyway and the last checks would prove less.
    QVERIFY(shown()->setData(shown()->index(1, Column::Description), "2nd"_s));
    {
        ModalAnswers answers({QMessageBox::Yes});
        window->actionReset->trigger();
        QVERIFY(answers.allAnswered());
    }
    QVERIFY(!window->actionUndo->isEnabled());
    QVERIFY(!window->actionRedo->isEnabled());
}

VUTRA_TEST_MAIN(TestUndo)
#include "tst_undo.moc"
