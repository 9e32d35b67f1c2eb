/*
 * The tests give commands to a window with known rows and then look at the rows behind the table,
 * at whether Save, Edit and Delete are enabled, and at the questions asked. init replaces the
 * window's rows with a fixed set that the tests address by number, and small helpers turn the
 * state into short values to compare. Dialogs run inside the command that opens them, so answers
 * have to be queued before it is triggered; an answerer with nothing queued serves to check that
 * no question comes.
 */
#include "app/eve.h"

#include "dialogs/ueditor.h"
#include "model/evemodel.h"

#include "testsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

using TestSupport::makeRow;

// The window's commands on the table: the modified flag, the row group (Delete and
// Edit), the table's key filter, and Add, Edit and Delete with their questions.
class TestWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteQuestion_data();
    void deleteQuestion();
    void deleteRefused_data();
    void deleteRefused();
    void deleteLeavingOneRowDisablesRowGroup();
    void oneRowTableRefusesDelete();
    void keyFilterConsumes_data();
    void keyFilterConsumes();
    void navigationKeys_data();
    void navigationKeys();
    void addSortsAndModifies();
    void addCancelledChangesNothing();
    void addedVariableIsCriticalOnlyAfterEdit();
    void editWithoutCurrentRowDoesNothing();
    void inPlaceEditMarksModified();
    void addingExistingNameOffersEdit_data();
    void addingExistingNameOffersEdit();
    void deletingSystemRowSaysItComesBack();
    void criticalCellEditAsks_data();
    void criticalCellEditAsks();

private:
    void setRows(const VariableRows &rows) { TestSupport::setRows(window->model, rows); }
    QStringList names() const;
    // The Save action serves as the modified flag: it is enabled when there is something to save.
    bool modified() const { return window->actionSave->isEnabled(); }
    // "on", "off", or "edit only" when Delete alone was switched off.
    QString rowGroup() const;
    // The model's row of the table's current one: removed rows stay in the table.
    int currentRow() const { return window->currentModelRow(); }
    // Called by name through the meta-object, past the enabled state of any action, so a slot's
    // own refusal can be tested. An unknown name makes invokeMethod return false and fails the
    // check.
    void invoke(const char *slot) { QVERIFY(QMetaObject::invokeMethod(window.get(), slot)); }

    std::unique_ptr<Eve> window;
};

void TestWindowCommands::init()
{
    TestSupport::resetSession();
    window = std::make_unique<Eve>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The rows cover the cases by number: 0 is an ordinary variable from a user's file, 1 is
    // critical and carries the system marker in place of a file, 2 is critical and from
    // /etc/profile. They replace what the window had at its start, so they are set after it is
    // made.
    setRows({makeRow("ALPHA"_s, "1"_s, "/home/u/.bashrc"_s),
        makeRow("BETA"_s, "2"_s, EveModel::systemMarker(), QString(), vipTrue()),
        makeRow("GAMMA"_s, "3"_s, "/etc/profile"_s, QString(), vipTrue())});
}

void TestWindowCommands::cleanup()
{
    window.reset();
}

QStringList TestWindowCommands::names() const
{
    QStringList list;
    for (const VariableRow &row : qAsConst(*window->model->rows))
        list << row.at(Column::Variable);
    return list;
}

QString TestWindowCommands::rowGroup() const
{
    const bool del = window->actionDelete->isEnabled();
    const bool edit = window->actionEdit->isEnabled();
    if (del && edit)
        return "on"_s;
    if (!del && !edit)
        return "off"_s;
    return del ? "delete only"_s : "edit only"_s;
}

void TestWindowCommands::deleteQuestion_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("question");

    const QString plain = "Do you really want to delete a variable?"_s;
    // The question names the file only when both hold: the variable is critical and it comes from
    // a file. Critical means the exact text true, so TRUE gets the plain question.
    QTest::newRow("critical, from a file")
        << 2 << "true"
        << "Do you really want to delete SYSTEM variable located at file \n/etc/profile ?";
    QTest::newRow("critical, System") << 1 << "true" << plain;
    QTest::newRow("not critical, from a file") << 0 << "" << plain;
    QTest::newRow("TRUE is not critical") << 2 << "TRUE" << plain;
}

