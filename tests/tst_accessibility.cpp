#include "app/eve.h"
#include "dialogs/preferencesdialog.h"
#include "dialogs/restoredialog.h"
#include "dialogs/ueditor.h"
#include "model/evemodel.h"

#include "testsupport.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

enum class Window { Main, EditorNew, EditorEdit, PreferencesUser, PreferencesRoot, Restore };

// The name a screen reader announces: the accessible name, or what Qt derives from
// the widget's text, its label buddy or its group box.
QString spokenName(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A short, stable name for a widget in a focus path: the object name, or the text of
// a button box's button.
QString label(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
        return widget->objectName();
    auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (button && !button->text().isEmpty())
        return button->text().remove(QLatin1Char('&'));
    return QString::fromLatin1(widget->metaObject()->className());
}

} // namespace

Q_DECLARE_METATYPE(Window)

// Names for assistive technology, and work from the keyboard alone.
class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsHaveNames_data();
    void controlsHaveNames();
    void editorLabelsNameTheirFields();
    void tabOrder_data();
    void tabOrder();
    void editorFromKeyboard_data();
    void editorFromKeyboard();
    void everyCommandIsInAMenu();
    void everyCommandHasAKey();
    void textsFit_data();
    void textsFit();

private:
    // Builds and shows the window under test; the main window is always there.
    QWidget *open(Window which);

    std::unique_ptr<Eve> window;
    std::unique_ptr<QWidget> dialog;
};

