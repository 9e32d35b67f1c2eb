/*
 * Checks the modal watch from two sides. In the main process, answers are queued before a dialog
 * opens, because exec() and the static QMessageBox calls block until something closes them; the
 * recorded titles, texts and counts are compared afterwards. The Faults slots are meant to fail,
 * so the parent starts this same executable once per slot with --fault and looks for the exit code
 * and message in each child. Both modes pass through main, which sets up the watch before any test
 * runs.
 */
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

// The watch over modal widgets that every GUI test relies on: answers reach the widgets
// in order, nested ones included, and each kind of fault ends its test with the widget's
// class and title instead of leaving it waiting.
class TestModalAnswers : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrder();
    void leavesTheTestsOwnAlone();
    void faultsEndTheTest();
};

// One fault each; faultsEndTheTest runs them in processes of their own.
class Faults : public QObject
{
    Q_OBJECT

private slots:
    // No ModalAnswers exists here, so the box meets the watch with nothing queued.
    void unexpectedBox()
    {
        QMessageBox::warning(nullptr, QStringLiteral("Lost"), QStringLiteral("Nobody answers"));
    }

    void noAnswerLeft()
    {
        // One answer for two boxes: the first uses it up, and the second finds none.
        ModalAnswers answers({QMessageBox::Ok});
        QMessageBox::information(nullptr, QStringLiteral("First"), QStringLiteral("Answered"));
        QMessageBox::information(nullptr, QStringLiteral("Second"), QStringLiteral("One too many"));
    }

    void dialogLeftOpen()
    {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Left open"));
        ModalAnswers answers;
        // The answer is used but closes nothing, so exec() would wait forever without the
        // deadline.
        answers.then([](QWidget *) {});
        dialog.exec();
    }

    void stalledEventLoop()
    {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Stalled"));
        ModalAnswers answers;
        // Sleeping in the GUI thread keeps its timers and events from running, so the stall cannot
        // be noticed from this event loop. The 120 seconds are twice what the parent waits for a
        // child, so the sleep cannot simply run out and pass for a detected fault.
        answers.then([](QWidget *) { QThread::sleep(120); });
        dialog.exec();
    }
};

void TestModalAnswers::answersInOrder()
{
    QDialog outer;
    outer.setWindowTitle(QStringLiteral("Outer"));
    auto *ask = new QPushButton(QStringLiteral("Ask"), &outer);
    // No button has the value -1, so it would show that the question was never answered.
    int inner = -1;
    connect(ask, &QPushButton::clicked, &outer, [&] {
        inner = QMessageBox::question(&outer, QStringLiteral("Inner"), QStringLiteral("Go on?"));
    });

    ModalAnswers answers;
    // The box opens inside this action and is answered all the same.
    answers
        .then([ask](QWidget *widget) {
            // click() returns only once the inner box has closed. The second answer is therefore
            // used while the first is still running, and Outer is accepted after that.
            ask->click();
            qobject_cast<QDialog *>(widget)->accept();
        })
        .press(QMessageBox::No)
        .pressEvery(QMessageBox::Ok);
    QCOMPARE(outer.exec(), int(QDialog::Accepted));
    QCOMPARE(inner, int(QMessageBox::No));
    // pressEvery is not used up by one box: it answers both of these.
    QCOMPARE(QMessageBox::warning(nullptr, QStringLiteral("Later"), QStringLiteral("One")),
        QMessageBox::Ok);
    QCOMPARE(QMessageBox::warning(nullptr, QStringLiteral("Later"), QStringLiteral("Two")),
        QMessageBox::Ok);

    QCOMPARE(answers.titles(),
        QStringList({QStringLiteral("Outer"), QStringLiteral("Inner"), QStringLiteral("Later"),
            QStringLiteral("Later")}));
    // A plain QDialog has no message text and is recorded with an empty string, which keeps texts
    // in step with titles.
    QCOMPARE(answers.texts(),
        QStringList(
            {QString(), QStringLiteral("Go on?"), QStringLiteral("One"), QStringLiteral("Two")}));
    QCOMPARE(answers.answered(), 4);
    QCOMPARE(answers.unexpected(), 0);
    QVERIFY(answers.allAnswered());
}

void TestModalAnswers::leavesTheTestsOwnAlone()
{
    QDialog own;
    own.setWindowTitle(QStringLiteral("Own"));
    own.setModal(true);
    // show() does not block as exec() would, so this modal dialog stays open underneath while the
    // test goes on.
    own.show();

    ModalAnswers answers;
    answers.then([](QWidget *box) {
        // Escape closes a message box that has a single button.
        QTest::keyClick(box, Qt::Key_Escape);
        // The watch looks again before the box's event loop has ended, and finds the
        // test's own dialog on top.
        QTest::qWait(50);
    });
    QMessageBox::information(&own, QStringLiteral("Box"), QStringLiteral("Answered"));

    // The test's own dialog is neither recorded nor counted as unexpected, and it is still open.
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Box")});
    QCOMPARE(answers.unexpected(), 0);
    QVERIFY(own.isVisible());
}

void TestModalAnswers::faultsEndTheTest()
{
    // Each pair holds the slot to run and a part of the output it must produce. The slot name goes
    // to Qt Test as it stands, so renaming a slot in Faults means changing it here.
    const QList<QPair<QString, QString>> faults = {
        {QStringLiteral("unexpectedBox"),
            QStringLiteral("unexpected QMessageBox \"Lost\" (Nobody answers)")},
        {QStringLiteral("noAnswerLeft"),
            QStringLiteral("unexpected QMessageBox \"Second\" (One too many)")},
        {QStringLiteral("dialogLeftOpen"),
            QStringLiteral("QDialog \"Left open\" still open %1 ms after it appeared")
                .arg(ModalAnswers::deadlineMs)},
        {QStringLiteral("stalledEventLoop"),
            QStringLiteral("QDialog \"Stalled\" is open and the event loop has stopped running")},
    };
    // All at once: two of them take their deadlines to show.
    QList<QProcess *> children;
    for (const auto &fault : faults) {
        auto *child = new QProcess(this);
        // Merged, so that the message is found whichever stream it was written to.
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--fault"), fault.first});
        children << child;
    }
    // The children run side by side, so waiting for them in turn takes about as long as the
    // slowest, not the sum.
    for (int i = 0; i < faults.size(); ++i) {
        QProcess *child = children.at(i);
        const QString name = faults.at(i).first;
        if (!child->waitForFinished(60000)) {
            child->kill();
            child->waitForFinished();
            QFAIL(qPrintable(name + QStringLiteral(" did not end")));
        }
        const QString output = QString::fromUtf8(child->readAll());
        // qExec returns the number of failed functions, so one fault gives 1. NormalExit keeps a
        // crash from counting as a reported fault.
        QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 1,
            qPrintable(name + QStringLiteral(": ") + output));
        QVERIFY2(
            output.contains(faults.at(i).second), qPrintable(name + QStringLiteral(": ") + output));
    }
}

int main(int argc, char *argv[])
{
    TestSupport::isolateProcess();
    QApplication app(argc, argv);
    // Comes before the branch, so that the children are watched like the ordinary tests.
    TestSupport::watchModals();
    if (argc == 3 && qstrcmp(argv[1], "--fault") == 0) {
        Faults faults;
        // Qt Test does not know --fault, so it gets a rebuilt argument list: the program name and
        // the one slot to run.
        char *arguments[] = {argv[0], argv[2]};
        return QTest::qExec(&faults, 2, arguments);
    }
    TestModalAnswers tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_modalanswers.moc"
