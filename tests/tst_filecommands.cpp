/*
 * Drives the main window through Save, Reset, Preferences and closing, and checks the boxes shown,
 * the table, the status bar, the settings and the user's start-up file. init builds a new window
 * for each run and points its model at files under the test home. A test usually makes a pending
 * change, queues its replies in a ModalAnswers and only then triggers the action, because a modal
 * box holds up the call until it is answered. The pending row serves as a probe: a reload drops
 * it, so its presence tells whether one took place.
 */
#include "app/eve.h"
#include "dialogs/preferencesdialog.h"
#include "model/evemodel.h"
#include "profiles/systempaths.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// A name that neither the environment nor any start-up file has, so a reload drops it.
const QString pendingName = QStringLiteral("VUTRA_TEST_PENDING");

QString userFile()
{
    return TestSupport::home() + QStringLiteral("/.bashrc");
}

// A path that cannot be opened, for root too: its parent is a regular file.
QString unopenable(const QString &name)
{
    const QString blocker = TestSupport::home() + QStringLiteral("/blocker");
    TestSupport::writeFile(blocker, "not a directory\n");
    return blocker + QLatin1Char('/') + name;
}

// Turns an action on the Preferences dialog into one that a ModalAnswers queue can run on whatever
// widget appears. The action is captured by value because the returned lambda outlives this call.
ModalAnswers::Action withPreferences(std::function<void(preferencesDialog *)> action)
{
    return [action](QWidget *widget) {
        auto *dialog = qobject_cast<preferencesDialog *>(widget);
        // A different widget is closed, so that its modal loop ends and the test goes on to fail
        // in its own comparisons instead of hanging.
        if (!dialog) {
            widget->close();
            return;
        }
        action(dialog);
    };
}

// Makes a change in the dialog (drops the first user file) and presses OK.
void changeAndAccept(preferencesDialog *dialog)
{
    // The remove button works on the current row, so the row is chosen first. With the lists from
    // init this drops .bashrc and leaves .profile.
    dialog->userFilesList->setCurrentRow(0);
    dialog->userRemoveButton->click();
    dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveSucceeds();
    void saveFails();
    void reset_data();
    void reset();
    void unreadableFilesAreShown();
    void eachUnreadableFileShownOnce();

    void preferencesRejected_data();
    void preferencesRejected();
    void preferencesAcceptedUnmodified();
    void preferencesAcceptedModifiedCancel();
    void preferencesAcceptedModifiedOk_data();
    void preferencesAcceptedModifiedOk();

    void closeUnmodified();
    void closeModified_data();
    void closeModified();

private:
    // Appends one pending row, as an edit leaves it. With `saveable` false neither the
    // row's Origin nor the user's file can be opened.
    void addRow(bool saveable);
    // addRow, and the window told of the change as an edit tells it.
    void makePendingChange(bool saveable);
    // Tells whether a reload has happened since the row was added: true means the row is still in
    // the table.
    bool hasPendingRow() const;
    bool saveEnabled() const;
    bool windowStateStored() const;

    // Made anew by init and destroyed by cleanup, so no window state passes from one test to the
    // next.
    std::unique_ptr<Eve> window;
};

void TestFileCommands::initTestCase()
{
    // Closing the window under test must not end the test run.
    QApplication::setQuitOnLastWindowClosed(false);
}

// The session is reset and the start-up file written before the window is built, since a new
// window already loads its files.
void TestFileCommands::init()
{
    TestSupport::resetSession();
    TestSupport::writeFile(userFile(), "# user start-up file\n");
    window = std::make_unique<Eve>();
    EveModel *model = window->model;
    // These fields replace what the constructor found, so the results do not depend on the account
    // or the login shell that runs the tests. They must be set before a test saves or reloads.
    model->isRoot = false;
    model->shellType = Shell::Bash;
    model->home = TestSupport::home();
    model->localFile = userFile();
    model->globalFile = SystemPaths::bashBashrc();
    model->systemFiles = QStringList {SystemPaths::profile()};
    model->userFiles = QStringList {userFile(), TestSupport::home() + QStringLiteral("/.profile")};
    window->show();
}

// Qt Test calls this after a failed test too, so the old window is gone before init resets the
// session for the next one.
void TestFileCommands::cleanup()
{
    window.reset();
}

