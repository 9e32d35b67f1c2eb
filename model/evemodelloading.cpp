#include "model/evemodel.h"

#include "profiles/fileeditor.h"
#include "profiles/startupfile.h"

#include <QFile>
#include <QHash>

#include <vector>

namespace {

// The rows' names for look-ups by name: a flat table of hashes and row numbers, which
// stays in the processor's cache at any table size where a table of nodes does not. A
// name of several rows is found as often as it occurs.
class RowNames
{
public:
    explicit RowNames(const VariableRows &rows)
    {
        names.reserve(size_t(rows.size()));
        for (const VariableRow &row : rows)
            names.push_back(row.at(Column::Variable));
        size_t capacity = 16;
        while (capacity < 2 * names.size())
            capacity *= 2;
        mask = capacity - 1;
        entries.assign(capacity, Slot {0, -1});
        for (size_t row = 0; row < names.size(); ++row) {
            const uint hash = qHash(names[row]);
            size_t at = hash & mask;
            while (entries[at].row >= 0)
                at = (at + 1) & mask;
            entries[at] = Slot {hash, int(row)};
        }
    }

    // Calls `found` with each row named `name`.
    template<typename Found> void forEachRow(const QString &name, const Found &found) const
    {
        const uint hash = qHash(name);
        for (size_t at = hash & mask; entries[at].row >= 0; at = (at + 1) & mask) {
            if (entries[at].hash == hash && names[size_t(entries[at].row)] == name)
                found(entries[at].row);
        }
    }

private:
    struct Slot
    {
        uint hash;
        int row;
    };
    std::vector<QString> names;
    std::vector<Slot> entries;
    size_t mask = 0;
};

} // namespace

void EveModel::loadFromFiles()
{
    beginResetModel();
    forgetOrder();
    markOrigins();
    endResetModel();
}

void EveModel::markOrigins()
{
    // Each definition costs one look-up however long the table is; the file that
    // defines a row's name last is its Origin, written once per row when all are read.
    const RowNames names(*rows);
    std::vector<int> lastFile(size_t(rows->size()), -1);

    unreadable.clear();
    writtenFiles.clear();
    editedValues.clear();
    keptValues.clear();
    renamedAway.clear();
    renamedTo.clear();
    const QStringList files = systemFiles + userFiles;
    for (int index = 0; index < files.size(); ++index) {
        const QString &name = files.at(index);
        QFile file(name);
        switch (ShellFile::openStartupFile(file)) {
        case ShellFile::StartupFileOpen::Missing:
            continue;
        case ShellFile::StartupFileOpen::Refused:
            unreadable << name;
            continue;
        case ShellFile::StartupFileOpen::Opened:
            break;
        }
        // Files are taken in list order, so the last file that defines a name wins. Only
        // the names count here: the rows of parseProfileFile() would cost more than the
        // reading.
        const ShellFile::FileEditor analysis(
            ShellFile::readStartupFile(file), ShellFile::syntaxOf(name));
        file.close();
        for (const ShellFile::FileEditor::Definition &definition : analysis.definitions())
            names.forEachRow(definition.name, [&](int row) { lastFile[size_t(row)] = index; });
    }
    for (int row = 0; row < rows->size(); ++row) {
        if (lastFile[size_t(row)] >= 0)
            (*rows)[row][Column::Origin] = files.at(lastFile[size_t(row)]);
    }
}

VariableRows EveModel::parseProfileFile(QFile &file) const
{
    // Never more than a start-up file may hold, even if the file has grown since it
    // was opened.
    const QString origin = file.fileName();
    const ShellFile::FileEditor analysis(
        ShellFile::readStartupFile(file), ShellFile::syntaxOf(origin));
    VariableRows definitions;
    for (const ShellFile::FileEditor::Definition &definition : analysis.definitions()) {
        definitions.append(VariableRow {definition.name, QString::fromUtf8(definition.word), origin,
            QString(), QString(), QString(), QString()});
    }
    return definitions;
}