void TestWindowCommands::deleteQuestion()
{
    QFETCH(int, row);
    QFETCH(QString, vip);
    QFETCH(QString, question);
    (*window->model->rows)[row][Column::Vip] = vip;
    QStringList expected = names();
    expected.removeAt(row);
    window->tableView->selectRow(row);
    // Selecting from code is no key press, and the row group is switched on by keys, as
    // navigationKeys shows, so Delete is enabled here by hand.
    window->actionDelete->setEnabled(true);

    ModalAnswers answers({QMessageBox::Yes});
    window->actionDelete->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles(), strings({"Attention!"}));
    QCOMPARE(answers.lastText(), question);
    QCOMPARE(names(), expected);
    QVERIFY(modified());
    // Removal keeps the order; the first row is selected afterwards.
    QCOMPARE(currentRow(), 0);
    const QModelIndexList selected = window->tableView->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    // A removed row stays in the table, so the table's row number cannot be compared directly.
    // After ALPHA is deleted, the model's row 0 is BETA, which the table shows further down, and
    // modelIndex translates.
    QCOMPARE(window->modelIndex(selected.first()), window->model->index(0, 0));
}

void TestWindowCommands::deleteRefused_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Escape") << int(QMessageBox::Escape);
}

void TestWindowCommands::deleteRefused()
{
    QFETCH(int, answer);
    const VariableRows before = *window->model->rows;
    window->tableView->selectRow(2);
    window->actionDelete->setEnabled(true);

    ModalAnswers answers({QMessageBox::StandardButton(answer)});
    window->actionDelete->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QVERIFY(answers.allAnswered());
    QCOMPARE(*window->model->rows, before);
    QVERIFY(window->model->deletedRows->isEmpty());
    QVERIFY(!modified());
}

void TestWindowCommands::deleteLeavingOneRowDisablesRowGroup()
{
    // Two rows are the smallest table that allows a deletion. It leaves one, and then the whole
    // group goes off, while Save is on.
    setRows({makeRow("ALPHA"_s, "1"_s), makeRow("BETA"_s, "2"_s)});
    window->tableView->selectRow(1);
    invoke("enableModifications");

    ModalAnswers answers({QMessageBox::Yes});
    window->actionDelete->trigger();

    QCOMPARE(names(), strings({"ALPHA"}));
    QCOMPARE(rowGroup(), "off"_s);
    QVERIFY(modified());
}

void TestWindowCommands::oneRowTableRefusesDelete()
{
    setRows({makeRow("ALPHA"_s, "1"_s, "/etc/profile"_s)});
    window->tableView->selectRow(0);
    invoke("enableModifications");

    ModalAnswers answers; // no question may come
    // The slot is called directly, so the refusal cannot come from a disabled action: removeRow
    // itself turns down a table of one row, without asking. Edit stays available, unlike after a
    // deletion that leaves one row.
    invoke("removeRow");

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(names(), strings({"ALPHA"}));
    QCOMPARE(rowGroup(), "edit only"_s);
    QVERIFY(!modified());
}

void TestWindowCommands::keyFilterConsumes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("consumed");

    // A table of one row takes no key at all: nothing may be deleted or edited there.
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_F2, Qt::Key_Delete,
             Qt::Key_Space, Qt::Key_A}) {
        QTest::addRow("one row, key %x", key) << 1 << key << true;
        // For an empty table the same keys pass, so the rule is about exactly one row and not
        // about fewer than two.
        QTest::addRow("empty, key %x", key) << 0 << key << false;
    }
    QTest::newRow("Tab") << 3 << int(Qt::Key_Tab) << true;
    QTest::newRow("Backtab") << 3 << int(Qt::Key_Backtab) << true;
    QTest::newRow("Up") << 3 << int(Qt::Key_Up) << false;
    QTest::newRow("Down") << 3 << int(Qt::Key_Down) << false;
    QTest::newRow("F2") << 3 << int(Qt::Key_F2) << false;
    QTest::newRow("Delete") << 3 << int(Qt::Key_Delete) << false;
}

