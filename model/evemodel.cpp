#include "model/evemodel.h"

#include "model/settingskeys.h"
#include "model/settingssnapshot.h"
#include "profiles/systempaths.h"
#include "profiles/targetfiles.h"

#include <QSettings>

EveModel::EveModel(QObject *parent)
    : QAbstractTableModel(parent),
      rows(std::make_unique<VariableRows>()),
      headers(std::make_unique<QStringList>()),
      deletedRows(std::make_unique<VariableRows>())
{
    *headers << tr("Variable") << tr("Value") << tr("Origin") << tr("Description");

    loadEnvironment(*rows);
    QSet<QString> names;
    names.reserve(rows->size());
    for (const VariableRow &row : qAsConst(*rows))
        names.insert(row.at(Column::Variable));
    startStore = SettingsSnapshot::open(names);
    applyStoredEntries(*rows, *startStore);

    TargetFiles::defaults(shellType, home, globalFile, localFile);
    selectTargetFiles(shellType, globalFile, localFile);

    {
        QSettings &settings = *startStore;
        settings.beginGroup(SettingsKeys::configFilesGroup());
        systemFiles = settings.value(SettingsKeys::systemFiles()).toStringList();
        // Other shells have no stored list: theirs starts from the default file alone.
        const QString userKey = SettingsKeys::userFiles(shellType);
        if (!userKey.isEmpty())
            userFiles = settings.value(userKey).toStringList();
        settings.endGroup();
    }

    // The target files are always read, so that their definitions set the Origin.
    // Only the lists in memory grow; the stored ones change in the preferences.
    if (!userFiles.contains(localFile))
        userFiles.prepend(localFile);
    if (isRoot && !systemFiles.contains(globalFile))
        systemFiles.prepend(globalFile);
    if (!systemFiles.contains(SystemPaths::profile()))
        systemFiles.prepend(SystemPaths::profile());

    loadFromFiles();
}

EveModel::~EveModel() = default;

std::unique_ptr<QSettings> EveModel::takeStartSettings()
{
    return std::move(startStore);
}

void EveModel::holdSettingsStore() const
{
    if (!settingsStore)
        settingsStore = std::make_unique<QSettings>();
}

void EveModel::selectTargetFiles(int shellType, QString &globalFile, QString &localFile)
{
    TargetFiles::select(shellType, home, globalFile, localFile);
}

QString EveModel::systemMarker()
{
    return tr("System");
}

bool EveModel::reload()
{
    // The new snapshot is taken aside: the rows may change only inside the reset.
    VariableRows fresh;
    loadEnvironment(fresh);
    holdSettingsStore();
    applyStoredEntries(fresh, QSettings());

    beginResetModel();
    forgetOrder();
    deletedRows->clear();
    removed.clear();
    rows->swap(fresh);
    markOrigins();
    endResetModel();
    return true;
}

bool EveModel::Snapshot::operator==(const Snapshot &other) const
{
    const auto sameEdits
        = [](const QHash<QString, EditedValue> &a, const QHash<QString, EditedValue> &b) {
              if (a.size() != b.size())
                  return false;
              for (auto it = a.cbegin(); it != a.cend(); ++it) {
                  const auto other = b.constFind(it.key());
                  if (other == b.cend() || other->sessionValue != it->sessionValue
                      || other->fromText != it->fromText)
                      return false;
              }
              return true;
          };
    return rows == other.rows && deletedRows == other.deletedRows
        && removedRows == other.removedRows && keptValues == other.keptValues
        && sameEdits(editedValues, other.editedValues);
}

EveModel::Snapshot EveModel::snapshot() const
{
    // The rows are shared, not copied, until one of them changes.
    return {*rows, *deletedRows, removed, editedValues, keptValues};
}

