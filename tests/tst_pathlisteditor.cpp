/*
 * Drives a PathListEditor in a shown window, mostly by key presses, and checks its rows, marks,
 * actions and text. Qt Test calls init() before each test function and each data row, so every run
 * gets a new window, editor and text edit and a small known environment; cleanup() takes them
 * down. The tests read entries through the editor's model, as shown text, as raw edit text or as
 * mark bits. A keyboard test must call focusList() before it sends keys to the list. The text edit
 * has no tie to the list until a test calls attachTextEdit().
 */
#include "dialogs/pathlisteditor.h"
#include "dialogs/pathlistmodel.h"

#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// The list editor of colon-separated values: its marks, its commands from the keyboard,
// and the text view it keeps in step with.
class TestPathListEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marks_data();
    void marks();
    void inheritedEntry();
    void removeDuplicates();
    void addEntryFromKeyboard();
    void emptyNewEntryGoesAgain();
    void moveAndRemoveFromKeyboard();
    void entryEditedIntoSeveral();
    void textAndListInStep();
    void readOnlyListCanBeBrowsed();
    void browseAddsChosenFolder();
    void chooserShowsHiddenFolders();
    void everyCommandHasAShortcut();

private:
    // Builds a path under the test's home directory. It creates nothing, so a caller that needs
    // the folder has to make it.
    QString dir(const char *name) const
    {
        return TestSupport::home() + QLatin1Char('/') + QLatin1String(name);
    }
    // What the list shows, which can differ from the entry itself: $PATH is shown as "the
    // inherited value", and only Qt::EditRole gives "$PATH".
    QString rowText(int row) const { return editor->model()->index(row).data().toString(); }
    // The model hands out marks as an int. They combine, so a row can be both Missing and
    // Duplicate, and 0 means no mark.
    PathListModel::Marks marksOf(int row) const
    {
        return PathListModel::Marks(
            editor->model()->index(row).data(PathListModel::MarksRole).toInt());
    }
    void focusList();

    // Parent of the layout, textEdit and editor, and so their owner: the two raw pointers below
    // are valid only while this window lives.
    std::unique_ptr<QWidget> window;
    PathListEditor *editor = nullptr;
    QPlainTextEdit *textEdit = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestPathListEditor::init()
{
    TestSupport::resetSession();
    // The tests count these two folders as existing. mkpath() creates parents too, which gives the
    // hidden .local folder that chooserShowsHiddenFolders() looks for.
    QDir().mkpath(dir("bin"));
    QDir().mkpath(dir(".local/bin"));
    // Entries are resolved against these three variables. BIN leads to the same folder as
    // $HOME/bin, so a test can write one directory in different ways.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), TestSupport::home());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("BIN"), dir("bin"));

    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    textEdit = new QPlainTextEdit(window.get());
    editor = new PathListEditor(window.get());
    layout->addWidget(textEdit);
    layout->addWidget(editor);
    editor->setVariableName(QStringLiteral("PATH"));
    editor->setEnvironment(environment);
    // A modal folder dialog would block the run, so an unexpected request fails the test instead.
    // qFail() records the failure without leaving the lambda; the empty path returned after it is
    // the answer for a cancelled dialog.
    editor->setFolderChooser([](QWidget *, const QString &) -> QString {
        QTest::qFail("the folder chooser was not expected", __FILE__, __LINE__);
        return QString();
    });
    // Watches the model through the whole test; in QtTest mode a broken model rule counts as a
    // failure of the test that runs.
    tester = std::make_unique<QAbstractItemModelTester>(
        editor->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    window->show();
    // Without this wait a test could ask for focus or send keys before the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestPathListEditor::cleanup()
{
    // The tester goes first, while the editor whose model it watches still exists. Deleting the
    // window then deletes its children.
    tester.reset();
    window.reset();
}

// Focus arrives only once the window is active, and that takes events from the window system, so
// the check is repeated while the event loop runs.
void TestPathListEditor::focusList()
{
    window->activateWindow();
    editor->listView()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(editor->listView()->hasFocus());
}

void TestPathListEditor::marks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("marks"); // per row
    QTest::addColumn<QStringList>("notes"); // a part of each row's tool tip

    // Marks and notes need one item for each entry in the text: marks() compares the row count
    // with the number of marks and uses the same index for the notes.
    const auto row = [](const char *title, const char *text, const QList<int> &marks,
                         std::initializer_list<const char *> notes) {
        QStringList list;
        for (const char *note : notes)
            list << QString::fromUtf8(note);
        QTest::newRow(title) << QString::fromUtf8(text) << marks << list;
    };
    const int missing = PathListModel::Missing;
    const int duplicate = PathListModel::Duplicate;
    // ~ is expanded like $HOME, so only the folder that init() did not create is missing.
    row("existing and missing", "$HOME/bin:$HOME/nowhere:~/.local/bin", {0, missing, 0},
        {"In this session: ", "Not an existing directory in this session: ", "In this session: "});
    // Entries are compared after expansion and without regard to a trailing slash. The first one
    // stays unmarked and the later ones point back to it, counting from 1.
    row("same directory written three ways", "$HOME/bin:$BIN:~/bin/", {0, duplicate, duplicate},
        {"", "The same directory as entry 1.", "The same directory as entry 1."});
    // The two marks do not exclude each other: the second entry carries both bits, and its tool
    // tip must still name the entry it repeats.
    row("missing twice", "/nowhere:/nowhere", {missing, missing | duplicate},
        {"Not an existing", "The same directory as entry 1."});
    // Two colons at the end make two empty entries, so this text has three rows. An empty entry
    // means the current directory; it is marked missing, and the second one is a duplicate as
    // well.
    row("empty entry", "$HOME/bin::", {0, missing, missing | duplicate},
        {"", "current directory", "current directory"});
    // The command is not run to learn its directory, so the entry stays unmarked, although
    // /nowhere written out is marked missing above.
    row("command", "$(echo /nowhere)", {0}, {"without running a command"});
}

void TestPathListEditor::marks()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, marks);
    QFETCH(QStringList, notes);

    editor->setText(text);
    QCOMPARE(editor->model()->rowCount(), marks.size());
    for (int i = 0; i < marks.size(); ++i) {
        const QModelIndex index = editor->model()->index(i);
        QCOMPARE(int(marksOf(i)), marks.at(i));
        QVERIFY2(index.data(Qt::ToolTipRole).toString().contains(notes.at(i)),
            qPrintable(index.data(Qt::ToolTipRole).toString()));
        // The icon is the mark screen readers do not see; the description says it.
        QCOMPARE(index.data(Qt::DecorationRole).value<QIcon>().isNull(), marks.at(i) == 0);
        QCOMPARE(index.data(Qt::AccessibleDescriptionRole), index.data(Qt::ToolTipRole));
    }
}

