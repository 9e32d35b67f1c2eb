#include "model/evemodel.h"

#include "profiles/definitiontext.h"
#include "profiles/startupfile.h"

#include <QFile>

// The definitions as the start-up files write them. An edit of a value starts from the
// definition's text ($HOME/bin:$PATH), not from its expansion in this session, so that
// what is saved keeps the references the user wrote.

ShellFile::FileEditor::Written EveModel::lastWritten(const VariableRow &row) const
{
    const QString &origin = row.at(Column::Origin);
    if (origin == systemMarker())
        return {};
    auto known = writtenFiles.constFind(origin);
    if (known == writtenFiles.constEnd()) {
        // Read when first needed (an edit, a tool tip), not at every start, and opened
        // as loading opens it.
        QByteArray content;
        QFile file(origin);
        if (ShellFile::openStartupFile(file) == ShellFile::StartupFileOpen::Opened)
            content = ShellFile::readStartupFile(file);
        known = writtenFiles.insert(origin,
            std::make_shared<const ShellFile::FileEditor>(content, ShellFile::syntaxOf(origin)));
    }
    return (*known)->lastAssignment(row.at(Column::Variable));
}

namespace {

// Of the last assignment in `origin`, the one definition an edit can start from.
ShellFile::FileEditor::Written onlyDefinition(
    const QString &origin, const ShellFile::FileEditor::Written &last)
{
    // csh files write values in csh's words, which the text of an edit does not follow.
    if (ShellFile::syntaxOf(origin) == ShellFile::Syntax::Csh)
        return {};
    // Several assignments add up to the value: an edit of the last one alone would change
    // what the others give it.
    return last.count == 1 ? last : ShellFile::FileEditor::Written();
}

} // namespace

ShellFile::FileEditor::Written EveModel::writtenDefinition(const VariableRow &row) const
{
    return onlyDefinition(row.at(Column::Origin), lastWritten(row));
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
    const ShellFile::FileEditor::Written last = lastWritten(row);
    const ShellFile::FileEditor::Written written = onlyDefinition(row.at(Column::Origin), last);
    switch (role) {
    case WrittenWordRole:
        // Where the text cannot be edited, the last definition is shown as it stands.
        return last.count > 0 ? QString::fromUtf8(last.word) : QString();
    case WrittenTextRole: {
        bool editable = false;
        const QString text = textOf(written, &editable);
        return editable ? text : written.count == 1 ? QString::fromUtf8(written.word) : QString();
    }
    case WrittenNoteRole:
        return writtenNote(row, last);
    case WrittenLineRole:
        return written.line;
    default:
        return QVariant();
    }
}

QString EveModel::writtenNote(
    const VariableRow &row, const ShellFile::FileEditor::Written &last) const
{
    // Where an edit starts from the value in this session, its references expanded, the
    // user is told why before replacing the definition with it.
    if (last.count == 0)
        return QString();
    if (last.count > 1)
        return tr("The file assigns this variable more than once, and the assignments add "
                  "up to its value.");
    if (ShellFile::syntaxOf(row.at(Column::Origin)) == ShellFile::Syntax::Csh)
        return tr("The file is a csh file, whose values the editor does not take apart.");
    const DefinitionText::Editable text = DefinitionText::fromWord(last.word);
    if (!text.isEditable())
        return DefinitionText::describe(text.obstacle);
    if (!last.inPlace)
        return tr("The file assigns this variable under a condition, and a save writes the "
                  "new value after it.");
    return QString();
}