void TestWindowCommands::keyFilterConsumes()
{
    QFETCH(int, rows);
    QFETCH(int, key);
    QFETCH(bool, consumed);
    VariableRows table = *window->model->rows;
    setRows(table.mid(0, rows));
    window->tableView->selectRow(0);

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QObject *filter = window.get();
    // The filter is called by hand so that its return value can be seen: true stops the key before
    // the table gets it.
    QCOMPARE(filter->eventFilter(window->tableView, &press), consumed);

    // Only key presses of the table are looked at.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QVERIFY(!filter->eventFilter(window->tableView, &release));
    QVERIFY(!filter->eventFilter(window->actionAdd, &press));
}

void TestWindowCommands::navigationKeys_data()
{
    QTest::addColumn<int>("start"); // -1: no current row
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("group");

    // Keys that move, and Space, switch the group on. With no current row Up goes to the first
    // one, and PageDown from row 0 reaches the last, row 2.
    QTest::newRow("Up on row 1") << 1 << int(Qt::Key_Up) << 0 << "on";
    QTest::newRow("Up on row 2") << 2 << int(Qt::Key_Up) << 1 << "on";
    QTest::newRow("Up without current row") << -1 << int(Qt::Key_Up) << 0 << "on";
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << 1 << "on";
    QTest::newRow("PageDown") << 0 << int(Qt::Key_PageDown) << 2 << "on";
    QTest::newRow("Space") << 2 << int(Qt::Key_Space) << 2 << "on";
    // Tab and Backtab are consumed by the filter, so they neither move nor switch the group on. X
    // does reach the table, but no name begins with it, so the table's search by typing finds
    // nothing.
    QTest::newRow("Tab never moves") << 1 << int(Qt::Key_Tab) << 1 << "off";
    QTest::newRow("Backtab never moves") << 1 << int(Qt::Key_Backtab) << 1 << "off";
    QTest::newRow("other key") << 1 << int(Qt::Key_X) << 1 << "off";
}

void TestWindowCommands::navigationKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, current);
    QFETCH(QString, group);
    QVERIFY(window->tableView->hasFocus());
    // clear() drops the current index along with the selection; clearSelection() would leave it,
    // and the case without a current row would not be tested.
    if (start >= 0)
        window->tableView->setCurrentIndex(window->shownIndex(window->model->index(start, 0)));
    else
        window->tableView->selectionModel()->clear();

    QTest::keyClick(window->tableView, Qt::Key(key));

    QCOMPARE(currentRow(), current);
    QCOMPARE(rowGroup(), group);
    QVERIFY(window->tableView->hasFocus());
}

