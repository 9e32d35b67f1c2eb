#include "app/eve.h"

#include "dialogs/pathlisteditor.h"
#include "dialogs/pathlistmodel.h"
#include "dialogs/ueditor.h"
#include "dialogs/valueviews.h"
#include "model/evemodel.h"
#include "profiles/definitiontext.h"

#include "shelloracle.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

// A variable whose start-up file defines it is edited as that file writes it
// ($HOME/bin:$PATH), not as its expansion in this session, and saved keeping what it
// refers to. Checked from the window down to the file, with bash and dash as judges.
class TestValuesAsWritten : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scenarioFromKeyboard();
    void definitions_data();
    void okWithoutChangeWritesNothing_data() { definitions_data(); }
    void okWithoutChangeWritesNothing();
    void listEditsReachTheFile_data() { definitions_data(); }
    void listEditsReachTheFile();
    void inPlaceEditStartsFromText();
    void toolTipShowsBoth();
    void unshowableWordIsReplacedWhole();
    void definitionNotEditedAsText_data();
    void definitionNotEditedAsText();
    void systemRowStartsFromSessionValue();
    void lockedListCanBeBrowsed();
    void newVariableFollowsItsName();

private:
    QString bashrc() const { return TestSupport::home() + QStringLiteral("/.bashrc"); }
    // Writes ~/.bashrc and starts the window in a session that began from it, as a login
    // shell of the user's would have: each variable with the value the shells give it.
    void startSession(const QByteArray &content, const QStringList &names);
    // The environment a login starts from, before the user's file.
    QStringList loginEnvironment() const;
    QString valueInShells(const QString &name) const
    {
        return ShellOracle::valueAfter(bashrc(), name, loginEnvironment());
    }
    // An index of the model, not of the table, and an invalid one when no row has the name.
    QModelIndex valueCell(const QString &name) const;
    // Opens the editor on `name` and hands it to `action`, which closes it.
    void edit(const QString &name, const std::function<void(uEditor *)> &action);

    std::unique_ptr<Eve> window;
};

// Qt Test calls this before every data row too. ~/.local/bin is really made because several PATH
// values name it, while $HOME/nowhere is not made and has to be marked as missing.
void TestValuesAsWritten::init()
{
    TestSupport::resetSession();
    QDir().mkpath(TestSupport::home() + QStringLiteral("/.local/bin"));
}

void TestValuesAsWritten::cleanup()
{
    window.reset();
}

// A fixed PATH makes the expected values the same on every machine: after
// PATH=$HOME/.local/bin:$PATH there are four directories, these three at the end. XDG_DATA_HOME is
// not set here, which the ${VAR:-default} row needs to reach its default.
QStringList TestValuesAsWritten::loginEnvironment() const
{
    return {QStringLiteral("HOME=") + TestSupport::home(),
        QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"), QStringLiteral("LC_ALL=C.UTF-8")};
}

// The order matters: the file has to be on disk before the shells are asked about it, and the
// environment has to be complete before the window is made. EDITOR=vi belongs to every session
// without the file defining it, which gives systemRowStartsFromSessionValue its row.
void TestValuesAsWritten::startSession(const QByteArray &content, const QStringList &names)
{
    TestSupport::writeFile(bashrc(), content);
    QStringList environment = {QStringLiteral("SHELL=/bin/bash"), QStringLiteral("EDITOR=vi")};
    for (const QString &name : names) {
        const QString value = valueInShells(name);
        // A result that begins with '<' counts as a failure and becomes the message of the check,
        // so no variable tested here may have a real value that starts with that character.
        QVERIFY2(!value.startsWith(QLatin1Char('<')), qPrintable(value));
        environment << name + QLatin1Char('=') + value;
    }
    TestSupport::setEnvironment(environment);
    window = std::make_unique<Eve>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

QModelIndex TestValuesAsWritten::valueCell(const QString &name) const
{
    EveModel *model = window->model;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, Column::Variable).data().toString() == name)
            return model->index(row, Column::Value);
    }
    return QModelIndex();
}