void TestAccessibility::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestAccessibility::init()
{
    TestSupport::resetSession();
    TestSupport::setEnvironment({QStringLiteral("EDITOR=vi"), QStringLiteral("PATH=/bin")});
    TestSupport::writeFile(TestSupport::home() + QStringLiteral("/.profile"), "");
    window = std::make_unique<Eve>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestAccessibility::cleanup()
{
    dialog.reset();
    window.reset();
}

QWidget *TestAccessibility::open(Window which)
{
    EveModel *model = window->model;
    switch (which) {
    case Window::Main:
        return window.get();
    case Window::EditorNew:
        dialog = std::make_unique<uEditor>(window.get(), uEditor::Mode::New, model->isRoot);
        break;
    case Window::EditorEdit: {
        // EDITOR by name: the kept variables of the test process (the sanitizers'
        // options, say) may sort before it.
        int row = 0;
        while (row < model->rows->size()
            && model->rows->at(row).at(Column::Variable) != QLatin1String("EDITOR"))
            ++row;
        if (row == model->rows->size())
            qFatal("the environment of init() has no EDITOR");
        const QAbstractItemModel *shown = window->tableView->model();
        for (int r = 0; r < shown->rowCount(); ++r) {
            if (shown->index(r, Column::Variable).data().toString() == QLatin1String("EDITOR"))
                window->tableView->selectRow(r);
        }
        dialog = std::make_unique<uEditor>(
            window.get(), uEditor::Mode::Edit, model->isRoot, model->rows->at(row));
        break;
    }
    case Window::PreferencesUser:
    case Window::PreferencesRoot:
        // Two entries in each list, so that Up, Down and Remove can all come into play.
        model->isRoot = which == Window::PreferencesRoot;
        model->systemFiles
            = QStringList {QStringLiteral("/etc/profile"), QStringLiteral("/etc/bash.bashrc")};
        model->userFiles = QStringList {TestSupport::home() + QStringLiteral("/.bashrc"),
            TestSupport::home() + QStringLiteral("/.profile")};
        dialog = std::make_unique<preferencesDialog>(window.get(), model);
        break;
    case Window::Restore: {
        // One version kept, so that Restore is enabled.
        BackupStore::Version version;
        version.path = TestSupport::home() + QStringLiteral("/.profile");
        version.variables = QStringList {QStringLiteral("EDITOR")};
        QString error;
        if (!BackupStore().keep(version, "export EDITOR=vi\n", &error))
            qWarning("no version kept: %s", qPrintable(error));
        dialog = std::make_unique<RestoreDialog>(window.get(), BackupStore());
        break;
    }
    }
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("dialog did not become active");
    return dialog.get();
}

void TestAccessibility::controlsHaveNames_data()
{
    QTest::addColumn<Window>("which");
    QTest::newRow("main window") << Window::Main;
    QTest::newRow("editor, new") << Window::EditorNew;
    QTest::newRow("editor, edit") << Window::EditorEdit;
    QTest::newRow("preferences, root") << Window::PreferencesRoot;
    QTest::newRow("restore") << Window::Restore;
}

void TestAccessibility::controlsHaveNames()
{
    QFETCH(Window, which);
    QWidget *top = open(which);
    QStringList unnamed;
    int controls = 0;
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        // Buttons count even without focus: the tool bar's are icons only.
        const bool control
            = widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(widget);
        // The table's corner button only selects all rows, which a single-selection
        // table ignores; it is no command of the program.
        if (!control || !widget->isVisibleTo(top) || widget->inherits("QTableCornerButton"))
            continue;
        ++controls;
        if (spokenName(widget).trimmed().isEmpty())
            unnamed << label(widget);
    }
    QVERIFY(controls > 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

void TestAccessibility::editorLabelsNameTheirFields()
{
    uEditor editor(window.get(), uEditor::Mode::New, false);
    const QList<QPair<QLabel *, QWidget *>> pairs = {{editor.label, editor.variableEdit},
        {editor.label_2, editor.valueEdit}, {editor.descript_label, editor.descriptEdit}};
    for (const auto &pair : pairs) {
        QCOMPARE(pair.first->buddy(), pair.second);
        QVERIFY(!pair.second->accessibleName().isEmpty());
    }
}

void TestAccessibility::tabOrder_data()
{
    QTest::addColumn<Window>("which");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("path");

    // Disabled controls are passed over: OK before the first change, the name of an
    // existing variable, the scope for a user other than root, Up on the first entry.
    QTest::newRow("editor, new") << Window::EditorNew << QStringLiteral("valueEdit")
                                 << QStringList {QStringLiteral("listCheck"),
                                        QStringLiteral("descriptEdit"), QStringLiteral("vipCheck"),
                                        QStringLiteral("Cancel"), QStringLiteral("variableEdit"),
                                        QStringLiteral("valueEdit")};
    QTest::newRow("editor, edit") << Window::EditorEdit << QStringLiteral("valueEdit")
                                  << QStringList {QStringLiteral("listCheck"),
                                         QStringLiteral("descriptEdit"), QStringLiteral("vipCheck"),
                                         QStringLiteral("Cancel"), QStringLiteral("valueEdit")};
    // The dialog itself takes the focus too (Return and Escape go to it). Entering a list
    // makes its first entry current, which enables Down and Remove.
    QTest::newRow("preferences, root")
        << Window::PreferencesRoot << QStringLiteral("Cancel")
        << QStringList {QStringLiteral("preferencesDialog"), QStringLiteral("systemFilesList"),
               QStringLiteral("systemDownButton"), QStringLiteral("systemAddButton"),
               QStringLiteral("systemRemoveButton"), QStringLiteral("userFilesList"),
               QStringLiteral("userDownButton"), QStringLiteral("userAddButton"),
               QStringLiteral("userRemoveButton"), QStringLiteral("Cancel")};
    QTest::newRow("restore") << Window::Restore << QStringLiteral("versionList")
                             << QStringList {QStringLiteral("diffView"), QStringLiteral("Restore"),
                                    QStringLiteral("Close"), QStringLiteral("versionList")};
    QTest::newRow("preferences, user")
        << Window::PreferencesUser << QStringLiteral("Cancel")
        << QStringList {QStringLiteral("preferencesDialog"), QStringLiteral("userFilesList"),
               QStringLiteral("userDownButton"), QStringLiteral("userAddButton"),
               QStringLiteral("userRemoveButton"), QStringLiteral("Cancel")};
}

void TestAccessibility::tabOrder()
{
    QFETCH(Window, which);
    QFETCH(QString, start);
    QFETCH(QStringList, path);
    QWidget *top = open(which);

    QWidget *first = nullptr;
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        if (label(widget) == start)
            first = widget;
    }
    QVERIFY(first);
    first->setFocus(Qt::OtherFocusReason);
    QCOMPARE(label(QApplication::focusWidget()), start);

    QStringList walked;
    for (int i = 0; i < path.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << label(QApplication::focusWidget());
    }
    QCOMPARE(walked, path);
}

void TestAccessibility::editorFromKeyboard_data()
{
    QTest::addColumn<Window>("which");
    QTest::addColumn<QStringList>("keys"); // "<Tab>", "<Space>", "<Return>" or text to type
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // The new editor opens on Cancel; Tab leads to the name, then to the value, where
    // Return accepts.
    QTest::newRow("new") << Window::EditorNew
                         << QStringList {QStringLiteral("<Tab>"), QStringLiteral("PAGER"),
                                QStringLiteral("<Tab>"), QStringLiteral("less"),
                                QStringLiteral("<Return>")}
                         << QStringLiteral("PAGER") << QStringLiteral("less");
    // Return outside the text fields presses the default button, OK.
    QTest::newRow("edit") << Window::EditorEdit
                          << QStringList {QStringLiteral("<Tab>"), QStringLiteral("<Tab>"),
                                 QStringLiteral("<Tab>"), QStringLiteral("<Space>"),
                                 QStringLiteral("<Return>")}
                          << QStringLiteral("EDITOR") << QStringLiteral("vi");
}

void TestAccessibility::editorFromKeyboard()
{
    QFETCH(Window, which);
    QFETCH(QStringList, keys);
    QFETCH(QString, name);
    QFETCH(QString, value);
    auto *editor = static_cast<uEditor *>(open(which));
    QPushButton *ok = editor->buttonBox->button(QDialogButtonBox::Ok);

    for (const QString &key : keys) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // A focused button would take Return for itself; anywhere else it goes to OK.
        if (!qobject_cast<QPushButton *>(focus))
            QVERIFY(ok->isDefault());
        if (key == QLatin1String("<Tab>"))
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (key == QLatin1String("<Space>"))
            QTest::keyClick(focus, Qt::Key_Space);
        else if (key == QLatin1String("<Return>"))
            QTest::keyClick(focus, Qt::Key_Return);
        else
            QTest::keyClicks(focus, key);
    }
    QCOMPARE(editor->result(), int(QDialog::Accepted));
    QCOMPARE(editor->variableEdit->text(), name);
    QCOMPARE(editor->valueEdit->toPlainText(), value);
}

void TestAccessibility::everyCommandIsInAMenu()
{
    // The table keeps Tab to itself, so the tool bar is for the mouse: every command
    // has to be reachable through the menu bar as well.
    QList<QAction *> inMenus;
    for (QAction *menuAction : window->menubar->actions()) {
        QVERIFY2(menuAction->text().contains(QLatin1Char('&')), qPrintable(menuAction->text()));
        if (QMenu *menu = menuAction->menu())
            inMenus += menu->actions();
    }
    for (QAction *action : window->toolBar->actions() + window->tableView->actions()) {
        if (!action->isSeparator())
            QVERIFY2(inMenus.contains(action), qPrintable(action->objectName()));
    }
}

void TestAccessibility::everyCommandHasAKey()
{
    const QStringList faults
        = TestSupport::unreachableCommands({window->menuFile, window->menuEdit});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestAccessibility::textsFit_data()
{
    controlsHaveNames_data();
}

void TestAccessibility::textsFit()
{
    QFETCH(Window, which);
    QWidget *top = open(which);
    QStringList cut = TestSupport::cutTexts(top);
    if (which == Window::Main)
        cut += TestSupport::cutStatusTips(window.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

VUTRA_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
