/*
 * Holds the entries of the value as rows and works out for each one a set of marks and a note. The
 * changing methods end in edited(), which recomputes the marks of all rows, tells the views and
 * then emits entriesEdited(). Replacing the whole list computes the marks inside the model reset
 * and emits no such signal. Variables are resolved through the lookup given from outside, and the
 * answers of the file system are kept in a cache by path.
 */
#include "dialogs/pathlistmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>

// Until setLookup() is called no variable is known, so the lookup answers nullopt for each name.
PathListModel::PathListModel(QObject *parent)
    : QAbstractListModel(parent), lookup([](const QString &) { return std::nullopt; })
{
}

void PathListModel::setVariableName(const QString &name)
{
    variableName = name;
    updateMarks();
}

void PathListModel::setLookup(const DefinitionText::Lookup &newLookup)
{
    lookup = newLookup;
    updateMarks();
}

void PathListModel::setMarkIcons(const QIcon &missing, const QIcon &duplicate)
{
    missingIcon = missing;
    duplicateIcon = duplicate;
    // An empty list has no valid first or last index to report.
    if (!rows.isEmpty())
        emit dataChanged(index(0), index(rows.size() - 1), {Qt::DecorationRole});
}

void PathListModel::setEditable(bool value)
{
    editable = value;
    if (!rows.isEmpty())
        emit dataChanged(index(0), index(rows.size() - 1));
}

QStringList PathListModel::entries() const
{
    QStringList result;
    result.reserve(rows.size());
    for (const Row &row : rows)
        result << row.entry;
    return result;
}

void PathListModel::setEntries(const QStringList &entries)
{
    beginResetModel();
    rows.clear();
    for (const QString &entry : entries)
        rows.append({entry, NoMark, QString()});
    // Done before the reset ends, so that views read finished marks and need no dataChanged().
    computeMarks();
    endResetModel();
}

QModelIndex PathListModel::insertEntry(int row, const QString &entry)
{
    // A row outside the range is moved to the nearest end: 9 in a list of 3 inserts at 3, after
    // the last.
    row = qBound(0, row, rows.size());
    beginInsertRows(QModelIndex(), row, row);
    rows.insert(row, {entry, NoMark, QString()});
    endInsertRows();
    edited();
    return index(row);
}

void PathListModel::removeEntry(int row)
{
    if (row < 0 || row >= rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows.remove(row);
    endRemoveRows();
    edited();
}

void PathListModel::moveEntry(int from, int to)
{
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size() || from == to)
        return;
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    rows.move(from, to);
    endMoveRows();
    edited();
}

bool PathListModel::hasDuplicates() const
{
    for (const Row &row : rows) {
        if (row.marks & Duplicate)
            return true;
    }
    return false;
}

// Keeps the first of each group, as only later rows carry the Duplicate mark. The marks are not
// recomputed until the loop is done, and entriesEdited() comes once for the whole batch.
void PathListModel::removeDuplicates()
{
    // From the end, so that each earlier row keeps its place while later ones go.
    bool removed = false;
    for (int i = rows.size() - 1; i >= 0; --i) {
        if (rows.at(i).marks & Duplicate) {
            beginRemoveRows(QModelIndex(), i, i);
            rows.remove(i);
            endRemoveRows();
            removed = true;
        }
    }
    if (removed)
        edited();
}

int PathListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant PathListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const Row &row = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Only the display replaces the text; EditRole below returns the entry as written, so an
        // editor never starts with a placeholder.
        if (isInherited(row))
            return tr("the inherited value");
        return row.entry.isEmpty() ? tr("(empty)") : row.entry;
    case Qt::EditRole:
        return row.entry;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return row.note;
    case Qt::DecorationRole:
        // A row can carry both marks, and then the icon for Missing wins.
        if (row.marks & Missing)
            return missingIcon;
        if (row.marks & Duplicate)
            return duplicateIcon;
        return QVariant();
    case Qt::FontRole:
        if (isInherited(row) || row.entry.isEmpty()) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return QVariant();
    case MarksRole:
        return int(row.marks);
    default:
        return QVariant();
    }
}

