/*
 * Opens the variable editor dialog over a real main window, types and clicks in its widgets, and
 * compares what they show and whether OK is enabled. Before each test, and before each data row,
 * init() builds a fresh window with two known rows, and openEditor() then creates the dialog from
 * one row and the model's root flag. Both are handed to the constructor, so a test that needs
 * another flag or cell value has to set it in the model before it calls openEditor(). Functions
 * ending in _data fill the table their test fetches from.
 */
#include "dialogs/ueditor.h"

#include "app/eve.h"
#include "app/translations.h"
#include "model/evemodel.h"
#include "profiles/variablename.h"

#include "testsupport.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTranslator>

#include <memory>

using TestSupport::makeRow;

// The variable editor in its new and edit modes: what it shows, when OK may be
// pressed, the keys of its value field and the size it keeps.
class TestUEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newModeStartsEmptyAndLocal();
    void newModeOkRule_data();
    void newModeOkRule();
    void nameFieldTakesOnlyShellNames_data();
    void nameFieldTakesOnlyShellNames();
    void editModeShowsCurrentRow();
    void editModeOkRule_data();
    void editModeOkRule();
    void criticalFlagLocksValue_data();
    void criticalFlagLocksValue();
    void scopeBox_data();
    void scopeBox();
    void returnInValueField_data();
    void returnInValueField();
    void returnInDescriptionBreaksLine();
    void sizeKeptOnEveryClose();
    void showsWhereItApplies_data();
    void showsWhereItApplies();

private:
    // Shows an editor on row `row` of the window's table (edit mode) or a new one.
    std::unique_ptr<uEditor> openEditor(uEditor::Mode mode, int row = 0);
    static bool okEnabled(const uEditor &editor)
    {
        return editor.buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
    }

    // Rebuilt for every test. An editor is a local of its test function and so is gone before
    // cleanup() destroys the window it was opened on.
    std::unique_ptr<Eve> window;
};

void TestUEditor::init()
{
    TestSupport::resetSession();
    window = std::make_unique<Eve>();
    // Row 0 is critical, which locks its value field; row 1 is not, so tests that type a value in
    // edit mode open row 1.
    TestSupport::setRows(window->model,
        {makeRow("PATH"_s, "/usr/bin"_s, "/etc/profile"_s, "Search path"_s, vipTrue()),
            makeRow("EDITOR"_s, "vi"_s, EveModel::systemMarker(), "Editor"_s)});
}

void TestUEditor::cleanup()
{
    window.reset();
}

// The row is selected and its cells are passed in both modes. New mode must ignore them:
// newModeStartsEmptyAndLocal() opens over PATH and expects empty fields. value() yields an empty
// row if the index is out of range.
std::unique_ptr<uEditor> TestUEditor::openEditor(uEditor::Mode mode, int row)
{
    window->tableView->selectRow(row);
    auto editor = std::make_unique<uEditor>(
        window.get(), mode, window->model->isRoot, window->model->rows->value(row));
    // The callback outlives this function, so it captures the pointer by value; a reference to the
    // local would dangle once the editor is returned.
    const EveModel *model = window->model;
    editor->showReach(
        [model](const PendingChange &change) { return model->reachOf(change); }, model->home);
    // show() returns at once, where exec() would block in its own event loop and the test could
    // not type into the dialog.
    editor->show();
    return editor;
}

void TestUEditor::newModeStartsEmptyAndLocal()
{
    const auto editor = openEditor(uEditor::Mode::New);
    QCOMPARE(editor->windowTitle(), "Create new variable"_s);
    QVERIFY(editor->variableEdit->isEnabled());
    QVERIFY(editor->variableEdit->text().isEmpty());
    QVERIFY(editor->valueEdit->toPlainText().isEmpty());
    QVERIFY(editor->descriptEdit->toPlainText().isEmpty());
    QVERIFY(editor->valueEdit->isEnabled());
    QVERIFY(!editor->vipCheck->isChecked());
    QVERIFY(!editor->checkBox->isChecked());
    QVERIFY(!editor->checkBox->isEnabled());
    QVERIFY(!okEnabled(*editor));
    QVERIFY(editor->isModal());
}