// init() named the edited variable PATH, so an entry that is only $PATH or ${PATH} stands for the
// value it had before. Even written twice it is neither missing nor a duplicate.
void TestPathListEditor::inheritedEntry()
{
    editor->setText(QStringLiteral("$HOME/bin:$PATH:${PATH}"));
    QCOMPARE(rowText(1), QStringLiteral("the inherited value"));
    QCOMPARE(rowText(2), QStringLiteral("the inherited value"));
    QCOMPARE(editor->model()->index(1).data(Qt::EditRole).toString(), QStringLiteral("$PATH"));
    QCOMPARE(int(marksOf(1)), 0);
    QCOMPARE(int(marksOf(2)), 0);
    QVERIFY(
        editor->model()->index(1).data(Qt::ToolTipRole).toString().contains(QLatin1String("PATH")));
}

// Five entries become three: $BIN is $HOME/bin again, and the last /usr/bin repeats the second
// entry. $PATH stays as one entry; it is not split to compare the /usr/bin inside it.
void TestPathListEditor::removeDuplicates()
{
    editor->setText(QStringLiteral("$HOME/bin:/usr/bin:$BIN:$PATH:/usr/bin"));
    QVERIFY(editor->removeDuplicatesAction->isEnabled());
    QSignalSpy changes(editor, &PathListEditor::textChanged);
    focusList();
    QTest::keyClick(editor->listView(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor->text(), QStringLiteral("$HOME/bin:/usr/bin:$PATH"));
    // Two entries went, but in one change: a listener must not see a value that is only half
    // cleaned.
    QCOMPARE(changes.count(), 1);
    QVERIFY(!editor->removeDuplicatesAction->isEnabled());
}

// The scenario from the keyboard alone: focus the list, Insert, type, Return.
void TestPathListEditor::addEntryFromKeyboard()
{
    textEdit->setPlainText(QStringLiteral("$HOME/.local/bin:$JAVA_HOME/bin:$PATH"));
    // The text was there before the attaching, so attachTextEdit() itself has to fill the list
    // from it.
    editor->attachTextEdit(textEdit);
    focusList();
    QTest::keyClick(editor->listView(), Qt::Key_Insert);
    // Insert opens a line edit in the new row and gives it the focus, so the following keys go
    // there and not to the list.
    QWidget *entryEditor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit *>(entryEditor));
    QTest::keyClicks(entryEditor, QStringLiteral("/opt/tools/bin"));
    QTest::keyClick(entryEditor, Qt::Key_Return);

    // The view commits the entry once the event loop runs.
    QTRY_COMPARE(
        editor->text(), QStringLiteral("$HOME/.local/bin:$JAVA_HOME/bin:$PATH:/opt/tools/bin"));
    QCOMPARE(textEdit->toPlainText(), editor->text());
    // The list had three entries; the new one is appended as row 3 and stays the current row.
    QCOMPARE(editor->listView()->currentIndex().row(), 3);
    QVERIFY(marksOf(3) & PathListModel::Missing);
    QVERIFY(editor->model()
                ->index(3)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QLatin1String("/opt/tools/bin")));
}

