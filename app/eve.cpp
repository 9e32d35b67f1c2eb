#include "app/eve.h"

#include "app/deferredicons.h"
#include "app/integration/vutraintegration.h"
#include "app/pendingrowsproxy.h"
#include "app/previewicon.h"
#include "app/variablefilter.h"
#include "model/evemodel.h"
#include "model/settingskeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// What QStatusBar keeps clear of a message beside its permanent widgets: its margins,
// the gap before the first of them and the size grip, about 32 px in all; the rest
// errs on the side of giving a message the whole bar.
constexpr int statusBarMargins = 40;

// Paths are told apart by their ends: a narrow Origin column keeps the file name.
class MiddleElidingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

// A value whose definition cannot be edited as text is edited from its value in this
// session, which replaces the definition as a whole; the editor says why as it opens.
class ValueDelegate : public QStyledItemDelegate
{
public:
    ValueDelegate(QObject *parent, std::function<void(const QString &note)> noteShown)
        : QStyledItemDelegate(parent), noteShown(std::move(noteShown))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        const QString note = index.data(EveModel::WrittenNoteRole).toString();
        if (editor && !note.isEmpty()) {
            editor->setToolTip(note);
            noteShown(note);
        }
        return editor;
    }

private:
    std::function<void(const QString &)> noteShown;
};

} // namespace

Eve::Eve(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowTitle(tr("Vutra environment variable editor"));
    setWindowIconText(tr("Vutra env editor"));

    // Looked up in the icon themes when first drawn, as a menu opens, and not before
    // the table shows: that search, and the image plugins it loads, would otherwise be
    // most of what the start costs beyond a bare window. An icon no theme has is drawn
    // as none, as before.
    const struct
    {
        QAction *action;
        const char *themeName;
    } icons[] = {
        {actionSave, "document-save"},
        {actionReset, "document-revert"},
        {actionQuit, "application-exit"},
        {actionAdd, "list-add"},
        {actionDelete, "list-remove"},
        {actionEdit, "document-properties"},
        {actionPreferences, "configure"},
    };
    for (const auto &icon : icons)
        icon.action->setIcon(QIcon::fromTheme(QLatin1String(icon.themeName)));

    menubar->addMenu(new VutraHelpMenu(this));

    model = new EveModel(this);
    reportUnreadableFiles();
    model->setCriticalChangeConfirmation(
        [this](const QModelIndex &) { return confirmCriticalChange(); });
    pending = new PendingRowsProxy(model, this);
    // The first sort, before the filter and the view are attached: each of them would
    // otherwise lay out all rows twice, once in the order of the environment.
    // The model names its orders the other way round: Descending shows A to Z.
    pending->sort(Column::Variable, Qt::DescendingOrder);
    filter = new VariableFilter(this);
    filter->setSourceModel(pending);
    tableView->setModel(filter);
    tableView->setItemDelegateForColumn(Column::Origin, new MiddleElidingDelegate(tableView));
    tableView->setItemDelegateForColumn(
        Column::Value, new ValueDelegate(tableView, [this](const QString &note) {
            statusBar()->showMessage(
                note + QLatin1Char(' ') + tr("The edit replaces the value as a whole."));
        }));
    // Room for a row's mark from the start, so that the first mark moves no column.
    tableView->verticalHeader()->setMinimumWidth(
        tableView->verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("\u00d7*"))
        + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this));

    header = tableView->horizontalHeader();
    for (int column : {Column::Scope, Column::Vip, Column::Modified})
        header->hideSection(column);
    header->setSectionResizeMode(QHeaderView::Interactive);

    readSettings();

    header->setDefaultAlignment(Qt::AlignLeft);
    header->setStretchLastSection(false);
    // Unchanged from the header's own start, so it sorts nothing again.
    header->setSortIndicator(Column::Variable, Qt::DescendingOrder);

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

    connect(tableView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &Eve::currentRowChanged);
    filterEdit->installEventFilter(this);
    connect(filterEdit, &QLineEdit::textChanged, this, &Eve::filterChanged);
    connect(actionFilter, &QAction::triggered, this, &Eve::focusFilter);
    connect(actionReview, &QAction::triggered, this, &Eve::reviewChanges);
    // Read when the tool bar first draws it: a theme's icon loads the image plugins.
    // Either icon holds images, so it is never null.
    const QPointer<QWidget> window(this);
    actionReview->setIcon(DeferredIcons::icon(
        [window]() {
            const QString name = QStringLiteral("document-preview");
            if (QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
            return drawnPreviewIcon(window ? window->palette() : QApplication::palette());
        },
        true));

    history = new QUndoStack(this);
    connect(actionUndo, &QAction::triggered, this, &Eve::undo);
    connect(actionRedo, &QAction::triggered, this, &Eve::redo);
    connect(history, &QUndoStack::indexChanged, this, &Eve::updateUndoActions);
    connect(history, &QUndoStack::cleanChanged, this, &Eve::updateUndoActions);
    // Back where the last save or load left the table, there is nothing left to save.
    connect(history, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean != !modifiedFlag)
            setModifiedFlag(!clean);
    });
    connect(pending, &PendingRowsProxy::aboutToEditCell, this,
        [this] { beforeCellEdit = model->snapshot(); });
    connect(pending, &PendingRowsProxy::cellEdited, this, [this](const QModelIndex &edited) {
        const QString name = model->index(edited.row(), Column::Variable).data().toString();
        recordChange(tr("Edit %1").arg(name), beforeCellEdit, name);
    });

    rowCountLabel = new QLabel(this);
    statusBar()->addPermanentWidget(rowCountLabel);
    // The bar cuts a message off at the count: one too long to stand beside it takes
    // the whole bar, and the count comes back when the message ends.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &message) {
        const QStatusBar *bar = statusBar();
        const int room = bar->width() - rowCountLabel->sizeHint().width() - statusBarMargins;
        rowCountLabel->setVisible(bar->fontMetrics().horizontalAdvance(message) <= room);
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(filter, signal, this, &Eve::updateRowCount);
    connect(filter, &QAbstractItemModel::modelReset, this, &Eve::updateRowCount);
    connect(filter, &QAbstractItemModel::layoutChanged, this, &Eve::updateRowCount);
    updateRowCount();
}

