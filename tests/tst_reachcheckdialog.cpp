// The "Check Where It Applies" command: what the shells really see, next to the
// prediction, in a table; the command is off the tool bar and says what it runs.

#include "app/eve.h"
#include "dialogs/reachcheckdialog.h"

#include "testsupport.h"

#include <QTableWidget>
#include <QTest>
#include <QToolBar>

// Tests the dialog directly with hand-made verdicts, and the command through the actionCheckReach
// of a real Eve window. Start-up files go into the test home first, because the check reads them
// and fills the table while the event loop runs. Each row is one context, with the prediction in
// column 2 and the observed result in column 3, so a test waits for isChecking() to turn false
// before it reads what was seen.
class TestReachCheckDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::resetSession(); }
    void showsWhatTheShellsSee();
    void commandSaysWhatItRuns();
    void commandPredictsEveryCheckedContext();
};

void TestReachCheckDialog::showsWhatTheShellsSee()
{
    const QString home = TestSupport::home();
    // Only .profile sets the variable and .bashrc sets nothing, so the two login contexts should
    // see "saved" and the new terminal should see no value.
    TestSupport::writeFile(home + QStringLiteral("/.profile"), "export VUTRA_REACH=saved\n");
    TestSupport::writeFile(home + QStringLiteral("/.bashrc"), "\n");
    ReachCheck::Request request;
    request.home = home;
    request.user = QStringLiteral("tester");
    request.shell = QStringLiteral("/bin/bash");
    request.names = QStringList {QStringLiteral("VUTRA_REACH")};
    // These verdicts are the predictions handed to the dialog; the shells' own answers come from
    // the files above.
    const Reach::Verdict yes {Reach::Answer::Yes, {}};
    const Reach::Verdict no {Reach::Answer::No, {}};
    ReachCheckDialog dialog(
        {{QStringLiteral("VUTRA_REACH"),
            {{Reach::Context::NewTerminal, no}, {Reach::Context::LoginShell, yes},
                {Reach::Context::ShLogin, yes}}}},
        request, home);
    QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 3);
    // The rows exist before the check ends; this wait keeps the event loop running so that the
    // results can arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isChecking(), 10000);
    const QStringList seen
        = {table->item(0, 3)->text(), table->item(1, 3)->text(), table->item(2, 3)->text()};
    QCOMPARE(seen,
        (QStringList {QStringLiteral("no: not set"), QStringLiteral("yes: saved"),
            QStringLiteral("yes: saved")}));
    QVERIFY(table->item(1, 2)->text().startsWith(QChar(0x2713)));
}

void TestReachCheckDialog::commandSaysWhatItRuns()
{
    Eve window;
    QVERIFY(window.actionCheckReach->statusTip().contains(QStringLiteral("start-up files")));
    QVERIFY(window.actionCheckReach->statusTip().contains(QStringLiteral("new terminal")));
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        QVERIFY(!bar->actions().contains(window.actionCheckReach));
}

void TestReachCheckDialog::commandPredictsEveryCheckedContext()
{
    // A new variable goes on top of ~/.bashrc, which only bash reads: an sh login
    // does not see it, and the prediction for it has to say so, as for the others.
    const QString home = TestSupport::home();
    TestSupport::writeFile(home + QStringLiteral("/.bashrc"), "\n");
    TestSupport::writeFile(home + QStringLiteral("/.profile"), "\n");
    Eve window;
    TestSupport::setRows(window.model,
        {TestSupport::makeRow(QStringLiteral("VUTRA_REACH"), QStringLiteral("saved"),
            EveModel::systemMarker(), {}, {}, QStringLiteral("local"), QStringLiteral("1"))});
    QStringList predicted;
    ModalAnswers answers;
    // Queued before trigger(), which does not return until the modal dialog is closed.
    answers.then([&predicted](QWidget *modal) {
        auto *dialog = qobject_cast<ReachCheckDialog *>(modal);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isChecking(), 10000);
        for (int row = 0; row < dialog->table()->rowCount(); ++row)
            predicted.append(dialog->table()->item(row, 2)->text());
        // Closes the dialog so that trigger() can return; the texts are already copied into
        // predicted.
        dialog->reject();
    });
    window.actionCheckReach->trigger();
    QVERIFY(answers.allAnswered());
    // A failed check inside the handler leaves only the handler, so this size check catches an
    // empty list before at(0) and at(2) index it.
    QCOMPARE(predicted.size(), 3);
    QVERIFY2(predicted.at(0).startsWith(QChar(0x2713)), qPrintable(predicted.at(0)));
    QVERIFY2(predicted.at(2).startsWith(QChar(0x2717)), qPrintable(predicted.at(2)));
}

VUTRA_TEST_MAIN(TestReachCheckDialog)
#include "tst_reachcheckdialog.moc"