// The answer is queued before the action is triggered, because trigger() does not return until the
// dialog has closed. Both counters are looked at afterwards: one tells that the editor did come,
// the other that no further dialog did.
void TestValuesAsWritten::edit(const QString &name, const std::function<void(uEditor *)> &action)
{
    window->tableView->selectRow(valueCell(name).row());
    ModalAnswers answers;
    answers.then([&action](QWidget *widget) {
        auto *editor = qobject_cast<uEditor *>(widget);
        QVERIFY(editor);
        action(editor);
        // A dialog hides itself when accepted or rejected, so one still visible was left open by
        // the action, perhaps by a check that failed half-way. Rejecting it lets trigger() return.
        if (editor->isVisible())
            editor->reject();
    });
    window->actionEdit->trigger();
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.unexpected(), 0);
}

// The scenario: a stock ~/.bashrc with JAVA_HOME and a PATH that refers to it,
// /opt/tools/bin added to PATH from the keyboard alone, then saved.
void TestValuesAsWritten::scenarioFromKeyboard()
{
    const QByteArray before = "# ~/.bashrc: executed by bash(1) for non-login shells.\n"
                              "HISTCONTROL=ignoreboth\n"
                              "[ -f ~/.bash_aliases ] && . ~/.bash_aliases\n"
                              "alias ll='ls -alF'\n"
                              "export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64\n"
                              "export PATH=\"$HOME/.local/bin:$JAVA_HOME/bin:$PATH\"\n";
    startSession(before, {QStringLiteral("JAVA_HOME"), QStringLiteral("PATH")});
    if (QTest::currentTestFailed())
        return;
    const QString oldPath = valueInShells(QStringLiteral("PATH"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/opt/tools/bin")));

    edit(QStringLiteral("PATH"), [](uEditor *editor) {
        QCOMPARE(editor->valueEdit->toPlainText(),
            QStringLiteral("$HOME/.local/bin:$JAVA_HOME/bin:$PATH"));
        QVERIFY(editor->valueViews->sessionLabel->isVisible());
        QVERIFY(editor->valueViews->listEditor->isVisible());
        // Critical: locked until the user unticks the box.
        QVERIFY(editor->valueViews->listEditor->isReadOnly());
        // Tab walks the dialog from where it opened; a dozen steps go round it.
        const auto tabTo = [](QWidget *target) {
            for (int step = 0; step < 12 && QApplication::focusWidget() != target; ++step)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return QApplication::focusWidget() == target;
        };
        QVERIFY(QApplication::focusWidget());
        QVERIFY(tabTo(editor->vipCheck));
        QTest::keyClick(editor->vipCheck, Qt::Key_Space);
        QVERIFY(!editor->valueViews->listEditor->isReadOnly());

        QListView *list = editor->valueViews->listEditor->listView();
        QVERIFY(tabTo(list));
        QTest::keyClick(list, Qt::Key_Insert);
        QWidget *entry = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(entry));
        QTest::keyClicks(entry, QStringLiteral("/opt/tools/bin"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_COMPARE(editor->valueEdit->toPlainText(),
            QStringLiteral("$HOME/.local/bin:$JAVA_HOME/bin:$PATH:/opt/tools/bin"));

        // Marked as missing before anything is saved.
        const QModelIndex added = list->model()->index(3, 0);
        QCOMPARE(added.data(Qt::EditRole).toString(), QStringLiteral("/opt/tools/bin"));
        QVERIFY(added.data(PathListModel::MarksRole).toInt() & PathListModel::Missing);
        QVERIFY(added.data(Qt::ToolTipRole).toString().contains(QLatin1String("/opt/tools/bin")));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // OK, the default
        QCOMPARE(editor->result(), int(QDialog::Accepted));
    });

    ModalAnswers saved({QMessageBox::Ok});
    window->actionSave->trigger();
    QVERIFY(saved.allAnswered());
    QByteArray expected = before;
    expected.replace("$PATH\"\n", "$PATH:/opt/tools/bin\"\n");
    QCOMPARE(TestSupport::readFile(bashrc()), expected);
    QCOMPARE(valueInShells(QStringLiteral("PATH")), oldPath + QStringLiteral(":/opt/tools/bin"));
}

void TestValuesAsWritten::definitions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("removeAt");

    const auto row = [](const char *title, const char *name, const char *file, int removeAt) {
        QTest::newRow(title) << QString::fromUtf8(name) << QByteArray(file) << removeAt;
    };
    row("plain", "MANPATH", "export MANPATH=/usr/share/man:/usr/local/man\n", 0);
    row("double-quoted with $VAR", "PATH", "export PATH=\"$HOME/.local/bin:$PATH\"\n", 0);
    row("${VAR:-default}", "XDG_DATA_DIRS",
        "export XDG_DATA_DIRS=\"${XDG_DATA_HOME:-$HOME/.local/share}:/usr/share\"\n", 1);
    row("$(cmd)", "INFOPATH", "export INFOPATH=$(echo /usr/share/info):/opt/info\n", 1);
    row("back-quotes", "CDPATH", "export CDPATH=\".:`echo /srv`\"\n", 0);
    row("single-quoted with $", "PRICES", "export PRICES='$5:$6 each'\n", 0);
    row("~/bin", "PATH", "export PATH=~/bin:$PATH # mine first\n", 1);
    row("escaped characters", "CLASSPATH", "export CLASSPATH=/opt/a\\ b.jar:/opt/c\\$d.jar\n", 1);
    row("multi-assignment line", "PATH",
        "export PATH=$HOME/.local/bin:$PATH JAVA_HOME=/opt/jdk; umask 022\n", 0);
    // The save adds a line after these, where $PATH already holds ~/.local/bin: the edit
    // starts from the session's value, or the entry would come twice and stay removed.
    row("under a condition", "PATH",
        "if [ -d \"$HOME/.local/bin\" ]; then\n  export PATH=\"$HOME/.local/bin:$PATH\"\nfi\n", 0);
    row("after &&", "PATH", "[ -d ~/.local/bin ] && export PATH=\"$HOME/.local/bin:$PATH\"\n", 0);
}

// Opening the editor and pressing OK with the value as it was (a description edited, or
// the value typed into and back) leaves the start-up file byte for byte as it was.
void TestValuesAsWritten::okWithoutChangeWritesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    startSession(file, {name});
    if (QTest::currentTestFailed())
        return;

    edit(name, [](uEditor *editor) {
        const QString text = editor->valueEdit->toPlainText();
        QTest::keyClicks(editor->descriptEdit, QStringLiteral(" (mine)"));
        // A critical variable such as PATH has its value field locked until the box is unticked,
        // so typing is left out for those rows. Elsewhere x is added at the very end and Backspace
        // takes off exactly that character.
        if (editor->valueEdit->isEnabled()) {
            editor->valueEdit->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor->valueEdit, QStringLiteral("x"));
            QTest::keyClick(editor->valueEdit, Qt::Key_Backspace);
        }
        QCOMPARE(editor->valueEdit->toPlainText(), text);
        editor->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(window->model->saveChanges());
    QCOMPARE(TestSupport::readFile(bashrc()), file);
    QVERIFY(window->model->lastSaveReport().warnings.isEmpty());
}

// The list view's edits, as the editor hands them to the model: appending an entry makes
// the value the old one and the entry; removing one takes exactly it away.
void TestValuesAsWritten::listEditsReachTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(int, removeAt);
    startSession(file, {name});
    if (QTest::currentTestFailed())
        return;
    const QString old = valueInShells(name);
    EveModel *model = window->model;
    // A change to a critical row is otherwise put to the user in a dialog. Answering yes here lets
    // setData go through for the PATH rows without one.
    model->setCriticalChangeConfirmation([](const QModelIndex &) { return true; });

    const QString text = valueCell(name).data(Qt::EditRole).toString();
    const QStringList entries = DefinitionText::entries(text);
    // The entry contains a space. Where the file's word is unquoted, a save that neither quoted
    // nor escaped it would split the word, and the value read back would end at /opt/x.
    QVERIFY(model->setData(valueCell(name),
        DefinitionText::joined(entries + QStringList {QStringLiteral("/opt/x y")})));
    QVERIFY(model->saveChanges());
    QCOMPARE(valueInShells(name), old + QStringLiteral(":/opt/x y"));

    // Each entry on its own, as the shells read it, to know what the removal leaves.
    QStringList values;
    for (const QString &entry : entries) {
        TestSupport::writeFile(TestSupport::home() + QStringLiteral("/entry"),
            "X=" + DefinitionText::toWord(entry).toUtf8() + '\n');
        values << ShellOracle::valueAfter(TestSupport::home() + QStringLiteral("/entry"),
            QStringLiteral("X"), loginEnvironment());
    }
    // Only if the parts joined by colons are the whole old value can the list without one of them
    // serve as the expected result below.
    QCOMPARE(values.join(QLatin1Char(':')), old);
    values.removeAt(removeAt);

    // The first half saved an added entry, so the file is put back and read again. The entries
    // taken from the text earlier then fit it once more.
    TestSupport::writeFile(bashrc(), file);
    QVERIFY(model->reload());
    QStringList fewer = entries;
    fewer.removeAt(removeAt);
    QVERIFY(model->setData(valueCell(name), DefinitionText::joined(fewer)));
    QVERIFY(model->saveChanges());
    QCOMPARE(valueInShells(name), values.join(QLatin1Char(':')));
}

// One cell has two values: the expansion for display and the written text for editing. The table's
// editor has to start from the second, or a commit would write the expansion over $HOME.
void TestValuesAsWritten::inPlaceEditStartsFromText()
{
    const QByteArray file = "export GOPATH=$HOME/go\n";
    startSession(file, {QStringLiteral("GOPATH")});
    if (QTest::currentTestFailed())
        return;
    const QModelIndex cell = valueCell(QStringLiteral("GOPATH"));
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), TestSupport::home() + QStringLiteral("/go"));
    QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("$HOME/go"));

    // The table's own editor: committed unchanged, nothing is pending.
    const QModelIndex shown = window->shownIndex(cell);
    window->tableView->setCurrentIndex(shown);
    window->tableView->edit(shown);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("$HOME/go"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QVERIFY(!window->actionSave->isEnabled());

    window->tableView->edit(shown);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Item views select the whole text when they open an editor. Moving to the end without a
    // selection makes the keys append to $HOME/go instead of replacing it.
    editor->end(false);
    QTest::keyClicks(editor, QStringLiteral("/src"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(window->actionSave->isEnabled());
    QVERIFY(window->model->saveChanges());
    QCOMPARE(TestSupport::readFile(bashrc()), QByteArray("export GOPATH=$HOME/go/src\n"));
}

void TestValuesAsWritten::toolTipShowsBoth()
{
    startSession("# tools\nexport GOPATH=$HOME/go\nexport PAGER=less\n",
        {QStringLiteral("GOPATH"), QStringLiteral("PAGER")});
    if (QTest::currentTestFailed())
        return;
    const QString tip = valueCell(QStringLiteral("GOPATH")).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(TestSupport::home() + QStringLiteral("/go")), qPrintable(tip));
    QVERIFY2(tip.contains(QLatin1String("As written</b>: $HOME/go")), qPrintable(tip));
    QVERIFY2(tip.contains(QLatin1String(".bashrc, line 2")), qPrintable(tip));

    // Where the file says what the session has, it is said once.
    const QString plain = valueCell(QStringLiteral("PAGER")).data(Qt::ToolTipRole).toString();
    QVERIFY2(!plain.contains(QLatin1String("As written")), qPrintable(plain));
    QVERIFY2(plain.contains(QLatin1String(".bashrc, line 3")), qPrintable(plain));
}

// A word that text would not mean the same as is shown as it stands, with the reason; it
// stays in the file until the user replaces it as a whole.
void TestValuesAsWritten::unshowableWordIsReplacedWhole()
{
    const QByteArray file = "export GREETING=\" hello\"\n";
    startSession(file, {QStringLiteral("GREETING")});
    if (QTest::currentTestFailed())
        return;

    edit(QStringLiteral("GREETING"), [](uEditor *editor) {
        ValueViews *views = editor->valueViews;
        QVERIFY(views->writtenEdit->isVisible());
        // The word is shown with its quotes, as the file has it, because the leading space is part
        // of the value.
        QCOMPARE(views->writtenEdit->text(), QStringLiteral("\" hello\""));
        QVERIFY(views->writtenEdit->isReadOnly());
        QVERIFY(views->writtenNote->text().contains(QLatin1String("white space")));
        QVERIFY(!editor->valueEdit->isVisible());
        QTest::keyClicks(editor->descriptEdit, QStringLiteral("Said first"));
        editor->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(window->model->saveChanges());
    QCOMPARE(TestSupport::readFile(bashrc()), file);

    edit(QStringLiteral("GREETING"), [](uEditor *editor) {
        // The button brings the ordinary value field back, with the focus and without the old
        // text, so the typed words are the whole new value.
        editor->valueViews->replaceButton->click();
        QVERIFY(editor->valueEdit->isVisible());
        QVERIFY(editor->valueEdit->hasFocus());
        QTest::keyClicks(editor->valueEdit, QStringLiteral("hi there"));
        editor->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(window->model->saveChanges());
    QCOMPARE(TestSupport::readFile(bashrc()), QByteArray("export GREETING=\"hi there\"\n"));
}

void TestValuesAsWritten::definitionNotEditedAsText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("why");
    QTest::newRow("assigned twice")
        << QByteArray("export GOPATH=\"$HOME/go\"\nexport GOPATH=\"$GOPATH:/opt/go\"\n")
        << QStringLiteral("\"$GOPATH:/opt/go\"") << QStringLiteral("more than once");
    QTest::newRow("under a condition")
        << QByteArray("[ -d ~/.local/bin ] && export GOPATH=\"$HOME/go\"\n")
        << QStringLiteral("\"$HOME/go\"") << QStringLiteral("under a condition");
}

// Where an edit can only start from the value in this session, the definition is shown as
// it stands, with the reason, until the user replaces it with that value as a whole.
void TestValuesAsWritten::definitionNotEditedAsText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, word);
    QFETCH(QString, why);
    startSession(file, {QStringLiteral("GOPATH")});
    if (QTest::currentTestFailed())
        return;
    const QString session = valueCell(QStringLiteral("GOPATH")).data().toString();
    edit(QStringLiteral("GOPATH"), [&](uEditor *editor) {
        ValueViews *views = editor->valueViews;
        QVERIFY(views->writtenEdit->isVisible());
        QCOMPARE(views->writtenEdit->text(), word);
        QVERIFY2(views->writtenNote->text().contains(why), qPrintable(views->writtenNote->text()));
        QVERIFY(!editor->valueEdit->isVisible());
        QVERIFY(views->sessionLabel->isVisible());
        views->replaceButton->click();
        QVERIFY(editor->valueEdit->isVisible());
        QCOMPARE(editor->valueEdit->toPlainText(), session);
        // The field holds the session's value: the label would only repeat it.
        QVERIFY(!views->sessionLabel->isVisible());
    });

    // The table's own editor starts from the same value, and says why.
    const QModelIndex shown = window->shownIndex(valueCell(QStringLiteral("GOPATH")));
    window->tableView->setCurrentIndex(shown);
    window->tableView->edit(shown);
    auto *editor = qobject_cast<QLineEdit *>(window->tableView->indexWidget(shown));
    QVERIFY(editor);
    QCOMPARE(editor->text(), session);
    QVERIFY2(editor->toolTip().contains(why), qPrintable(editor->toolTip()));
    const QString message = window->statusBar()->currentMessage();
    QVERIFY2(message.contains(why) && message.contains(QLatin1String("as a whole")),
        qPrintable(message));
    QTest::keyClick(editor, Qt::Key_Escape);
}

// Nothing in the file defines EDITOR, so there is no written word to start from, and editing
// begins with the session's own vi.
void TestValuesAsWritten::systemRowStartsFromSessionValue()
{
    startSession("# nothing here\n", {});
    if (QTest::currentTestFailed())
        return;
    const QModelIndex cell = valueCell(QStringLiteral("EDITOR"));
    QCOMPARE(cell.data(Qt::EditRole), cell.data(Qt::DisplayRole));
    QCOMPARE(cell.data(EveModel::WrittenWordRole).toString(), QString());
    edit(QStringLiteral("EDITOR"), [](uEditor *editor) {
        QCOMPARE(editor->valueEdit->toPlainText(), QStringLiteral("vi"));
        QVERIFY(!editor->valueViews->sessionLabel->isVisible());
        QVERIFY(!editor->valueViews->listEditor->isVisible());
        // Any value can be shown as a list.
        editor->valueViews->listCheck->click();
        QVERIFY(editor->valueViews->listEditor->isVisible());
        QCOMPARE(editor->valueViews->listEditor->model()->rowCount(), 1);
    });
}

// The lock is on changing, not on looking: the arrow keys still move through the list and the
// marks are still shown, while Delete has no effect. The text has three entries, $PATH being one
// of them, so three rows must remain.
void TestValuesAsWritten::lockedListCanBeBrowsed()
{
    startSession(
        "export PATH=\"$HOME/.local/bin:$HOME/nowhere:$PATH\"\n", {QStringLiteral("PATH")});
    if (QTest::currentTestFailed())
        return;
    edit(QStringLiteral("PATH"), [](uEditor *editor) {
        PathListEditor *list = editor->valueViews->listEditor;
        QVERIFY(editor->vipCheck->isChecked());
        QVERIFY(list->isReadOnly());
        QVERIFY(!editor->valueEdit->isEnabled());
        list->listView()->setFocus(Qt::TabFocusReason);
        list->listView()->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list->listView(), Qt::Key_Down);
        QCOMPARE(list->listView()->currentIndex().row(), 1);
        QVERIFY(list->model()->index(1, 0).data(PathListModel::MarksRole).toInt()
            & PathListModel::Missing);
        QTest::keyClick(list->listView(), Qt::Key_Delete);
        QCOMPARE(list->model()->rowCount(), 3);
        editor->vipCheck->click();
        QVERIFY(!list->isReadOnly());
        QVERIFY(editor->valueEdit->isEnabled());
    });
}

// A new variable shows the list for the names of lists, until the user decides.
void TestValuesAsWritten::newVariableFollowsItsName()
{
    startSession("", {});
    if (QTest::currentTestFailed())
        return;
    uEditor editor(window.get(), uEditor::Mode::New, false);
    editor.show();
    ValueViews *views = editor.valueViews;
    QTest::keyClicks(editor.variableEdit, QStringLiteral("MANPATH"));
    QVERIFY(views->listEditor->isVisible());
    QTest::keyClicks(editor.variableEdit, QStringLiteral("S"));
    QVERIFY(!views->listEditor->isVisible());
    QTest::keyClick(editor.variableEdit, Qt::Key_Backspace);
    QVERIFY(views->listEditor->isVisible());
    // From this click on the user's choice wins: the name passes through MANPATHX back to MANPATH
    // and the list stays hidden.
    views->listCheck->click();
    QTest::keyClicks(editor.variableEdit, QStringLiteral("X"));
    QTest::keyClick(editor.variableEdit, Qt::Key_Backspace);
    QVERIFY(!views->listEditor->isVisible());

    // The list's own reference follows the name too.
    views->listCheck->click();
    // $MANPATH in the value of MANPATH means what was there before, so row 1 shows words in place
    // of the reference. Row 0 is /usr/share/man.
    QTest::keyClicks(editor.valueEdit, QStringLiteral("/usr/share/man:$MANPATH"));
    QCOMPARE(views->listEditor->model()->index(1, 0).data().toString(),
        QStringLiteral("the inherited value"));
}

VUTRA_TEST_MAIN(TestValuesAsWritten)
#include "tst_valuesaswritten.moc"