void TestFileCommands::addRow(bool saveable)
{
    EveModel *model = window->model;
    const QString origin = saveable ? EveModel::systemMarker() : unopenable(QStringLiteral("rc"));
    // The user's file must be blocked along with the Origin, or the save could still succeed by
    // writing there.
    if (!saveable)
        model->localFile = unopenable(QStringLiteral(".bashrc"));
    model->rows->append(VariableRow {pendingName, QStringLiteral("one"), origin, QString(),
        Scope::local(), QString(), QStringLiteral("*")});
    // Public and wrapped in a model reset; it finds no definition of the name.
    model->loadFromFiles();
}

void TestFileCommands::makePendingChange(bool saveable)
{
    addRow(saveable);
    EveModel *model = window->model;
    // addRow appends and its load adds no definition of the name, so the pending row is the last
    // one.
    const QModelIndex changed = model->index(model->rowCount() - 1, Column::Value);
    // Appending to rows does not tell the window that something was edited. This signal does, and
    // Save and Reset become enabled.
    emit model->dataChanged(changed, changed);
    // A failed check returns from this helper only. The test is marked as failed, but its
    // remaining steps still run.
    QVERIFY(saveEnabled());
}

bool TestFileCommands::hasPendingRow() const
{
    // qAsConst keeps the range loop from detaching the shared list, so looking at the rows does
    // not copy them.
    for (const VariableRow &row : qAsConst(*window->model->rows)) {
        if (row.at(Column::Variable) == pendingName)
            return true;
    }
    return false;
}

bool TestFileCommands::saveEnabled() const
{
    // Both actions should change together. If they differ the answer is false, and the warning in
    // the log tells that case from both being disabled.
    const bool save = window->actionSave->isEnabled();
    const bool reset = window->actionReset->isEnabled();
    if (save != reset)
        qWarning("Save and Reset differ");
    return save && reset;
}

// The window writes its size when it really closes, so the key shows whether a close was accepted.
// This relies on init starting without the key.
bool TestFileCommands::windowStateStored() const
{
    return QSettings().contains(QStringLiteral("MainWindow/size"));
}

void TestFileCommands::saveSucceeds()
{
    makePendingChange(true);
    QString statusAtBox;
    ModalAnswers answers;
    // The status bar is read while the box is still open, which proves that the message is set
    // before the box appears and not after it is dismissed.
    answers.then([this, &statusAtBox](QWidget *box) {
        statusAtBox = window->statusBar()->currentMessage();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    window->actionSave->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Changes were saved")});
    QCOMPARE(answers.lastText(),
        QStringLiteral("Changes were saved and will be applied after restarting a session!"));
    QCOMPARE(statusAtBox, QStringLiteral("Changes were saved successfully!"));
    QVERIFY(!saveEnabled());
    QVERIFY(hasPendingRow()); // no reload
    // The value must reach the file as an export line, since the model was set to Bash.
    QVERIFY(TestSupport::readFile(userFile()).contains("export VUTRA_TEST_PENDING=one"));
}

void TestFileCommands::saveFails()
{
    makePendingChange(false);
    // One box: that the save failed, and below it which file and the system's reason.
    bool onlyOk = false;
    QString details;
    ModalAnswers answers;
    // A failed check in here leaves only the lambda. The box would then stay unanswered by this
    // step.
    answers.then([&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        // standardButtons alone would miss a custom button, so the number of buttons is compared
        // as well.
        onlyOk = box->standardButtons() == QMessageBox::Ok && box->buttons().size() == 1;
        details = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });
    window->actionSave->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Attention!")});
    QCOMPARE(answers.lastText(), QStringLiteral("Unable to save changes - file access denied!"));
    QVERIFY(onlyOk);
    // The first line comes from the program and names the file and the variable; the last has the
    // form "path: reason".
    const QStringList lines = details.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0),
        QStringLiteral("Couldn't open file %1 for saving variable %2")
            .arg(window->model->localFile, pendingName));
    // The wording of the reason depends on the system, so it is enough that something follows the
    // path and the two characters ": ".
    QVERIFY2(lines.size() >= 2
            && lines.last().startsWith(window->model->localFile + QStringLiteral(": "))
            && lines.last().size() > window->model->localFile.size() + 2,
        qPrintable(details));
    // After a failed save the change is still in the table and still pending, so the user can try
    // again.
    QVERIFY(saveEnabled());
    QVERIFY(hasPendingRow());
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
}

