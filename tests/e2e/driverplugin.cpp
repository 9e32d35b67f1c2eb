// Drives the real executable from inside its own process, the way a user would:
// loaded as a Qt generic plugin (QT_QPA_GENERIC_PLUGINS), so the program under test
// carries no test hooks. It works on object names only.
//
// VUTRA_E2E_SCENARIO:
//   "add:NAME=VALUE"  Add a variable through the editor dialog, Save, answer the
//                     message box, Quit.
//   "dump"            Write "NAME<TAB>ORIGIN" per table row to VUTRA_E2E_OUTPUT, Quit.
// Anything unexpected ends the process with exit code 97, within seconds: a step
// that is not ready in time names the modal widget that is open instead.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// A step whose condition does not hold after this long has met something unexpected.
constexpr int stepDeadlineMs = 10000;

[[noreturn]] void fail(const QByteArray &why)
{
    std::fprintf(stderr, "e2e driver: %s\n", why.constData());
    std::fflush(stderr);
    std::_Exit(97);
}

QByteArray openModal()
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return "no modal widget";
    QString name = QStringLiteral("%1 \"%2\"")
                       .arg(QLatin1String(modal->metaObject()->className()), modal->windowTitle());
    if (const auto *box = qobject_cast<const QMessageBox *>(modal))
        name += QStringLiteral(" (%1)").arg(box->text());
    return name.toUtf8();
}

QMainWindow *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QMainWindow *>(w)) {
            if (window->objectName() == QLatin1String("MainWindow") && window->isVisible())
                return window;
        }
    }
    return nullptr;
}

// Runs each step once its condition holds; polls so that nested event loops of
// modal dialogs keep it going.
class Driver : public QObject
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit Driver(QList<Step> steps) : steps(std::move(steps))
    {
        connect(&timer, &QTimer::timeout, this, &Driver::poll);
        timer.start(20);
        waiting.start();
    }

private:
    void poll()
    {
        if (busy)
            return;
        if (steps.isEmpty()) {
            if (waiting.hasExpired(stepDeadlineMs))
                fail("the program did not end after the last step; open: " + openModal());
            return;
        }
        if (!steps.first().ready()) {
            if (waiting.hasExpired(stepDeadlineMs))
                fail("step " + QByteArray::number(done + 1) + " not ready after "
                    + QByteArray::number(stepDeadlineMs) + " ms; open: " + openModal());
            return;
        }
        const Step step = steps.takeFirst();
        ++done;
        waiting.start();
        busy = true;
        // Acting may open a modal dialog and block here; polling continues inside it.
        QTimer::singleShot(0, this, [this, step] {
            busy = false;
            step.act();
        });
    }

    QList<Step> steps;
    QTimer timer;
    QElapsedTimer waiting; // since the last step was taken
    int done = 0;
    bool busy = false;
};

template<typename T> T *child(QWidget *parent, const char *name)
{
    T *w = parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!w)
        fail(name);
    return w;
}

QAction *action(const char *name)
{
    return child<QAction>(mainWindow(), name);
}

bool modalNamed(const char *name)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() && modal->objectName() == QLatin1String(name);
}

bool messageBoxTitled(const QString &title)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->windowTitle() == title;
}

QList<Driver::Step> addScenario(const QString &name, const QString &value)
{
    return {
        {[] { return mainWindow() != nullptr; },
            [] {
                action("actionAdd")->trigger();
            }},
        {[] { return modalNamed("uEditor"); },
            [name, value] {
                QWidget *editor = QApplication::activeModalWidget();
                QTest::keyClicks(child<QLineEdit>(editor, "variableEdit"), name);
                QTest::keyClicks(child<QPlainTextEdit>(editor, "valueEdit"), value);
                QAbstractButton *ok
                    = child<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok);
                if (!ok->isEnabled())
                    fail("OK stayed disabled in the editor");
                ok->click();
            }},
        {[] { return !QApplication::activeModalWidget(); },
            [] {
                action("actionSave")->trigger();
            }},
        {[] { return messageBoxTitled(QStringLiteral("Changes were saved")); },
            [] {
                qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                    ->button(QMessageBox::Ok)
                    ->click();
            }},
        {[] { return !QApplication::activeModalWidget(); },
            [] {
                action("actionQuit")->trigger();
            }},
    };
}

QList<Driver::Step> dumpScenario(const QString &output)
{
    return {
        {[] { return mainWindow() != nullptr; },
            [output] {
                QAbstractItemModel *model = child<QTableView>(mainWindow(), "tableView")->model();
                QFile file(output);
                if (!file.open(QIODevice::WriteOnly))
                    fail("cannot write the dump");
                // The Origin as the model holds it: the table shows "~" for the home.
                for (int row = 0; row < model->rowCount(); ++row) {
                    file.write(model->index(row, 0).data().toString().toUtf8() + '\t'
                        + model->index(row, 2).data(Qt::EditRole).toString().toUtf8() + '\n');
                }
                file.close();
                action("actionQuit")->trigger();
            }},
    };
}

} // namespace

class DriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driverplugin.json")
public:
    QObject *create(const QString &, const QString &) override
    {
        const QString scenario = qEnvironmentVariable("VUTRA_E2E_SCENARIO");
        QList<Driver::Step> steps;
        if (scenario.startsWith(QLatin1String("add:"))) {
            const QString assignment = scenario.mid(4);
            const int eq = assignment.indexOf(QLatin1Char('='));
            steps = addScenario(assignment.left(eq), assignment.mid(eq + 1));
        } else if (scenario == QLatin1String("dump")) {
            steps = dumpScenario(qEnvironmentVariable("VUTRA_E2E_OUTPUT"));
        } else {
            fail("unknown scenario");
        }
        return new Driver(steps);
    }
};

#include "driverplugin.moc"
