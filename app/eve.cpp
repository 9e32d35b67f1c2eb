#include "app/eve.h"

#include "app/integration/vutraintegration.h"
#include "model/evemodel.h"

#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>

Eve::Eve(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowTitle(tr("Vutra environment variable editor"));
    setWindowIconText(tr("Vutra env editor"));

    actionSave->setIcon(QIcon::fromTheme(QStringLiteral("document-save"), QIcon()));
    actionReset->setIcon(QIcon::fromTheme(QStringLiteral("document-revert"), QIcon()));
    actionQuit->setIcon(QIcon::fromTheme(QStringLiteral("application-exit"), QIcon()));
    actionAdd->setIcon(QIcon::fromTheme(QStringLiteral("list-add"), QIcon()));
    actionDelete->setIcon(QIcon::fromTheme(QStringLiteral("list-remove"), QIcon()));
    actionEdit->setIcon(QIcon::fromTheme(QStringLiteral("document-properties"), QIcon()));
    actionPreferences->setIcon(QIcon::fromTheme(QStringLiteral("configure"), QIcon()));

    menubar->addMenu(new VutraHelpMenu(this));

    model = new EveModel(this);
    reportUnreadableFiles();
    model->setCriticalChangeConfirmation(
        [this](const QModelIndex &) { return confirmCriticalChange(); });
    tableView->setModel(model);

    header = tableView->horizontalHeader();
    for (int column : {Column::Scope, Column::Vip, Column::Modified})
        header->hideSection(column);
    header->setSectionResizeMode(QHeaderView::Interactive);

    readSettings();

    header->setDefaultAlignment(Qt::AlignLeft);
    header->setStretchLastSection(false);
    // The model names its orders the other way round: Descending shows A to Z.
    header->setSortIndicator(Column::Variable, Qt::DescendingOrder);
    model->sort(Column::Variable, Qt::DescendingOrder);

    tableView->addAction(actionAdd);
    tableView->addAction(actionDelete);
    tableView->addAction(actionEdit);
    tableView->setContextMenuPolicy(Qt::ActionsContextMenu);

    tableView->installEventFilter(this);

    modifiedFlag = false;

    setFocusProxy(tableView);
    tableView->setFocus(Qt::OtherFocusReason);
    activateWindow();

    connect(tableView, &QTableView::pressed, this, &Eve::checkModelIndex);
    connect(tableView, &QTableView::activated, this, &Eve::checkModelIndex);
    connect(model, &EveModel::dataChanged, this, &Eve::setModifiedFlagTrue);
    connect(actionAdd, &QAction::triggered, this, &Eve::insertRow);
    connect(actionDelete, &QAction::triggered, this, &Eve::removeRow);
    connect(model, &EveModel::disableDel, this, &Eve::disableModifications);
    connect(actionPreferences, &QAction::triggered, this, &Eve::showPreferencesDialog);
    connect(actionSave, &QAction::triggered, this, &Eve::save);
    connect(actionReset, &QAction::triggered, this, &Eve::reset);
    connect(actionRestore, &QAction::triggered, this, &Eve::showRestoreDialog);
    connect(actionEdit, &QAction::triggered, this, &Eve::showEditDialog);
}

Eve::~Eve()
{
    delete model;
}

void Eve::reportUnreadableFiles()
{
    for (const QString &name : model->unreadableFiles()) {
        QMessageBox box;
        box.setTextFormat(Qt::PlainText);
        box.setText(EveModel::tr("Couldn't open file: %1 !").arg(name));
        box.exec();
    }
}

bool Eve::confirmCriticalChange()
{
    return QMessageBox::warning(nullptr, EveModel::tr("Request of confirmation"),
               EveModel::tr("Really change the value of system variable?"),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        == QMessageBox::Yes;
}

namespace {

struct ColumnWidthKey
{
    int column;
    const char *key;
    int defaultWidth;
};

constexpr ColumnWidthKey columnWidthKeys[] = {
    {Column::Variable, "cVariableWidth", 230},
    {Column::Value, "cValueWidth", 200},
    {Column::Origin, "cOriginWidth", 90},
    {Column::Description, "cDescriptionWidth", 870},
};

} // namespace

void Eve::readSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    resize(settings.value(QStringLiteral("size"), QSize(935, 650)).toSize());
    restoreState(settings.value(QStringLiteral("state")).toByteArray(), 0);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("tableView"));
    for (const ColumnWidthKey &c : columnWidthKeys) {
        const int width = settings.value(QLatin1String(c.key)).toInt();
        tableView->setColumnWidth(c.column, width < 1 ? c.defaultWidth : width);
    }
    settings.endGroup();
}

void Eve::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("state"), saveState(0));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("tableView"));
    for (const ColumnWidthKey &c : columnWidthKeys)
        settings.setValue(QLatin1String(c.key), tableView->columnWidth(c.column));
    settings.endGroup();
}

void Eve::resort()
{
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}
