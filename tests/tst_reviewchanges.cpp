/*
 * Opens the review with Ctrl+D in a real Eve window, takes the dialog's text, closes it with
 * Escape and compares that text with the rows set up before. Each test gets its own window, whose
 * model is pointed at .bashrc in the test home.
 */
#include "app/eve.h"

#include "dialogs/reviewchangesdialog.h"
#include "model/evemodel.h"

#include "testsupport.h"

#include <QApplication>
#include <QTest>

#include <memory>

using TestSupport::makeRow;

// Review Changes...: what Save would write, shown before it does, with nothing written.
class TestReviewChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsWhatSaveWouldDo();
    void nothingToSave();

private:
    QString review();

    std::unique_ptr<Eve> window;
    QString bashrc;
};

void TestReviewChanges::init()
{
    // Comes before the window is built, as an EveModel loads the session's variables when it is
    // constructed.
    TestSupport::resetSession();
    window = std::make_unique<Eve>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    bashrc = TestSupport::home() + "/.bashrc"_s;
    window->model->localFile = bashrc;
}

void TestReviewChanges::cleanup()
{
    window.reset();
}

QString TestReviewChanges::review()
{
    QString text;
    ModalAnswers answers;
    // If the cast fails, QVERIFY returns from this handler only and text stays empty.
    answers.then([&](QWidget *widget) {
        auto *dialog = qobject_cast<ReviewChangesDialog *>(widget);
        QVERIFY(dialog);
        text = dialog->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // The caller may just have closed a message box, and the Ctrl+D shortcut needs an active
    // window.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window->tableView, Qt::Key_D, Qt::ControlModifier);
    // QVERIFY expands to a plain return, which does not compile in a function that returns a
    // QString; the lambda gives it a void function to leave.
    [&] {
        QVERIFY(answers.allAnswered());
    }();
    return text;
}

void TestReviewChanges::showsWhatSaveWouldDo()
{
    const QByteArray file = "# mine\nexport EDITOR=vi\nexport GONE=1\n";
    TestSupport::writeFile(bashrc, file);
    // One row for each case: EDITOR changes from vi to nano, BROKEN holds a line break and is
    // refused, GONE is deleted below, and STAYS has no change.
    TestSupport::setRows(window->model,
        {makeRow("EDITOR"_s, "nano"_s, bashrc, "the editor"_s, QString(), "local"_s, "vi"_s),
            makeRow("BROKEN"_s, "a\nb"_s, EveModel::systemMarker(), QString(), QString(), "local"_s,
                "*"_s),
            makeRow("GONE"_s, "1"_s, bashrc), makeRow("STAYS"_s, "s"_s)});
    window->tableView->selectRow(2);
    QTest::keyClick(window->tableView, Qt::Key_Space);
    {
        // The block ends this object before review() creates its own, so two of them never wait
        // for dialogs at once.
        ModalAnswers answers({QMessageBox::Yes});
        window->actionDelete->trigger();
    }

    const QString text = review();
    QVERIFY2(text.contains("~/.bashrc"_s), qPrintable(text));
    QVERIFY2(text.contains("-export EDITOR=vi"_s) && text.contains("+export EDITOR=nano"_s),
        qPrintable(text));
    QVERIFY2(text.contains("-export GONE=1"_s), qPrintable(text));
    // Where each written variable will apply, as the editor says it.
    QVERIFY2(
        text.contains(QString::fromUtf8("EDITOR: Will apply to: new terminals \u2713 \u00b7 ")),
        qPrintable(text));
    QVERIFY2(text.contains("variables/EDITOR/description = the editor"_s), qPrintable(text));
    QVERIFY2(text.contains("What the save will report"_s), qPrintable(text));
    QVERIFY2(text.contains("Couldn't save variable BROKEN: its value holds a line break"_s),
        qPrintable(text));
    // Only a review: the file and the table are as they were.
    QCOMPARE(TestSupport::readFile(bashrc), file);
    QVERIFY(window->actionSave->isEnabled());
    // GONE is still a pending deletion, left for a real save to carry out.
    QCOMPARE(window->model->deletedRows->size(), 1);
}

void TestReviewChanges::nothingToSave()
{
    const QByteArray before = TestSupport::readFile(bashrc);
    // Neither row carries a change mark, so the message is the whole text of the dialog.
    TestSupport::setRows(window->model, {makeRow("A"_s, "1"_s), makeRow("B"_s, "2"_s)});
    QCOMPARE(review(), "Save would change nothing."_s);
    QCOMPARE(TestSupport::readFile(bashrc), before);
}

VUTRA_TEST_MAIN(TestReviewChanges)
#include "tst_reviewchanges.moc"