void TestFileCommands::reset_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("resets");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    // Escape is not a button of the box, but dismissing the question must have the same effect as
    // No.
    QTest::newRow("Escape") << int(QMessageBox::Escape) << false;
}

void TestFileCommands::reset()
{
    QFETCH(int, answer);
    QFETCH(bool, resets);
    makePendingChange(true);
    ModalAnswers answers({QMessageBox::StandardButton(answer)});
    window->actionReset->trigger();

    QCOMPARE(answers.answered(), 1);
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Attention!")});
    QCOMPARE(answers.lastText(), QStringLiteral("Do you really want to reset?"));
    // Only Yes reloads. With the other answers the row, the enabled actions and the empty status
    // bar all stay as they were.
    QCOMPARE(hasPendingRow(), !resets);
    QCOMPARE(saveEnabled(), !resets);
    QCOMPARE(window->statusBar()->currentMessage(),
        resets ? QStringLiteral("All changes were reseted!") : QString());
    // Whatever the answer, a reset must not write to the start-up file.
    QCOMPARE(TestSupport::readFile(userFile()), QByteArray("# user start-up file\n"));
}

void TestFileCommands::unreadableFilesAreShown()
{
    // Unreadable for root too: a directory, and a FIFO, whose opening would block.
    const QString directory = SystemPaths::etcDir() + QStringLiteral("/profile.d");
    QVERIFY(QDir().mkpath(directory));
    const QString fifo = TestSupport::home() + QStringLiteral("/fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each list starts with one unreadable entry, so two boxes are due: the system file first,
    // then the user's.
    window->model->systemFiles = QStringList {directory, SystemPaths::profile()};
    window->model->userFiles = QStringList {fifo, userFile()};

    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButtons> buttons;
    QList<bool> parentless;
    // Used for each box about an unreadable file. It notes the box's properties before pressing
    // Ok, because the box may be gone by the time they are compared.
    auto answer = [&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        icons << box->icon();
        buttons << box->standardButtons();
        parentless << (box->parentWidget() == nullptr);
        box->button(QMessageBox::Ok)->click();
    };
    {
        // The enclosing block ends this queue before atStart is made, so each queue counts only
        // its own boxes.
        ModalAnswers answers;
        answers.press(QMessageBox::Yes).then(answer).then(answer);
        window->actionReset->trigger();

        QVERIFY(answers.allAnswered());
        QCOMPARE(answers.unexpected(), 0);
        // Entry 0 is the reset question, so mid(1) leaves the two file boxes.
        QCOMPARE(answers.texts().mid(1),
            QStringList({QStringLiteral("Couldn't open file: %1 !").arg(directory),
                QStringLiteral("Couldn't open file: %1 !").arg(fifo)}));
        QCOMPARE(answers.titles().mid(1), QStringList({QString(), QString()}));
        QCOMPARE(icons, QList<QMessageBox::Icon>({QMessageBox::NoIcon, QMessageBox::NoIcon}));
        QCOMPARE(buttons, QList<QMessageBox::StandardButtons>({QMessageBox::Ok, QMessageBox::Ok}));
        QCOMPARE(parentless, QList<bool>({true, true}));
    }
    // Unreadable files do not stop the reset from being reported as done.
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("All changes were reseted!"));

    // A new window tells of the files its first load could not read.
    QSettings().setValue(QStringLiteral("configFiles/system"), QStringList {directory});
    // The queue has to be ready before the window is built, because the box opens inside the
    // constructor.
    ModalAnswers atStart;
    atStart.then(answer);
    const Eve second;
    QVERIFY(atStart.allAnswered());
    QCOMPARE(atStart.unexpected(), 0);
    QCOMPARE(
        atStart.texts(), QStringList {QStringLiteral("Couldn't open file: %1 !").arg(directory)});
}

