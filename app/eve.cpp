#include "app/eve.h"

#include "app/integration/vutraintegration.h"
#include "model/evemodel.h"
#include "model/settingskeys.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QSet>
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
    connect(actionCheckReach, &QAction::triggered, this, &Eve::checkWhereItApplies);
}

Eve::~Eve()
{
    delete model;
}

void Eve::reportUnreadableFiles()
{
    // One box for each file, however often and under whatever names the lists hold
    // it: a start must not turn into a row of identical boxes.
    QSet<QString> reported;
    for (const QString &name : model->unreadableFiles()) {
        const QFileInfo info(name);
        QString file = info.canonicalFilePath();
        if (file.isEmpty())
            file = QDir::cleanPath(info.absoluteFilePath());
        if (reported.contains(file))
            continue;
        reported.insert(file);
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

struct ColumnWidth
{
    int column;
    int defaultWidth;
};

constexpr ColumnWidth columnWidths[] = {
    {Column::Variable, 230},
    {Column::Value, 200},
    {Column::Origin, 90},
    {Column::Description, 870},
};

} // namespace

void Eve::readSettings()
{
    QSettings settings;
    settings.beginGroup(SettingsKeys::mainWindowGroup());
    resize(settings.value(SettingsKeys::size(), QSize(935, 650)).toSize());
    restoreState(settings.value(SettingsKeys::state()).toByteArray(), 0);
    settings.endGroup();

    settings.beginGroup(SettingsKeys::tableViewGroup());
    for (const ColumnWidth &c : columnWidths) {
        const int width = settings.value(SettingsKeys::columnWidth(c.column)).toInt();
        tableView->setColumnWidth(c.column, width < 1 ? c.defaultWidth : width);
    }
    settings.endGroup();
}

void Eve::writeSettings()
{
    QSettings settings;
    settings.beginGroup(SettingsKeys::mainWindowGroup());
    settings.setValue(SettingsKeys::size(), size());
    settings.setValue(SettingsKeys::state(), saveState(0));
    settings.endGroup();

    settings.beginGroup(SettingsKeys::tableViewGroup());
    for (const ColumnWidth &c : columnWidths)
        settings.setValue(SettingsKeys::columnWidth(c.column), tableView->columnWidth(c.column));
    settings.endGroup();
}

void Eve::resort()
{
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}