void TestWindowCommands::addSortsAndModifies()
{
    setRows({makeRow("ALPHA"_s, "1"_s), makeRow("GAMMA"_s, "3"_s)});

    ModalAnswers answers;
    answers.then([](QWidget *widget) {
        auto *editor = qobject_cast<uEditor *>(widget);
        QVERIFY(editor);
        QTest::keyClicks(editor->variableEdit, "BETA"_s);
        QTest::keyClicks(editor->valueEdit, "two words"_s);
        QTest::keyClicks(editor->descriptEdit, "Second"_s);
        editor->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    window->actionAdd->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QVERIFY(answers.allAnswered());
    QCOMPARE(names(), strings({"ALPHA", "BETA", "GAMMA"}));
    const VariableRow added = window->model->rows->at(1);
    // The columns before Modified are compared as a whole: name, value, source, description, scope
    // and the critical flag. The source of a new variable is the system marker. Modified itself is
    // checked only for not being empty.
    QCOMPARE(added.mid(0, Column::Modified),
        (QStringList {"BETA"_s, "two words"_s, EveModel::systemMarker(), "Second"_s, Scope::local(),
            QString()}));
    QVERIFY(!added.at(Column::Modified).isEmpty());
    QVERIFY(modified());
    QCOMPARE(rowGroup(), "on"_s);
}

void TestWindowCommands::addCancelledChangesNothing()
{
    const VariableRows before = *window->model->rows;
    ModalAnswers answers;
    answers.then([](QWidget *widget) {
        auto *editor = qobject_cast<uEditor *>(widget);
        QVERIFY(editor);
        QTest::keyClicks(editor->variableEdit, "BETA"_s);
        QTest::keyClicks(editor->valueEdit, "2"_s);
        editor->reject();
    });
    window->actionAdd->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(*window->model->rows, before);
    QVERIFY(!modified());
    QCOMPARE(rowGroup(), "off"_s);
}

void TestWindowCommands::addedVariableIsCriticalOnlyAfterEdit()
{
    // Builds the answer for both dialogs of the test. The name is captured by copy because the
    // inner function runs after the outer one has returned. When editing, the name field is
    // disabled, so typing is skipped and the name passed has no effect.
    const auto tickCriticalAndAccept = [](const QString &name) {
        return [name](QWidget *widget) {
            auto *editor = qobject_cast<uEditor *>(widget);
            QVERIFY(editor);
            if (editor->variableEdit->isEnabled()) {
                QTest::keyClicks(editor->variableEdit, name);
                QTest::keyClicks(editor->valueEdit, "v"_s);
            }
            editor->vipCheck->click();
            QVERIFY(editor->vipCheck->isChecked());
            editor->buttonBox->button(QDialogButtonBox::Ok)->click();
        };
    };

    {
        // Each answerer rejects any dialog it was not told of, so only one lives at a time.
        ModalAnswers added;
        added.then(tickCriticalAndAccept("DELTA"_s));
        window->actionAdd->trigger();
        QVERIFY(added.allAnswered());
    }
    const int row = names().indexOf("DELTA"_s);
    QCOMPARE(row, 2); // sorted in
    // The box was ticked, yet the added row does not carry the flag; it takes the edit below to
    // set it.
    QCOMPARE(window->model->rows->at(row).at(Column::Vip), QString());

    window->tableView->selectRow(row);
    ModalAnswers edited;
    edited.then(tickCriticalAndAccept(QString()));
    window->actionEdit->trigger();
    QVERIFY(edited.allAnswered());
    QCOMPARE(window->model->rows->at(row).at(Column::Vip), vipTrue());
    QCOMPARE(window->model->rows->at(row).at(Column::Value), "v"_s);
    // An edit sends the current row back to 0, although row 2 was edited, so a step after it must
    // not count on the old selection.
    QCOMPARE(currentRow(), 0);
    QCOMPARE(rowGroup(), "on"_s);
}

void TestWindowCommands::editWithoutCurrentRowDoesNothing()
{
    window->tableView->selectionModel()->clear();
    ModalAnswers answers; // no editor may open
    invoke("showEditDialog");
    QCOMPARE(answers.unexpected(), 0);
    QVERIFY(!modified());
}

void TestWindowCommands::inPlaceEditMarksModified()
{
    EveModel *model = window->model;
    // A name with a space is refused: setData returns false and the window stays unmodified. ALPHA
    // is not critical, so the accepted change of its value raises no question.
    QVERIFY(!model->setData(model->index(0, Column::Variable), "NOT VALID"_s, Qt::EditRole));
    QVERIFY(!modified());
    QVERIFY(model->setData(model->index(0, Column::Value), "changed"_s, Qt::EditRole));
    QVERIFY(modified());
}

void TestWindowCommands::addingExistingNameOffersEdit_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("edit it") << true;
    QTest::newRow("no") << false;
}

void TestWindowCommands::addingExistingNameOffersEdit()
{
    QFETCH(bool, edit);
    const VariableRows before = *window->model->rows;
    QString edited;
    ModalAnswers answers;
    // Answers are used in the order the dialogs come: the editor for the new variable, the
    // question, and after Yes the editor for the existing one. The third is queued only for Yes,
    // as an answer left over would make allAnswered fail.
    answers
        .then([](QWidget *widget) {
            auto *editor = qobject_cast<uEditor *>(widget);
            QVERIFY(editor);
            QTest::keyClicks(editor->variableEdit, "GAMMA"_s);
            QTest::keyClicks(editor->valueEdit, "x"_s);
            editor->accept();
        })
        .press(edit ? QMessageBox::Yes : QMessageBox::No);
    if (edit) {
        answers.then([&](QWidget *widget) {
            auto *editor = qobject_cast<uEditor *>(widget);
            QVERIFY(editor);
            edited = editor->variableEdit->text();
            editor->reject();
        });
    }
    window->actionAdd->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles().value(1), "Variable exists"_s);
    QCOMPARE(answers.texts().value(1),
        "There is already a variable GAMMA. Do you want to edit it instead?"_s);
    // No second row of the name, whatever the answer.
    QCOMPARE(*window->model->rows, before);
    QCOMPARE(edited, edit ? "GAMMA"_s : QString());
    QVERIFY(!modified());
}

