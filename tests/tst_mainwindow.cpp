/*
 * Builds real Eve windows and checks what the constructor leaves in them and what survives from
 * one window to the next. Two windows share nothing but QSettings, so a test that wants a stored
 * value writes it before it constructs Eve, and the round trip closes and destroys its first
 * window before it builds a second. Geometry that depends on layout is read only after the window
 * has been exposed.
 */
#include "app/eve.h"
#include "model/evemodel.h"

#include "testsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolBar>

// The main window as built: form, columns, menus, actions, and its stored state.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void construction();
    void contextMenuActions();
    void defaultState();
    void storedColumnWidths_data();
    void storedColumnWidths();
    void stateRoundTrip();
};

void TestMainWindow::init()
{
    // Qt Test calls init before every test function and again before each data row. The default
    // widths expected below hold only if no width stored by an earlier test is still there.
    TestSupport::resetSession();
    TestSupport::setEnvironment({QStringLiteral("BETA=2"), QStringLiteral("ALPHA=1")});
}

void TestMainWindow::construction()
{
    Eve window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Vutra environment variable editor"));
    QCOMPARE(window.windowIconText(), QStringLiteral("Vutra env editor"));

    QHeaderView *header = window.tableView->horizontalHeader();
    // Column values double as header sections, so their order counts: a column placed before Scope
    // is expected to show, Scope and those after it to be hidden.
    for (int column = 0; column < Column::Count; ++column)
        QCOMPARE(header->isSectionHidden(column), column >= Column::Scope);
    // Qt's base model answers with the row number here, so an invalid value means the model itself
    // leaves the rows unnumbered.
    QVERIFY(!window.tableView->verticalHeader()->model()->headerData(0, Qt::Vertical).isValid());
    QCOMPARE(header->sortIndicatorSection(), int(Column::Variable));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    const QList<QAction *> menus = window.menubar->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus.at(0)->text(), QStringLiteral("&File"));
    QCOMPARE(menus.at(1)->text(), QStringLiteral("&Edit"));
    QCOMPARE(menus.at(2)->text(), QStringLiteral("&Help"));

    // Nothing has been edited or selected yet, so just the actions that need neither are enabled.
    QVERIFY(!window.actionSave->isEnabled());
    QVERIFY(!window.actionReset->isEnabled());
    QVERIFY(!window.actionDelete->isEnabled());
    QVERIFY(!window.actionEdit->isEnabled());
    QVERIFY(window.actionAdd->isEnabled());
    QVERIFY(window.actionPreferences->isEnabled());
    QVERIFY(window.actionQuit->isEnabled());
    QCOMPARE(window.actionSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(window.actionAdd->shortcut(), QKeySequence(QStringLiteral("Ins")));
    QCOMPARE(window.actionDelete->shortcut(), QKeySequence(QStringLiteral("Del")));
    // With this context Del fires only while the focus is in the widget holding the action or in a
    // child of it, so other fields of the window keep the key for editing text.
    QCOMPARE(window.actionDelete->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    QCOMPARE(window.focusProxy(), static_cast<QWidget *>(window.tableView));
}

void TestMainWindow::contextMenuActions()
{
    Eve window;
    QCOMPARE(window.tableView->contextMenuPolicy(), Qt::ActionsContextMenu);
    // The list comparison covers order too, and the context menu shows the actions in this order.
    const QList<QAction *> expected = {window.actionAdd, window.actionDelete, window.actionEdit};
    QCOMPARE(window.tableView->actions(), expected);
}

void TestMainWindow::defaultState()
{
    Eve window;
    QCOMPARE(window.size(), QSize(935, 650));
    // Together 630 of the 935 pixels, which leaves at most 305 for Description.
    const int defaults[] = {200, 280, 150};
    for (int column = 0; column < 3; ++column)
        QCOMPARE(window.tableView->columnWidth(column), defaults[column]);

    // Shown, Description takes the rest of the default window, and not more.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int total = 0;
    for (int column = 0; column < 4; ++column)
        total += window.tableView->columnWidth(column);
    QVERIFY2(total <= window.tableView->viewport()->width(), qPrintable(QString::number(total)));
    QVERIFY(window.tableView->columnWidth(Column::Description) >= 120);
    // The allowance is 30 pixels: with a viewport 930 wide, totals from 900 to 930 pass, which
    // puts Description between 270 and 300.
    QVERIFY(total >= window.tableView->viewport()->width() - 30);
    QVERIFY(!window.tableView->horizontalScrollBar()->isVisible());
}

void TestMainWindow::storedColumnWidths_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << QVariant(0) << 150;
    QTest::newRow("negative") << QVariant(-5) << 150;
    QTest::newRow("not a number") << QVariant(QStringLiteral("wide")) << 150;
    // The smallest width taken as valid. The test raises it to the header's minimum before
    // comparing.
    QTest::newRow("one") << QVariant(1) << 1;
    QTest::newRow("stored") << QVariant(140) << 140;
}

void TestMainWindow::storedColumnWidths()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QSettings().setValue(QStringLiteral("tableView/cOriginWidth"), stored);
    Eve window;
    // The header never makes a section narrower than its minimum.
    expected = qMax(expected, window.tableView->horizontalHeader()->minimumSectionSize());
    QCOMPARE(window.tableView->columnWidth(Column::Origin), expected);
    // Variable has nothing stored, so a bad Origin width must not disturb its default.
    QCOMPARE(window.tableView->columnWidth(Column::Variable), 200);
}

void TestMainWindow::stateRoundTrip()
{
    QByteArray state;
    {
        Eve window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Size and widths all differ from the defaults, so a second window that ignored the
        // settings could not pass.
        window.resize(700, 500);
        window.tableView->setColumnWidth(Column::Variable, 111);
        window.tableView->setColumnWidth(Column::Description, 333);
        window.addToolBar(Qt::LeftToolBarArea, window.toolBar);
        state = window.saveState(0);
        QVERIFY(window.close());
    }
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("MainWindow/size")).toSize(), QSize(700, 500));
    QCOMPARE(settings.value(QStringLiteral("tableView/cVariableWidth")).toInt(), 111);
    // The size is stored but the position is not.
    QVERIFY(!settings.value(QStringLiteral("MainWindow/pos")).isValid());

    Eve again;
    QCOMPARE(again.size(), QSize(700, 500));
    QCOMPARE(again.tableView->columnWidth(Column::Variable), 111);
    QCOMPARE(again.tableView->columnWidth(Column::Description), 333);
    QCOMPARE(again.toolBarArea(again.toolBar), Qt::LeftToolBarArea);
}

VUTRA_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
