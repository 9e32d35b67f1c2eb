#include "model/evemodel.h"

#include "profiles/fileeditor.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>

void EveModel::loadFromFiles()
{
    beginResetModel();
    markOrigins();
    endResetModel();
}

void EveModel::markOrigins()
{
    // Positions by name, so that each definition costs one lookup however long the
    // table is. Every row of a name is updated, the same name may occur twice.
    QHash<QString, QVector<int>> positions;
    positions.reserve(rows->size());
    for (int i = 0; i < rows->size(); ++i)
        positions[rows->at(i).at(Column::Variable)].append(i);

    unreadable.clear();
    const QStringList files = systemFiles + userFiles;
    for (const QString &name : files) {
        const QFileInfo info(name);
        if (!info.exists())
            continue;
        QFile file(name);
        // Only regular files are read: opening a FIFO would block for ever, and a
        // directory or device holds no definitions. The analysis takes CRLF line ends
        // itself.
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            unreadable << name;
            continue;
        }
        // Files are taken in list order, so the last file that defines a name wins.
        const VariableRows definitions = parseProfileFile(file);
        file.close();
        for (const VariableRow &definition : definitions) {
            const auto found = positions.constFind(definition.at(Column::Variable));
            if (found == positions.constEnd())
                continue;
            for (int position : found.value())
                (*rows)[position][Column::Origin] = definition.at(Column::Origin);
        }
    }
}

VariableRows EveModel::parseProfileFile(QFile &file) const
{
    VariableRows definitions;
    const QString origin = file.fileName();
    const ShellFile::FileEditor analysis(file.readAll(), ShellFile::syntaxOf(origin));
    for (const ShellFile::FileEditor::Definition &definition : analysis.definitions()) {
        definitions.append(VariableRow {definition.name, QString::fromUtf8(definition.word), origin,
            QString(), QString(), QString(), QString()});
    }
    return definitions;
}
