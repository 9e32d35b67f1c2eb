#pragma once

// What the tests of the window side add to the isolated session of testsession.h:
// rows put straight into a model, and answers to modal widgets.

#include "model/evemodel.h"
#include "testsession.h"

#include <QByteArray>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMainWindow;
class QMenu;

// Answers modal dialogs and message boxes as they open, in order; the most recently
// created answerer that is still alive answers. Modal widgets that were open before it
// was created are the test's own, and it leaves them alone. Every other modal widget has
// a deadline: one still open ModalAnswers::deadlineMs after it appeared, or one that
// appears when no answer is left, is closed and fails the running test with its class
// and title. A modal widget that runs its own event loop while no answerer lives fails
// the same way, so a fault ends a test within seconds instead of leaving it waiting.
class ModalAnswers : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *)>;

    static constexpr int deadlineMs = 5000;

    ModalAnswers();
    explicit ModalAnswers(const QList<QMessageBox::StandardButton> &buttons);
    ~ModalAnswers() override;

    // Presses this button of the next message box (Escape if it has none such).
    ModalAnswers &press(QMessageBox::StandardButton button);
    // Runs an action on the next modal widget (a dialog, say). It runs from the event
    // loop, not inside the watch, so it may open further modal widgets.
    ModalAnswers &then(Action action);
    // Presses this button in every message box after the listed answers, for callers
    // that only collect the texts of the boxes.
    ModalAnswers &pressEvery(QMessageBox::StandardButton button);

    int answered() const { return seenTitles.size() - unexpectedCount; }
    int unexpected() const { return unexpectedCount; }
    bool allAnswered() const { return pending.isEmpty(); }
    QStringList titles() const { return seenTitles; }
    QStringList texts() const { return seenTexts; }
    QString lastText() const { return seenTexts.value(seenTexts.size() - 1); }

private:
    friend class ModalWatch;
    bool openBefore(const QWidget *modal) const;
    // Takes a newly opened modal widget; false when no answer was left for it.
    bool answer(QWidget *modal);

    QList<QPointer<QWidget>> testsOwn;
    QList<Action> pending;
    Action fallback;
    QStringList seenTitles;
    QStringList seenTexts;
    int unexpectedCount = 0;
};

namespace TestSupport {

// Starts the process's watch over modal widgets; VUTRA_TEST_MAIN calls it once the
// application object exists, and every ModalAnswers makes sure it runs.
void watchModals();
// Gives the event loop the turns that end animations Qt left without a parent;
// VUTRA_TEST_MAIN calls it after the last test.
void endOrphanedAnimations();

// The entries of `menus` that neither a shortcut nor a mnemonic reaches, and the
// mnemonics two entries of one menu share; empty when every command has its key.
QStringList unreachableCommands(const QList<QMenu *> &menus);

// The texts that `top` and the widgets in it, as they are laid out now, show cut
// short: a button or a label narrower than its text, a wrapped label lower than its
// lines, a field's hint that does not fit, a header narrower than its title, a sentence
// running off the side of a text view, a tool bar entry pushed off the bar. Each with
// the widget's name; empty when every text fits.
QStringList cutTexts(QWidget *top);
// The status tips of `window`'s actions that its status bar cuts off at its default
// width.
QStringList cutStatusTips(QMainWindow *window);
// The mnemonics that two buttons or labels of `top`, or two titles of its menu bar,
// share.
QStringList sharedMnemonics(QWidget *top);

// Replaces the model's rows inside one model reset, the way its own loads do, so that
// a test starts from exactly the table it needs.
inline void setRows(EveModel *model, const VariableRows &rows)
{
    struct Access : EveModel
    {
        static void set(EveModel *model, const VariableRows &rows)
        {
            // Protected members named through a derived class may be called on any model.
            void (QAbstractItemModel::*begin)() = &Access::beginResetModel;
            void (QAbstractItemModel::*end)() = &Access::endResetModel;
            (model->*begin)();
            *model->rows = rows;
            (model->*end)();
        }
    };
    Access::set(model, rows);
}

// A row with the seven columns, Origin "System" and Scope "local" unless given.
inline VariableRow makeRow(const QString &name, const QString &value,
    const QString &origin = EveModel::systemMarker(), const QString &description = QString(),
    const QString &vip = QString(), const QString &scope = QStringLiteral("local"),
    const QString &modified = QString())
{
    return {name, value, origin, description, scope, vip, modified};
}

} // namespace TestSupport

// Like QTEST_MAIN, with the session isolated before the application exists.
#define VUTRA_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestSupport::isolateProcess();                                                             \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestSupport::watchModals();                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failures = QTest::qExec(&tc, argc, argv);                                        \
        TestSupport::endOrphanedAnimations();                                                      \
        return failures;                                                                           \
    }
