#pragma once

#include <QByteArray>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "testsession.h"

// Answers modal dialogs and message boxes as they open, in order. A modal widget
// that appears when no answer is left is rejected and counted, so a test fails
// instead of waiting for input.
class ModalAnswers : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *)>;

    ModalAnswers();
    explicit ModalAnswers(const QList<QMessageBox::StandardButton> &buttons);
    ~ModalAnswers() override;

    // Presses this button of the next message box (Escape if it has none such).
    ModalAnswers &press(QMessageBox::StandardButton button);
    // Runs an action on the next modal widget (a dialog, say).
    ModalAnswers &then(Action action);

    int answered() const { return seenTitles.size() - unexpectedCount; }
    int unexpected() const { return unexpectedCount; }
    bool allAnswered() const { return pending.isEmpty(); }
    QStringList titles() const { return seenTitles; }
    QStringList texts() const { return seenTexts; }
    QString lastText() const { return seenTexts.value(seenTexts.size() - 1); }

private:
    void poll();

    QList<Action> pending;
    QList<QPointer<QWidget>> handled;
    QStringList seenTitles;
    QStringList seenTexts;
    int unexpectedCount = 0;
    QTimer timer;
};

// Like QTEST_MAIN, with the session isolated before the application exists.
#define VUTRA_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestSupport::isolateProcess();                                                             \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