// A new row that is left empty disappears, on Escape as well as on Return. If it stayed, the value
// would gain an empty entry, which means the current directory.
void TestPathListEditor::emptyNewEntryGoesAgain()
{
    textEdit->setPlainText(QStringLiteral("/usr/bin"));
    editor->attachTextEdit(textEdit);
    // Counts changes of the text edit, so even a passing "/usr/bin:" while the new row is open
    // would be noticed.
    QSignalSpy textChanges(textEdit, &QPlainTextEdit::textChanged);
    focusList();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::keyClick(editor->listView(), Qt::Key_Insert);
        QWidget *entryEditor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(entryEditor));
        QTest::keyClick(entryEditor, key);
        QTRY_COMPARE(editor->model()->rowCount(), 1);
    }
    QCOMPARE(textChanges.count(), 0);
    QCOMPARE(textEdit->toPlainText(), QStringLiteral("/usr/bin"));
}

void TestPathListEditor::moveAndRemoveFromKeyboard()
{
    editor->setText(QStringLiteral("/a:/b:/c"));
    focusList();
    editor->listView()->setCurrentIndex(editor->model()->index(2));
    // The current row follows the entry that moves, so pressing Alt+Up again carries /c on from
    // row 1 to row 0.
    QTest::keyClick(editor->listView(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(editor->text(), QStringLiteral("/a:/c:/b"));
    QCOMPARE(editor->listView()->currentIndex().row(), 1);
    QTest::keyClick(editor->listView(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(editor->text(), QStringLiteral("/c:/a:/b"));
    QVERIFY(!editor->moveUpAction->isEnabled());
    QTest::keyClick(editor->listView(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(editor->text(), QStringLiteral("/a:/c:/b"));
    QTest::keyClick(editor->listView(), Qt::Key_Delete);
    QCOMPARE(editor->text(), QStringLiteral("/a:/b"));
    // After /c is removed the current row is still 1, now /b, so Delete can simply be repeated.
    // The next press removes the last row and the current row falls back to /a, which the third
    // press removes.
    QCOMPARE(editor->listView()->currentIndex().row(), 1);
    QTest::keyClick(editor->listView(), Qt::Key_Delete);
    QTest::keyClick(editor->listView(), Qt::Key_Delete);
    QCOMPARE(editor->text(), QString());
    QVERIFY(!editor->removeEntryAction->isEnabled());
}

// Text put into one row is split at its colons. Here row 0 becomes /a, /b and ${X:-/c:/e}, which
// with /d makes four rows; the colons inside ${...} belong to the expansion and do not split.
void TestPathListEditor::entryEditedIntoSeveral()
{
    editor->setText(QStringLiteral("/a:/d"));
    QVERIFY(
        editor->model()->setData(editor->model()->index(0), QStringLiteral("/a:/b:${X:-/c:/e}")));
    QCOMPARE(editor->model()->rowCount(), 4);
    QCOMPARE(editor->text(), QStringLiteral("/a:/b:${X:-/c:/e}:/d"));
}

void TestPathListEditor::textAndListInStep()
{
    textEdit->setPlainText(QStringLiteral("/a:$PATH"));
    editor->attachTextEdit(textEdit);
    QCOMPARE(editor->model()->rowCount(), 2);

    textEdit->setPlainText(QStringLiteral("/a:$PATH:/b"));
    QCOMPARE(editor->model()->rowCount(), 3);
    QCOMPARE(rowText(2), QStringLiteral("/b"));

    // The other direction: an edit in the list is written back to the text, with the untouched
    // entries spelled as before.
    QVERIFY(editor->model()->setData(editor->model()->index(0), QStringLiteral("$HOME/x")));
    QCOMPARE(textEdit->toPlainText(), QStringLiteral("$HOME/x:$PATH:/b"));

    // An empty text gives no rows at all, not one empty entry.
    textEdit->clear();
    QCOMPARE(editor->model()->rowCount(), 0);
}

void TestPathListEditor::readOnlyListCanBeBrowsed()
{
    editor->setText(QStringLiteral("/a:$HOME/nowhere:/c"));
    editor->setReadOnly(true);
    focusList();
    editor->listView()->setCurrentIndex(editor->model()->index(0));
    QTest::keyClick(editor->listView(), Qt::Key_Down);
    QCOMPARE(editor->listView()->currentIndex().row(), 1);
    QVERIFY(marksOf(1) & PathListModel::Missing);
    // The arrow keys still move through the list, but keys that add, remove, move or edit an entry
    // must do nothing.
    for (const auto &key : {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::Key_Delete),
             QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_F2)})
        QTest::keySequence(editor->listView(), key);
    QCOMPARE(editor->text(), QStringLiteral("/a:$HOME/nowhere:/c"));
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QVERIFY(!(editor->model()->flags(editor->model()->index(0)) & Qt::ItemIsEditable));
    for (QAction *action : editor->actions())
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));

    // Row 1 is still the current one, so removing is possible again at once.
    editor->setReadOnly(false);
    QVERIFY(editor->addEntryAction->isEnabled());
    QVERIFY(editor->removeEntryAction->isEnabled());
}

void TestPathListEditor::browseAddsChosenFolder()
{
    const QString chosen = dir("odd $name `here`");
    QDir().mkpath(chosen);
    QStringList starts;
    QList<QWidget *> parents;
    // Records what it was asked, returns the folder on the first call and an empty path, as if
    // cancelled, on later ones.
    editor->setFolderChooser([&](QWidget *parent, const QString &start) {
        starts << start;
        parents << parent;
        return starts.size() == 1 ? chosen : QString();
    });
    editor->setText(QStringLiteral("$BIN:/nowhere"));
    focusList();
    editor->listView()->setCurrentIndex(editor->model()->index(0));
    QTest::keyClick(editor->listView(), Qt::Key_O, Qt::ControlModifier);
    // The chooser opens in the folder that the current entry leads to: $BIN gives the bin folder.
    QCOMPARE(starts, QStringList {dir("bin")});
    QCOMPARE(parents, QList<QWidget *> {editor});
    QCOMPARE(editor->model()->rowCount(), 3);
    // The folder is taken as it stands, not as something for the shell to expand.
    const QString entry = editor->model()->index(2).data(Qt::EditRole).toString();
    // The dollar sign and the back-quotes each get one backslash in the entry, while spaces stay
    // as they are. The missing mark below shows that the escaped text leads back to the real
    // folder.
    QCOMPARE(entry, dir("odd \\$name \\`here\\`"));
    QCOMPARE(int(marksOf(2)), 0);
    QCOMPARE(editor->listView()->currentIndex().row(), 2);

    // From a missing entry the chooser starts at home; cancelling adds nothing.
    editor->listView()->setCurrentIndex(editor->model()->index(1));
    QTest::keyClick(editor->listView(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(starts.last(), TestSupport::home());
    QCOMPARE(editor->model()->rowCount(), 3);
}

// PATH often names a hidden folder (~/.local/bin): the chooser lists and returns one.
void TestPathListEditor::chooserShowsHiddenFolders()
{
    QStringList listed;
    ModalAnswers answers;
    // Set up beforehand, because chooseFolder() does not return until its dialog is closed; this
    // code runs while that call waits.
    answers.then([&listed](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        // These object names belong to the dialog Qt draws itself. A native dialog of the platform
        // has no such children, and the test would fail here.
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(view);
        // The dialog lists the folder on a thread of its own.
        QDeadlineTimer deadline(ModalAnswers::deadlineMs / 2);
        // Stops at half of the deadline for answers, so that time remains to type the name and
        // close the dialog.
        while (!listed.contains(QLatin1String(".local")) && !deadline.hasExpired()) {
            QTest::qWait(10);
            listed.clear();
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        }
        // Typed: selectFile() leaves the name field alone while it has the focus.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->clear();
        QTest::keyClicks(name, QStringLiteral(".local"));
        QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog, yet a slot
        // If the name was not accepted, the dialog is still open and chooseFolder() would go on
        // waiting. Rejecting it lets the checks below report the failure.
        if (dialog->isVisible())
            dialog->reject();
    });
    const QString chosen = PathListEditor::chooseFolder(editor, TestSupport::home());
    QVERIFY2(listed.contains(QLatin1String(".local")), qPrintable(listed.join(QLatin1Char(' '))));
    // Canonical paths make symbolic links in the home directory irrelevant to the comparison.
    QCOMPARE(QFileInfo(chosen).canonicalFilePath(), QFileInfo(dir(".local")).canonicalFilePath());
    QVERIFY(answers.allAnswered());
}

void TestPathListEditor::everyCommandHasAShortcut()
{
    // A new command changes this count, so whoever adds one has to come here. The loop then asks
    // for a shortcut of its own and a tool tip that shows it.
    QCOMPARE(editor->actions().size(), 7);
    QList<QKeySequence> seen;
    for (QAction *action : editor->actions()) {
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
        QVERIFY(!seen.contains(action->shortcut()));
        seen << action->shortcut();
        QVERIFY(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)));
    }
    QCOMPARE(editor->listView()->accessibleName(), QStringLiteral("Entries"));
}

VUTRA_TEST_MAIN(TestPathListEditor)
#include "tst_pathlisteditor.moc"
