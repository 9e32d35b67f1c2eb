#include "model/evemodel.h"

#include "profiles/fileeditor.h"
#include "profiles/startupfile.h"

#include <QFile>
#include <QHash>
#include <QVector>

void EveModel::loadFromFiles()
{
    beginResetModel();
    forgetOrder();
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
    writtenFiles.clear();
    editedValues.clear();
    keptValues.clear();
    renamedAway.clear();
    renamedTo.clear();
    const QStringList files = systemFiles + userFiles;
    for (const QString &name : files) {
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
        for (const ShellFile::FileEditor::Definition &definition : analysis.definitions()) {
            const auto found = positions.constFind(definition.name);
            if (found == positions.constEnd())
                continue;
            for (int position : found.value())
                (*rows)[position][Column::Origin] = name;
        }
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