void TestWindowCommands::deletingSystemRowSaysItComesBack()
{
    QStringList notes;
    // No is pressed each time, so both rows are still there and the numbers stay valid for the
    // second pass. The answerer is made anew inside the loop so that each pass has its own.
    for (int row : {1, 0}) { // BETA (System), then ALPHA (from a file)
        window->tableView->selectRow(row);
        window->actionDelete->setEnabled(true);
        ModalAnswers answers;
        answers.then([&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            QVERIFY(box);
            notes << box->informativeText();
            box->button(QMessageBox::No)->click();
        });
        window->actionDelete->trigger();
        QVERIFY(answers.allAnswered());
    }
    // The note depends on where the variable comes from: BETA has no file, so its deletion cannot
    // last, while ALPHA comes from a file and gets no note.
    QCOMPARE(notes,
        QStringList({"No start-up file that this editor reads defines BETA, so deleting it lasts "
                     "only until the next session."_s,
            QString()}));
}

void TestWindowCommands::criticalCellEditAsks_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("changed");

    QTest::newRow("value, Yes") << int(Column::Value) << int(QMessageBox::Yes) << true;
    QTest::newRow("value, No") << int(Column::Value) << int(QMessageBox::No) << false;
    QTest::newRow("value, Cancel") << int(Column::Value) << int(QMessageBox::Cancel) << false;
    // Changing the name of a critical variable asks as well, in the same words that speak of its
    // value.
    QTest::newRow("name, Cancel") << int(Column::Variable) << int(QMessageBox::Cancel) << false;
}

void TestWindowCommands::criticalCellEditAsks()
{
    QFETCH(int, column);
    QFETCH(int, answer);
    QFETCH(bool, changed);
    EveModel *model = window->model;
    const QModelIndex critical = model->index(1, column); // BETA

    // The question is asked from inside setData, so its answer is queued first. setData returns
    // true only for Yes; for No and Cancel the cell and the Save action stay as they were.
    ModalAnswers answers({QMessageBox::StandardButton(answer)});
    QCOMPARE(model->setData(critical, "NEW"_s, Qt::EditRole), changed);
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles(), strings({"Request of confirmation"}));
    QCOMPARE(answers.texts(), strings({"Really change the value of system variable?"}));
    QCOMPARE(critical.data().toString() == "NEW"_s, changed);
    QCOMPARE(modified(), changed);
}

VUTRA_TEST_MAIN(TestWindowCommands)
#include "tst_windowcommands.moc"
