#include "model/evemodel.h"

#include "profiles/definitiontext.h"
#include "profiles/startupfile.h"

#include <QFile>

// The definitions as the start-up files write them. An edit of a value starts from the
// definition's text ($HOME/bin:$PATH), not from its expansion in this session, so that
// what is saved keeps the references the user wrote.

ShellFile::FileEditor::Written EveModel::writtenDefinition(const VariableRow &row) const
{
    const QString &origin = row.at(Column::Origin);
    // csh files write values in csh's words, which the text of an edit does not follow.
    if (origin == systemMarker() || ShellFile::syntaxOf(origin) == ShellFile::Syntax::Csh)
        return {};
    auto known = writtenFiles.constFind(origin);
    if (known == writtenFiles.constEnd()) {
        // Read when first needed (an edit, a tool tip), not at every start, and opened
        // as loading opens it.
        QByteArray content;
        QFile file(origin);
        if (ShellFile::openStartupFile(file) == ShellFile::StartupFileOpen::Opened)
            content = ShellFile::readStartupFile(file);
        known = writtenFiles.insert(origin, std::make_shared<const ShellFile::FileEditor>(content));
    }
    const ShellFile::FileEditor::Written written
        = (*known)->lastAssignment(row.at(Column::Variable));
    // Several assignments add up to the value: an edit of the last one alone would change
    // what the others give it.
    return written.count == 1 ? written : ShellFile::FileEditor::Written();
}

namespace {

// The definition's text, when it can be edited as such. A definition under a condition
// (or after && and the like) gets a new line after it on a save, where the text's own
// references ($PATH) already hold what the definition added: such an edit starts from
// the value in this session.
QString textOf(const ShellFile::FileEditor::Written &written, bool *editable)
{
    const DefinitionText::Editable text = DefinitionText::fromWord(written.word);
    *editable = written.count == 1 && written.inPlace && text.isEditable();
    return *editable ? text.text : QString();
}

} // namespace

QString EveModel::editText(const VariableRow &row) const
{
    if (!editedValues.contains(row.at(Column::Variable))) {
        bool editable = false;
        const QString text = textOf(writtenDefinition(row), &editable);
        if (editable)
            return text;
    }
    return row.at(Column::Value);
}

bool EveModel::noteValueEdit(const VariableRow &row, const QString &value)
{
    const QString start = editText(row);
    if (value == start)
        return false;
    const QString &name = row.at(Column::Variable);
    keptValues.remove(name);
    if (!editedValues.contains(name)) {
        bool fromText = false;
        textOf(writtenDefinition(row), &fromText);
        editedValues.insert(name, {row.at(Column::Value), fromText});
    }
    return true;
}

void EveModel::noteValueKept(const VariableRow &row)
{
    // A row marked before (by whatever means) keeps its value pending.
    if (row.at(Column::Modified).isEmpty() && !editedValues.contains(row.at(Column::Variable)))
        keptValues.insert(row.at(Column::Variable));
}

void EveModel::noteRename(const VariableRow &row, const QString &name)
{
    const QString &old = row.at(Column::Variable);
    if (!renamedTo.contains(old))
        renamedAway.insert(old, row.at(Column::Origin));
    renamedTo.insert(name);
    keptValues.remove(old);
    const auto edited = editedValues.constFind(old);
    // The file defines the old name, not the new one: nothing there to start from.
    editedValues.insert(name,
        edited != editedValues.constEnd() ? *edited : EditedValue {row.at(Column::Value), false});
    editedValues.remove(old);
}

QVariant EveModel::writtenData(const VariableRow &row, int role) const
{
    if (role == SessionValueRole) {
        const auto edited = editedValues.constFind(row.at(Column::Variable));
        return edited == editedValues.constEnd() ? row.at(Column::Value) : edited->sessionValue;
    }
    const ShellFile::FileEditor::Written written = writtenDefinition(row);
    switch (role) {
    case WrittenWordRole:
        return written.count == 1 ? QString::fromUtf8(written.word) : QString();
    case WrittenTextRole: {
        bool editable = false;
        const QString text = textOf(written, &editable);
        return editable ? text : written.count == 1 ? QString::fromUtf8(written.word) : QString();
    }
    case WrittenNoteRole: {
        const DefinitionText::Editable text = DefinitionText::fromWord(written.word);
        return written.count == 1 ? DefinitionText::describe(text.obstacle) : QString();
    }
    case WrittenLineRole:
        return written.line;
    default:
        return QVariant();
    }
}