// The same unreadable file listed again and again, or under other names, gives one box
// at the start, not one for every entry.
void TestFileCommands::eachUnreadableFileShownOnce()
{
    const QString directory = SystemPaths::etcDir() + QStringLiteral("/profile.d");
    QVERIFY(QDir().mkpath(directory));
    const QString fifo = TestSupport::home() + QStringLiteral("/fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = TestSupport::home() + QStringLiteral("/link-to-fifo");
    QVERIFY(QFile::link(fifo, link));
    QSettings settings;
    settings.setValue(QStringLiteral("configFiles/system"), QStringList {directory, directory});
    // All five entries lead to one FIFO: three by the same path, one through a link and one
    // through "/./". Together they may give one box, which shows the path as first listed.
    settings.setValue(QStringLiteral("configFiles/bash"),
        QStringList {fifo, fifo, link, TestSupport::home() + QStringLiteral("/./fifo"), fifo});
    // Writes the lists out before another QSettings object in the new window reads them.
    settings.sync();

    // One answer for the directory and one for the FIFO. A third box would find the queue empty
    // and count as unexpected.
    ModalAnswers answers({QMessageBox::Ok, QMessageBox::Ok});
    const Eve second;
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.texts(),
        QStringList({QStringLiteral("Couldn't open file: %1 !").arg(directory),
            QStringLiteral("Couldn't open file: %1 !").arg(fifo)}));
}

void TestFileCommands::preferencesRejected_data()
{
    QTest::addColumn<int>("shell");
    QTest::addColumn<QString>("title");
    QTest::newRow("bash") << int(Shell::Bash) << QStringLiteral("User Config Files (bash)");
    QTest::newRow("csh family") << int(Shell::CshFamily)
                                << QStringLiteral("User Config Files (*csh)");
    QTest::newRow("other shell") << int(Shell::Other) << QStringLiteral("User Config Files");
}

void TestFileCommands::preferencesRejected()
{
    QFETCH(int, shell);
    QFETCH(QString, title);
    makePendingChange(true);
    // Changed before the dialog opens, because the title of the user list is chosen from the shell
    // type.
    window->model->shellType = shell;
    // Kept to show afterwards that removing an entry in the dialog does not reach the model when
    // Cancel is pressed.
    const QStringList userFiles = window->model->userFiles;

    QString shownTitle;
    ModalAnswers answers;
    answers.then(withPreferences([&shownTitle](preferencesDialog *dialog) {
        shownTitle = dialog->groupBox_2->title();
        dialog->userFilesList->setCurrentRow(0);
        dialog->userRemoveButton->click();
        dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
    }));
    window->actionPreferences->trigger();

    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Preferences")});
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(shownTitle, title);
    // Cancel must neither reload the table nor drop the pending change, so the row and the enabled
    // actions remain.
    QVERIFY(hasPendingRow());
    QVERIFY(saveEnabled());
    QCOMPARE(window->model->userFiles, userFiles);
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
}

void TestFileCommands::preferencesAcceptedUnmodified()
{
    // The row shows the reload by its absence.
    addRow(true);
    // addRow sends no dataChanged, so the window has nothing to save. That is what lets the new
    // settings apply without a question.
    QVERIFY(!saveEnabled());

    ModalAnswers answers;
    answers.then(withPreferences(changeAndAccept));
    window->actionPreferences->trigger();

    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Preferences")});
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(
        window->model->userFiles, QStringList {TestSupport::home() + QStringLiteral("/.profile")});
    QVERIFY(!hasPendingRow());
    QVERIFY(!saveEnabled());
    QCOMPARE(
        window->statusBar()->currentMessage(), QStringLiteral("New settings have been applied!"));
}

void TestFileCommands::preferencesAcceptedModifiedCancel()
{
    makePendingChange(true);
    bool okIsDefault = false;
    ModalAnswers answers;
    // The second step expects the question that follows the dialog. It closes any other widget, so
    // a wrong one cannot block the run.
    answers.then(withPreferences(changeAndAccept)).then([&okIsDefault](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        okIsDefault = box && box->defaultButton() == box->button(QMessageBox::Ok);
        if (box)
            box->button(QMessageBox::Cancel)->click();
        else
            widget->close();
    });
    window->actionPreferences->trigger();

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles(),
        (QStringList {QStringLiteral("Preferences"), QStringLiteral("Apply changes now?")}));
    QCOMPARE(answers.lastText(), QStringLiteral("Do you want to save data and apply changes now?"));
    QVERIFY(okIsDefault);
    QVERIFY(hasPendingRow());
    QVERIFY(saveEnabled());
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
    // The new lists are applied all the same.
    const QStringList newUserFiles {TestSupport::home() + QStringLiteral("/.profile")};
    QCOMPARE(window->model->userFiles, newUserFiles);
    // The model was set to Bash, so the list is stored under the bash key.
    QCOMPARE(QSettings().value(QStringLiteral("configFiles/bash")).toStringList(), newUserFiles);
}