QModelIndex Eve::modelIndex(const QModelIndex &shown) const
{
    if (shown.model() != filter)
        return QModelIndex();
    return pending->mapToSource(filter->mapToSource(shown));
}

QModelIndex Eve::shownIndex(const QModelIndex &modelIndex) const
{
    return filter->mapFromSource(pending->mapFromSource(modelIndex));
}

int Eve::currentModelRow() const
{
    const QModelIndex current = modelIndex(tableView->selectionModel()->currentIndex());
    return current.isValid() ? current.row() : -1;
}

Eve::~Eve()
{
    // The history signals as it clears; the actions it would update go first.
    history->disconnect(this);
    // The view and the proxies go before the model they show.
    tableView->setModel(nullptr);
    delete filter;
    delete pending;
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

// Together with Description's share they fit the default window; Description takes
// what is left once the window is laid out (fitDescriptionColumn).
constexpr ColumnWidth columnWidths[] = {
    {Column::Variable, 200},
    {Column::Value, 280},
    {Column::Origin, 150},
    {Column::Description, 230},
};
constexpr int minimumDescriptionWidth = 120;

} // namespace

void Eve::readSettings()
{
    // What the model's start read of the store, which is then let go: the whole store
    // is read only once something is to be written into it.
    std::unique_ptr<QSettings> start = model->takeStartSettings();
    if (!start)
        start = std::make_unique<QSettings>();
    QSettings &settings = *start;
    settings.beginGroup(SettingsKeys::mainWindowGroup());
    resize(settings.value(SettingsKeys::size(), QSize(935, 650)).toSize());
    restoreState(settings.value(SettingsKeys::state()).toByteArray(), 0);
    settings.endGroup();

    settings.beginGroup(SettingsKeys::tableViewGroup());
    for (const ColumnWidth &c : columnWidths) {
        const int width = settings.value(SettingsKeys::columnWidth(c.column)).toInt();
        tableView->setColumnWidth(c.column, width < 1 ? c.defaultWidth : width);
        if (c.column == Column::Description)
            descriptionWidthStored = width >= 1;
    }
    settings.endGroup();
}

void Eve::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!descriptionWidthStored) {
        fitDescriptionColumn();
        // Fitted once: from now on the width is the user's, and it is stored as such.
        descriptionWidthStored = true;
    }
}

void Eve::fitDescriptionColumn()
{
    layout()->activate();
    centralWidget()->layout()->activate();
    // The vertical scroll bar is counted whether it shows or not: a table that grows
    // must not gain a horizontal one.
    const QHeaderView *rowHeader = tableView->verticalHeader();
    int room = tableView->width() - 2 * tableView->frameWidth()
        - qMax(rowHeader->sizeHint().width(), rowHeader->minimumWidth())
        - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tableView->verticalScrollBar());
    for (const ColumnWidth &c : columnWidths) {
        if (c.column != Column::Description)
            room -= tableView->columnWidth(c.column);
    }
    tableView->setColumnWidth(Column::Description, qMax(minimumDescriptionWidth, room));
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
    // Through the proxy, which places the removed rows by the same order.
    pending->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}