bool PathListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rows.size())
        return false;
    const QString text = value.toString();
    // Unchanged text counts as success but emits nothing, so entriesEdited() does not follow.
    if (text == rows.at(index.row()).entry)
        return true;
    const QStringList parts = DefinitionText::entries(text);
    const int row = index.row();
    rows[row].entry = parts.first();
    if (parts.size() > 1) {
        // Text with three parts entered in row 1 keeps the first there and inserts rows 2 to 3 for
        // the others.
        beginInsertRows(QModelIndex(), row + 1, row + parts.size() - 1);
        for (int i = 1; i < parts.size(); ++i)
            rows.insert(row + i, {parts.at(i), NoMark, QString()});
        endInsertRows();
    }
    emit dataChanged(index, index);
    edited();
    return true;
}

Qt::ItemFlags PathListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid() && editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool PathListModel::isInherited(const Row &row) const
{
    // Without a variable name no entry counts as inherited.
    return !variableName.isEmpty() && DefinitionText::isInherited(row.entry, variableName);
}

bool PathListModel::isDirectory(const QString &path) const
{
    // The marks of all rows are recomputed after each edit, so the file system is asked once per
    // path and the answer is kept for as long as the model lives.
    auto known = directories.constFind(path);
    if (known == directories.constEnd())
        known = directories.insert(path, QFileInfo(path).isDir());
    return *known;
}

void PathListModel::updateMarks()
{
    computeMarks();
    // All rows are reported, because one edit can change the marks of others and the entry numbers
    // in their notes.
    if (!rows.isEmpty())
        emit dataChanged(index(0), index(rows.size() - 1));
}

void PathListModel::computeMarks()
{
    QHash<QString, int> firstRows; // of each directory
    for (int i = 0; i < rows.size(); ++i) {
        Row &row = rows[i];
        row.marks = NoMark;
        QStringList notes;
        if (isInherited(row)) {
            row.note
                = tr("The value %1 has before this definition (%2).").arg(variableName, row.entry);
            // An inherited entry gets no marks and is not put in firstRows, so a second one is not
            // a duplicate either.
            continue;
        }
        const std::optional<QString> value = DefinitionText::expanded(row.entry, lookup);
        // An entry without a usable path is compared by its own text. The prefix keeps such keys
        // apart from the cleaned paths used below.
        QString key = QStringLiteral("text:") + row.entry;
        if (!value) {
            notes << tr("This session cannot tell which directory it names without running a "
                        "command.");
        } else if (value->isEmpty()) {
            row.marks |= Missing;
            notes << tr("An empty entry stands for the current directory, whichever that is.");
        } else {
            // "/usr/bin/" and "/usr/./bin" both become "/usr/bin" and so count as the same
            // directory. The comparison is of text only: links are not followed. A missing
            // directory gets its key here too, so it can also be a duplicate.
            key = QDir::cleanPath(*value);
            if (!isDirectory(*value)) {
                row.marks |= Missing;
                notes << tr("Not an existing directory in this session: %1").arg(*value);
            } else if (*value != row.entry) {
                notes << tr("In this session: %1").arg(*value);
            }
        }
        const auto first = firstRows.constFind(key);
        if (first == firstRows.constEnd()) {
            firstRows.insert(key, i);
        } else {
            // firstRows keeps the first row of each key, so a third repeat also refers to that
            // one. Rows count from 0 and the note from 1: row 0 is "entry 1".
            row.marks |= Duplicate;
            notes << tr("The same directory as entry %1.").arg(*first + 1);
        }
        row.note = notes.join(QLatin1Char('\n'));
    }
}

void PathListModel::edited()
{
    // The marks come before the signal, because receivers may ask hasDuplicates() at once, as the
    // editor's updateActions() does.
    updateMarks();
    emit entriesEdited();
}