void TestFileCommands::preferencesAcceptedModifiedOk_data()
{
    QTest::addColumn<bool>("saveable");
    QTest::newRow("save succeeds") << true;
    QTest::newRow("save fails") << false;
}

void TestFileCommands::preferencesAcceptedModifiedOk()
{
    QFETCH(bool, saveable);
    makePendingChange(saveable);
    ModalAnswers answers;
    // The last Ok fits both outcomes: it dismisses the box telling of the save as well as the one
    // telling that it failed.
    answers.then(withPreferences(changeAndAccept)).press(QMessageBox::Ok).press(QMessageBox::Ok);
    window->actionPreferences->trigger();

    QCOMPARE(answers.unexpected(), 0);
    const QStringList titles = answers.titles();
    QCOMPARE(titles.mid(0, 2),
        (QStringList {QStringLiteral("Preferences"), QStringLiteral("Apply changes now?")}));
    if (saveable) {
        // Exactly three boxes: the dialog, the question and the report of the save. The reload
        // adds none.
        QCOMPARE(titles.size(), 3);
        QCOMPARE(titles.at(2), QStringLiteral("Changes were saved"));
        QVERIFY(TestSupport::readFile(userFile()).contains("export VUTRA_TEST_PENDING=one"));
        // Reloaded: the table shows the environment and the new lists.
        QVERIFY(!hasPendingRow());
        QVERIFY(!saveEnabled());
        QCOMPARE(window->statusBar()->currentMessage(),
            QStringLiteral("New settings have been applied!"));
    } else {
        QCOMPARE(titles.last(), QStringLiteral("Attention!"));
        QCOMPARE(
            answers.lastText(), QStringLiteral("Unable to save changes - file access denied!"));
        // A reload would drop the change the user has just asked to save.
        QVERIFY(hasPendingRow());
        QVERIFY(saveEnabled());
        QVERIFY(window->statusBar()->currentMessage().isEmpty());
    }
}

void TestFileCommands::closeUnmodified()
{
    // Nothing is queued, but the object still records titles, so the empty list below proves that
    // no box was shown.
    ModalAnswers answers;
    QVERIFY(window->close());
    QCOMPARE(answers.titles(), QStringList());
    QVERIFY(!window->isVisible());
    QVERIFY(windowStateStored());
}

// closes and saved are separate because No closes without saving. A failed save gives neither,
// although the answer was Yes.
void TestFileCommands::closeModified_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveable");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true << true << true;
    QTest::newRow("Yes, save fails") << int(QMessageBox::Yes) << false << false << false;
    QTest::newRow("No") << int(QMessageBox::No) << true << true << false;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << true << false << false;
    QTest::newRow("Escape") << int(QMessageBox::Escape) << true << false << false;
}

void TestFileCommands::closeModified()
{
    QFETCH(int, answer);
    QFETCH(bool, saveable);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    makePendingChange(saveable);
    ModalAnswers answers({QMessageBox::StandardButton(answer)});
    // The failed save opens a second box, which needs an answer of its own before close can
    // return.
    if (!saveable)
        answers.press(QMessageBox::Ok);

    QCOMPARE(window->close(), closes);

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles().value(0), QStringLiteral("Changes are not saved!"));
    QCOMPARE(answers.texts().value(0),
        QStringLiteral("Do you want to save your changes?\n (Changes will be applied after "
                       "restarting a session)"));
    if (!saveable)
        QCOMPARE(
            answers.lastText(), QStringLiteral("Unable to save changes - file access denied!"));
    QCOMPARE(window->isVisible(), !closes);
    // A refused close must not store the window state, so the key and the visibility are both tied
    // to closes.
    QCOMPARE(windowStateStored(), closes);
    if (!closes)
        QVERIFY(saveEnabled());
    // When the save fails, the model's localFile is the blocked path, and this file must still
    // lack the export line.
    QCOMPARE(TestSupport::readFile(userFile()).contains("export VUTRA_TEST_PENDING=one"), saved);
}

VUTRA_TEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
