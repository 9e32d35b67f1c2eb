#include "app/eve.h"
#include "dialogs/restoredialog.h"
#include "model/evemodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

// The Restore command, driven from the keyboard as a user without a mouse would.

namespace {

const QString name = QStringLiteral("VUTRA_RESTORE");

QString userFile()
{
    return TestSupport::home() + QStringLiteral("/.bashrc");
}

RestoreDialog *restoreDialog(QWidget *widget)
{
    auto *dialog = qobject_cast<RestoreDialog *>(widget);
    if (!dialog)
        widget->close();
    return dialog;
}

} // namespace

class TestRestoreDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void restoreFromTheKeyboard();
    void escapeRestoresNothing();
    void nothingKeptYet();
    void failedRestoreSaysWhy();

private:
    // Saves VUTRA_RESTORE=value into the user's file through the window's model.
    void save(const QString &value);
    // Opens the File menu with Alt+F and chooses Restore... with its mnemonic.
    void chooseRestoreFromMenu();

    std::unique_ptr<Eve> window;
};

void TestRestoreDialog::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestRestoreDialog::init()
{
    TestSupport::resetSession();
    TestSupport::writeFile(userFile(), "# mine\nexport VUTRA_RESTORE=0\n");
    window = std::make_unique<Eve>();
    EveModel *model = window->model;
    model->isRoot = false;
    model->localFile = userFile();
    model->userFiles = QStringList {userFile()};
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestRestoreDialog::cleanup()
{
    window.reset();
}

void TestRestoreDialog::save(const QString &value)
{
    EveModel *model = window->model;
    TestSupport::setRows(model,
        {TestSupport::makeRow(name, value, userFile(), QString(), QString(), Scope::local(),
            QStringLiteral("modified"))});
    QVERIFY(model->saveChanges());
}

void TestRestoreDialog::chooseRestoreFromMenu()
{
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    QWidget *menu = QApplication::activePopupWidget();
    QVERIFY2(qobject_cast<QMenu *>(menu), "Alt+F opened no menu");
    QTest::keyClick(menu, Qt::Key_R);
}

// Alt+F, R opens the dialog on the newest version; Down picks the one before, its diff
// shows what a restore changes; Return restores it, after the question about the
// unsaved changes; the table is read again.
void TestRestoreDialog::restoreFromTheKeyboard()
{
    save(QStringLiteral("1"));
    save(QStringLiteral("2"));
    // An unsaved change, made as an edit in the table makes it; the restore's reload
    // drops it.
    TestSupport::setRows(window->model,
        {TestSupport::makeRow(QStringLiteral("VUTRA_UNSAVED"), QStringLiteral("x"))});
    QVERIFY(window->model->setData(window->model->index(0, Column::Value), QStringLiteral("y")));
    QVERIFY(window->actionSave->isEnabled());

    QString firstDiff;
    QString secondDiff;
    QString focused;
    QStringList listed; // the file and the variables of the chosen version
    ModalAnswers answers;
    answers
        .then([&](QWidget *widget) {
            RestoreDialog *dialog = restoreDialog(widget);
            if (!dialog)
                return;
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                  : QString();
            firstDiff = dialog->diffView->toPlainText();
            if (QTreeWidgetItem *item = dialog->versionList->currentItem())
                listed = QStringList {item->text(0), item->text(2)};
            QTest::keyClick(dialog->versionList, Qt::Key_Down);
            secondDiff = dialog->diffView->toPlainText();
            QTest::keyClick(dialog->versionList, Qt::Key_Return);
        })
        .press(QMessageBox::Yes);
    chooseRestoreFromMenu();
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), ModalAnswers::deadlineMs);
    QCOMPARE(answers.unexpected(), 0);

    QCOMPARE(focused, QStringLiteral("versionList"));
    QCOMPARE(listed, QStringList({userFile(), name}));
    // Newest first: the save of 2 replaced 1; the one before replaced 0.
    QVERIFY2(
        firstDiff.contains(QStringLiteral("\n-export VUTRA_RESTORE=2\n+export VUTRA_RESTORE=1\n")),
        qPrintable(firstDiff));
    QVERIFY2(
        secondDiff.contains(QStringLiteral("\n-export VUTRA_RESTORE=2\n+export VUTRA_RESTORE=0\n")),
        qPrintable(secondDiff));
    QVERIFY(secondDiff.startsWith(QStringLiteral("--- %1 (now)\n").arg(userFile())));
    QCOMPARE(answers.titles().value(1), QStringLiteral("Attention!"));

    QCOMPARE(TestSupport::readFile(userFile()), QByteArray("# mine\nexport VUTRA_RESTORE=0\n"));
    // Read again: the unsaved row is gone and nothing is pending.
    for (const VariableRow &row : qAsConst(*window->model->rows))
        QVERIFY(row.at(Column::Variable) != QLatin1String("VUTRA_UNSAVED"));
    QVERIFY(!window->actionSave->isEnabled());
    QVERIFY2(window->statusBar()->currentMessage().startsWith(
                 userFile() + QStringLiteral(" is back as it was before the save of ")),
        qPrintable(window->statusBar()->currentMessage()));
}

void TestRestoreDialog::escapeRestoresNothing()
{
    save(QStringLiteral("1"));
    const QByteArray saved = TestSupport::readFile(userFile());
    ModalAnswers answers;
    answers.then([](QWidget *widget) {
        if (RestoreDialog *dialog = restoreDialog(widget))
            QTest::keyClick(dialog->versionList, Qt::Key_Escape);
    });
    chooseRestoreFromMenu();
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), ModalAnswers::deadlineMs);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(TestSupport::readFile(userFile()), saved);
}

void TestRestoreDialog::nothingKeptYet()
{
    RestoreDialog dialog(window.get(), BackupStore());
    QCOMPARE(dialog.versionList->topLevelItemCount(), 0);
    QVERIFY(!dialog.restoreButton()->isEnabled());
    QVERIFY(dialog.diffView->toPlainText().startsWith(QStringLiteral("No versions are kept yet.")));
}

// A version that is damaged after the dialog listed it: the restore says so, and the
// file stays as it is.
void TestRestoreDialog::failedRestoreSaysWhy()
{
    save(QStringLiteral("1"));
    const QByteArray saved = TestSupport::readFile(userFile());
    ModalAnswers answers;
    answers
        .then([](QWidget *widget) {
            RestoreDialog *dialog = restoreDialog(widget);
            if (!dialog)
                return;
            const BackupStore::Version version = dialog->chosenVersion();
            TestSupport::writeFile(
                BackupStore().directory() + QLatin1Char('/') + version.id, "tampered");
            QTest::keyClick(dialog->versionList, Qt::Key_Return);
        })
        .press(QMessageBox::Ok);
    chooseRestoreFromMenu();
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), ModalAnswers::deadlineMs);
    QCOMPARE(answers.unexpected(), 0);
    QVERIFY2(
        answers.lastText().contains(QStringLiteral("damaged")), qPrintable(answers.lastText()));
    QCOMPARE(TestSupport::readFile(userFile()), saved);
}

VUTRA_TEST_MAIN(TestRestoreDialog)

#include "tst_restoredialog.moc"