// OK needs a name that is not empty and a value field that has been edited; what the value field
// holds in the end does not matter.
void TestUEditor::newModeOkRule_data()
{
    // Steps: "name:TEXT" and "value:TEXT" type, "clearName" and "eraseValue" delete
    // everything typed, "vip" ticks the critical box.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("ok");

    QTest::newRow("name without value") << strings({"name:LANG"}) << false;
    QTest::newRow("name, then value") << strings({"name:LANG", "value:C"}) << true;
    QTest::newRow("value, then name") << strings({"value:C", "name:LANG"}) << true;
    QTest::newRow("name cleared again") << strings({"name:LANG", "value:C", "clearName"}) << false;
    // An erased value still counts as entered, so a variable with an empty value can be created.
    // Without the typing, the same two texts leave OK disabled, as in the first row.
    QTest::newRow("value typed, then erased")
        << strings({"name:LANG", "value:C", "eraseValue"}) << true;
    QTest::newRow("value without name") << strings({"value:C"}) << false;
    QTest::newRow("only refused characters") << strings({"name:-.=", "value:C"}) << false;
    QTest::newRow("critical box alone") << strings({"name:LANG", "vip"}) << false;
}

void TestUEditor::newModeOkRule()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, ok);
    const auto editor = openEditor(uEditor::Mode::New);

    for (const QString &step : steps) {
        // Everything after the first colon: name:LANG gives LANG, and a step without a colon, such
        // as vip, gives an empty text that its branch does not use.
        const QString text = step.section(QLatin1Char(':'), 1);
        if (step.startsWith("name:"_s)) {
            QTest::keyClicks(editor->variableEdit, text);
        } else if (step.startsWith("value:"_s)) {
            QTest::keyClicks(editor->valueEdit, text);
        } else if (step == "clearName"_s) {
            editor->variableEdit->selectAll();
            QTest::keyClick(editor->variableEdit, Qt::Key_Backspace);
        } else if (step == "eraseValue"_s) {
            editor->valueEdit->selectAll();
            QTest::keyClick(editor->valueEdit, Qt::Key_Backspace);
        } else if (step == "vip"_s) {
            editor->vipCheck->click();
        }
    }
    QCOMPARE(okEnabled(*editor), ok);
}

void TestUEditor::nameFieldTakesOnlyShellNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letters, digits, underscores") << "My_Var2"
                                                  << "My_Var2";
    QTest::newRow("underscore first") << "_x"
                                      << "_x";
    // A digit is refused only in first place: the 9 goes while the field is empty, yet My_Var2
    // above keeps its 2.
    QTest::newRow("no digit first") << "9A"
                                    << "A";
    QTest::newRow("no hyphen") << "A-B"
                               << "AB";
    // In ASCII six characters stand between Z and a. The five typed here must be refused, and a
    // range written as A-z would let them in; the sixth, the underscore, is allowed.
    QTest::newRow("nothing between Z and a") << "A[\\]^`B"
                                             << "AB";
    QTest::newRow("no blank, dot or equals sign") << "A .=B"
                                                  << "AB";
    QTest::newRow("no shell syntax") << "A$(id);B"
                                     << "AidB";
    QTest::newRow("no non-ASCII letter") << "ÉA"
                                         << "A";
}

void TestUEditor::nameFieldTakesOnlyShellNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const auto editor = openEditor(uEditor::Mode::New);

    // Each character is a key press of its own, so a refused one is dropped and the next still
    // counts: for A-B the field holds A, still A, then AB.
    QTest::keyClicks(editor->variableEdit, typed);

    QCOMPARE(editor->variableEdit->text(), shown);
    // The field and the model's check agree: whatever the field holds, setData takes.
    QVERIFY(isValidVariableName(editor->variableEdit->text()));
}

void TestUEditor::editModeShowsCurrentRow()
{
    const auto editor = openEditor(uEditor::Mode::Edit, 1);
    QCOMPARE(editor->windowTitle(), "Edit variable"_s);
    QCOMPARE(editor->variableEdit->text(), "EDITOR"_s);
    QCOMPARE(editor->valueEdit->toPlainText(), "vi"_s);
    QCOMPARE(editor->descriptEdit->toPlainText(), "Editor"_s);
    // The name of an existing variable is not changed here.
    QVERIFY(!editor->variableEdit->isEnabled());
    QVERIFY(!editor->variableEdit->validator());
    QVERIFY(!okEnabled(*editor));
}

void TestUEditor::editModeOkRule_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ok");

    QTest::newRow("nothing") << "" << false;
    QTest::newRow("scope box alone") << "scope" << false;
    QTest::newRow("value") << "value" << true;
    QTest::newRow("description") << "description" << true;
    QTest::newRow("critical box") << "vip" << true;
    // The value ends as vi again, the text it started with, and OK stays enabled: the button
    // follows the editing, not a comparison with the old value.
    QTest::newRow("value typed, then erased") << "value,erase" << true;
}