void EveModel::restore(const Snapshot &snapshot)
{
    beginResetModel();
    *rows = snapshot.rows;
    *deletedRows = snapshot.deletedRows;
    removed = snapshot.removedRows;
    editedValues = snapshot.editedValues;
    keptValues = snapshot.keptValues;
    // The rows are in the order of their time, not necessarily of the last sort.
    forgetOrder();
    unplacedRow = -1;
    endResetModel();
}

int EveModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return rows->size();
}

int EveModel::columnCount(const QModelIndex &) const
{
    // An empty table has no columns, so its view shows no header sections.
    return rows->isEmpty() ? 0 : Column::Count;
}

QVariant EveModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Vertical)
            return QVariant();
        if (section >= 0 && section < headers->size())
            return headers->at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags EveModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || rows->isEmpty())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    switch (index.column()) {
    case Column::Variable:
    case Column::Value:
    case Column::Description:
        return base | Qt::ItemIsEditable;
    default:
        return base;
    }
}

QVariant EveModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || rows->isEmpty() || index.row() >= rows->size()
        || index.column() >= Column::Count)
        return QVariant();

    const VariableRow &row = rows->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.at(index.column());
    case Qt::EditRole:
        return index.column() == Column::Value ? editText(row) : row.at(index.column());
    case Qt::ToolTipRole:
        return toolTip(row);
    case Qt::StatusTipRole:
        return QString(row.at(Column::Variable) + QLatin1Char('=') + row.at(Column::Value));
    case SessionValueRole:
    case WrittenWordRole:
    case WrittenTextRole:
    case WrittenNoteRole:
    case WrittenLineRole:
        return writtenData(row, role);
    default:
        return QVariant();
    }
}

namespace {

// The characters of a value, name or origin that a tool tip shows at most.
constexpr int longestTipText = 2000;

} // namespace

QString EveModel::toolTip(const VariableRow &row) const
{
    QVector<QPair<QString, QString>> lines;
    const auto header = [this](int column) {
        return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    lines.append({header(Column::Variable), row.at(Column::Variable)});
    lines.append({header(Column::Value), row.at(Column::Value)});
    // The definition as the file writes it, where that says more than the value.
    const ShellFile::FileEditor::Written written = writtenDefinition(row);
    const QString asWritten = writtenData(row, WrittenTextRole).toString();
    if (written.count == 1 && asWritten != row.at(Column::Value))
        lines.append({tr("As written"), asWritten});
    lines.append({header(Column::Origin),
        written.line > 0 ? tr("%1, line %2").arg(row.at(Column::Origin)).arg(written.line)
                         : row.at(Column::Origin)});

    QString tip = QStringLiteral("<table>");
    for (int i = 0; i < lines.size(); ++i) {
        QString text = lines.at(i).second;
        if (text.isEmpty())
            continue;
        // A tip is laid out whole each time it shows: a value of a hundred thousand
        // characters would take a good part of a second, and nobody reads that far.
        if (text.size() > longestTipText)
            text = text.left(longestTipText) + QChar(0x2026);
        // Long values are cut, but colon lists are kept whole with room to wrap.
        if (i > 0 && i + 1 < lines.size() && text.size() > 50) {
            if (text.contains(QLatin1Char(':')))
                text.replace(QLatin1Char(':'), QLatin1String(" :"));
            else
                text = text.left(51) + QLatin1String("...");
        }
        // Environment text is shown as it is, never interpreted as mark-up.
        tip += QStringLiteral("<tr><td><b>%1</b>: %2</td></tr>")
                   .arg(lines.at(i).first.toHtmlEscaped(), text.toHtmlEscaped());
    }
    // A change not saved yet: where it will apply once it is.
    if (!row.at(Column::Modified).isEmpty() && !row.at(Column::Variable).isEmpty()) {
        const ReachText::Verdicts verdicts = reachOf(pendingChangeOf(row));
        if (!verdicts.isEmpty())
            tip += QStringLiteral("<tr><td>%1</td></tr>")
                       .arg(ReachText::summary(verdicts, home).toHtmlEscaped());
    }
    tip += QLatin1String("</table>");
    return tip;
}