void TestUEditor::editModeOkRule()
{
    QFETCH(QString, change);
    QFETCH(bool, ok);
    window->model->isRoot = true; // so that the scope box can be clicked
    const auto editor = openEditor(uEditor::Mode::Edit, 1);

    for (const QString &step : change.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step == "scope"_s) {
            editor->checkBox->click();
            // OK is expected to stay disabled in this case, so the test has to prove the click
            // arrived; a disabled box would ignore it and the row would pass without testing
            // anything.
            QVERIFY(editor->checkBox->isChecked());
        } else if (step == "value"_s) {
            QTest::keyClicks(editor->valueEdit, "m"_s);
        } else if (step == "erase"_s) {
            QTest::keyClick(editor->valueEdit, Qt::Key_Backspace);
        } else if (step == "description"_s) {
            QTest::keyClicks(editor->descriptEdit, "d"_s);
        } else if (step == "vip"_s) {
            editor->vipCheck->click();
        }
    }
    QCOMPARE(okEnabled(*editor), ok);
}

void TestUEditor::criticalFlagLocksValue_data()
{
    QTest::addColumn<QString>("vip");
    QTest::addColumn<bool>("checked");

    QTest::newRow("true") << "true" << true;
    // The flag is compared exactly, with case, so another spelling leaves the box clear and the
    // value open.
    QTest::newRow("TRUE is not the flag") << "TRUE" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUEditor::criticalFlagLocksValue()
{
    QFETCH(QString, vip);
    QFETCH(bool, checked);
    (*window->model->rows)[1][Column::Vip] = vip;
    const auto editor = openEditor(uEditor::Mode::Edit, 1);

    QCOMPARE(editor->vipCheck->isChecked(), checked);
    QCOMPARE(editor->valueEdit->isEnabled(), !checked);

    // One click reverses the box, so the value field must now be enabled exactly when the box was
    // ticked at the start: true opens locked and ends open, an empty flag opens unlocked and ends
    // locked.
    editor->vipCheck->click();
    QCOMPARE(editor->valueEdit->isEnabled(), checked);
}

void TestUEditor::scopeBox_data()
{
    QTest::addColumn<bool>("newMode");
    QTest::addColumn<bool>("root");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("checked");

    QTest::newRow("new, user") << true << false << "" << false;
    QTest::newRow("new, root") << true << true << "" << false;
    QTest::newRow("edit, user, global") << false << false << "global" << true;
    QTest::newRow("edit, root, global") << false << true << "global" << true;
    QTest::newRow("edit, root, local") << false << true << "local" << false;
    QTest::newRow("edit, root, Global") << false << true << "Global" << false;
}

void TestUEditor::scopeBox()
{
    QFETCH(bool, newMode);
    QFETCH(bool, root);
    QFETCH(QString, scope);
    QFETCH(bool, checked);
    window->model->isRoot = root;
    (*window->model->rows)[1][Column::Scope] = scope;

    const auto editor = openEditor(newMode ? uEditor::Mode::New : uEditor::Mode::Edit, 1);

    QCOMPARE(editor->checkBox->isChecked(), checked);
    // Only root may write the system start-up file.
    QCOMPARE(editor->checkBox->isEnabled(), root);
}

void TestUEditor::returnInValueField_data()
{
    QTest::addColumn<bool>("newMode");
    QTest::addColumn<bool>("typeFirst");
    QTest::addColumn<int>("key");

    QTest::newRow("new, OK disabled") << true << false << int(Qt::Key_Return);
    QTest::newRow("new, OK enabled") << true << true << int(Qt::Key_Return);
    QTest::newRow("edit, OK disabled") << false << false << int(Qt::Key_Return);
    QTest::newRow("edit, OK enabled") << false << true << int(Qt::Key_Return);
    QTest::newRow("edit, OK enabled, Enter") << false << true << int(Qt::Key_Enter);
}

void TestUEditor::returnInValueField()
{
    QFETCH(bool, newMode);
    QFETCH(bool, typeFirst);
    QFETCH(int, key);
    const auto editor = openEditor(newMode ? uEditor::Mode::New : uEditor::Mode::Edit, 1);
    if (typeFirst) {
        if (newMode)
            QTest::keyClicks(editor->variableEdit, "LANG"_s);
        QTest::keyClicks(editor->valueEdit, "x"_s);
        QVERIFY(okEnabled(*editor));
    }
    const QString before = editor->valueEdit->toPlainText();

    QTest::keyClick(editor->valueEdit, Qt::Key(key));

    QCOMPARE(editor->valueEdit->toPlainText(), before);
    // An open dialog also reports Rejected, its starting result, so only visibility and result
    // together tell one that stayed open from one that was cancelled.
    QCOMPARE(editor->isVisible(), !typeFirst);
    QCOMPARE(editor->result(), typeFirst ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

void TestUEditor::returnInDescriptionBreaksLine()
{
    const auto editor = openEditor(uEditor::Mode::Edit, 1);
    // The new line is expected after the text, so the cursor goes to the end; from the start, the
    // result would be a line feed followed by Editor.
    editor->descriptEdit->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->descriptEdit, Qt::Key_Return);
    QCOMPARE(editor->descriptEdit->toPlainText(), "Editor\n"_s);
    QVERIFY(editor->isVisible());
}

void TestUEditor::sizeKeptOnEveryClose()
{
    {
        const auto editor = openEditor(uEditor::Mode::New);
        // 400 x 400 unless its texts need more: the name field shows its hint whole.
        QCOMPARE(editor->size(), QSize(400, 400).expandedTo(editor->minimumSizeHint()));
        // If the width were 523 already, finding it in the settings below would not show that the
        // resize was stored.
        QVERIFY(editor->width() < 523);
        // Tall enough for the edit mode, which also shows where the variable applies.
        editor->resize(523, 411);
        // Escape rejects the dialog, so the size must be stored on that way out as well as on OK.
        QTest::keyClick(editor.get(), Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
    }
    QCOMPARE(QSettings().value("uEditor/size"_s).toSize(), QSize(523, 411));

    // The other mode opens with it too.
    const auto editor = openEditor(uEditor::Mode::Edit, 1);
    QCOMPARE(editor->size(), QSize(523, 411));
}

void TestUEditor::showsWhereItApplies_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("English")
        << "C"
        << QString::fromUtf8("Will apply to: new terminals \u2713 \u00b7 login shells \u2717 "
                             "(line 9 is after the non-interactive return in ~/.bashrc) "
                             "\u00b7 desktop session ? (the kind of desktop session is "
                             "not known)");
    QTest::newRow("German") << "de_DE"
                            << QString::fromUtf8(
                                   "Gilt für: neue Terminals \u2713 \u00b7 Login-Shells \u2717 "
                                   "(Zeile 9 steht nach dem Rücksprung für nicht interaktive "
                                   "Shells in ~/.bashrc) \u00b7 Desktop-Sitzung ? (die Art der "
                                   "Desktop-Sitzung ist nicht bekannt)");
}

void TestUEditor::showsWhereItApplies()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);

    // Debian's new ~/.bashrc returns for shells that are not interactive, and the
    // definition stands after that: a login reads the file through ~/.profile in vain.
    const QString bashrc = TestSupport::home() + "/.bashrc"_s;
    // The definition is the ninth line of this text and the return is the sixth, which is where
    // the 9 in the expected label comes from.
    TestSupport::writeFile(bashrc,
        "# ~/.bashrc\n\n# If not running interactively, don't do anything\n"
        "case $- in\n    *i*) ;;\n      *) return;;\nesac\n\nexport JAVA_HOME=/opt/java\n");
    TestSupport::writeFile(TestSupport::home() + "/.profile"_s,
        "if [ -n \"$BASH_VERSION\" ]; then\n    if [ -f \"$HOME/.bashrc\" ]; then\n"
        "\t. \"$HOME/.bashrc\"\n    fi\nfi\n");
    TestSupport::setRows(window->model, {makeRow("JAVA_HOME"_s, "/opt/java"_s, bashrc)});

    // Texts are looked up when tr() runs, so the language has to be in place before the editor is
    // built.
    installTranslations(qApp, QLocale(locale));
    const auto editor = openEditor(uEditor::Mode::Edit, 0);
    // The label's state is copied and the translators are removed before the first check. A
    // failing check returns at once and would otherwise leave the German texts installed for
    // whatever runs after it.
    const QString shown = editor->reachLabel->text();
    const bool visible = editor->reachLabel->isVisible();
    const QString spoken = editor->reachLabel->accessibleName();
    for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QVERIFY(visible);
    QCOMPARE(shown, text);
    // No mark without its word for a screen reader.
    QVERIFY(!spoken.contains(QChar(0x2713)) && !spoken.contains(QChar(0x2717)));
}

VUTRA_TEST_MAIN(TestUEditor)
#include "tst_ueditor.moc"
