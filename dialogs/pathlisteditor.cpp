/*
 * Shows a colon-separated value as rows that can be edited, moved and checked, and keeps an
 * optional text edit in step with them. Commands change the model, which emits entriesEdited();
 * the slot of that name joins the rows, writes the text edit and emits textChanged(). In the other
 * direction a change in the text edit goes through setText(), which resets the rows without that
 * signal. The syncing flag breaks the loop between the two, shownText tells real changes from
 * repeated ones, and newEntry holds back an added row until it has a text.
 */
#include "dialogs/pathlisteditor.h"

#include "dialogs/pathlistmodel.h"
#include "profiles/definitiontext.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

PathListEditor::PathListEditor(QWidget *parent)
    : QWidget(parent),
      entries(new PathListModel(this)),
      view(new QListView(this)),
      folderChooser(&PathListEditor::chooseFolder)
{
    view->setObjectName(QStringLiteral("pathListView"));
    // The model is set before the connection to selectionModel() below, because setModel() gives
    // the view a new selection model.
    view->setModel(entries);
    view->setAccessibleName(tr("Entries"));
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    entries->setMarkIcons(style()->standardIcon(QStyle::SP_MessageBoxWarning),
        style()->standardIcon(QStyle::SP_MessageBoxInformation));
    setEnvironment(QProcessEnvironment::systemEnvironment());

    addEntryAction = makeAction(tr("&Add"), Qt::Key_Insert, &PathListEditor::addEntry);
    editEntryAction = makeAction(tr("&Edit"), Qt::Key_F2, &PathListEditor::editEntry);
    removeEntryAction
        = makeAction(tr("&Remove"), QKeySequence::Delete, &PathListEditor::removeEntry);
    moveUpAction = makeAction(tr("Move &up"), Qt::ALT | Qt::Key_Up, &PathListEditor::moveUp);
    moveDownAction
        = makeAction(tr("Move &down"), Qt::ALT | Qt::Key_Down, &PathListEditor::moveDown);
    browseAction = makeAction(tr("&Browse..."), Qt::CTRL | Qt::Key_O, &PathListEditor::browse);
    removeDuplicatesAction = makeAction(tr("Remove du&plicates"), Qt::CTRL | Qt::SHIFT | Qt::Key_D,
        &PathListEditor::removeDuplicates);
    browseAction->setToolTip(tr("Add a folder chosen from the file system (%1)")
                                 .arg(browseAction->shortcut().toString(QKeySequence::NativeText)));

    auto *buttons = new QVBoxLayout;
    // makeAction() has added each action to this widget, so actions() lists them in the order of
    // creation, which is also the order of the buttons. The view needs them as its own actions,
    // since its context menu policy builds the menu from those.
    for (QAction *action : actions()) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button);
        view->addAction(action);
    }
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);

    connect(entries, &PathListModel::entriesEdited, this, &PathListEditor::entriesEdited);
    connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
        &PathListEditor::editorClosed);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &PathListEditor::updateActions);
    // A reset clears the current row without emitting currentChanged(), so the actions have to be
    // updated from here as well.
    connect(entries, &QAbstractItemModel::modelReset, this, &PathListEditor::updateActions);
    updateActions();
}

QAction *PathListEditor::makeAction(
    const QString &text, const QKeySequence &shortcut, void (PathListEditor::*slot)())
{
    auto *action = new QAction(text, this);
    action->setShortcut(shortcut);
    // Only while the focus is in the editor: elsewhere in a dialog Delete and Insert
    // belong to the text fields.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The tooltip drops the mnemonic and the dots: "&Browse..." becomes "Browse", followed by the
    // shortcut in brackets.
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    action->setToolTip(QStringLiteral("%1 (%2)").arg(
        plain.remove(QLatin1String("...")), shortcut.toString(QKeySequence::NativeText)));
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
    return action;
}

void PathListEditor::setVariableName(const QString &name)
{
    entries->setVariableName(name);
}

void PathListEditor::setEnvironment(const QProcessEnvironment &newEnvironment)
{
    // Stored first, because setLookup() recomputes the marks at once and its lambda reads this
    // member.
    environment = newEnvironment;
    entries->setLookup([this](const QString &name) { return variable(name); });
}

std::optional<QString> PathListEditor::variable(const QString &name) const
{
    // A variable that is not set gives nullopt, one that is set but empty gives an empty string;
    // the lookup's callers can tell the two apart.
    if (!environment.contains(name))
        return std::nullopt;
    return environment.value(name);
}

void PathListEditor::setFolderChooser(const FolderChooser &chooser)
{
    folderChooser = chooser;
}

QString PathListEditor::chooseFolder(QWidget *parent, const QString &startDirectory)
{
    QFileDialog dialog(parent, tr("Choose a folder"), startDirectory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The desktop's own dialog would not be told to show hidden folders.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // An empty selection gives an empty string, which browse() takes as a cancel.
    return dialog.selectedFiles().value(0);
}

QString PathListEditor::text() const
{
    return DefinitionText::joined(entries->entries());
}

void PathListEditor::setText(const QString &text)
{
    // The rows are about to be replaced, so an added row still waiting for its text is forgotten.
    newEntry = QPersistentModelIndex();
    shownText = text;
    // An empty value has no entries, not one empty entry.
    entries->setEntries(text.isEmpty() ? QStringList() : DefinitionText::entries(text));
}

void PathListEditor::attachTextEdit(QPlainTextEdit *edit)
{
    textEdit = edit;
    setText(edit->toPlainText());
    connect(edit, &QPlainTextEdit::textChanged, this, [this]() {
        // entriesEdited() is writing the list's own value into the text edit. Reading it back
        // would reset the rows and lose the current one.
        if (syncing)
            return;
        const QScopedValueRollback<bool> guard(syncing, true);
        setText(textEdit->toPlainText());
    });
}

void PathListEditor::setReadOnly(bool value)
{
    readOnly = value;
    // Read-only takes effect in three places: the item flags, the edit triggers and the actions.
    // The command slots do not test it themselves.
    entries->setEditable(!readOnly);
    view->setEditTriggers(readOnly
            ? QAbstractItemView::NoEditTriggers
            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    updateActions();
}

int PathListEditor::currentRow() const
{
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PathListEditor::selectRow(int row)
{
    // A row outside the list is ignored, such as the -1 that callers pass once the last entry is
    // gone.
    if (row >= 0 && row < entries->rowCount())
        view->setCurrentIndex(entries->index(row));
    // Called even if the current index stays the same: after a move the view's current index has
    // already followed its row, so currentChanged() does not come from here.
    updateActions();
}

// New entries go to the end, where they take the least from what the list already
// finds; Move up places them.
void PathListEditor::addEntry()
{
    QModelIndex index;
    {
        // insertEntry() emits entriesEdited() before it returns, when newEntry is not yet set. The
        // flag keeps the empty row out of the text during that call.
        const QScopedValueRollback<bool> guard(adding, true);
        index = entries->insertEntry(entries->rowCount(), QString());
    }
    // A persistent index, so it still points at the added row when other rows are inserted,
    // removed or moved.
    newEntry = index;
    selectRow(index.row());
    view->edit(index);
}

void PathListEditor::editEntry()
{
    if (currentRow() >= 0)
        view->edit(view->currentIndex());
}

void PathListEditor::removeEntry()
{
    const int row = currentRow();
    if (row < 0)
        return;
    entries->removeEntry(row);
    // The entry that moved up into the gap becomes current, or the new last one: removing row 2 of
    // 3 selects row 1.
    selectRow(qMin(row, entries->rowCount() - 1));
}

void PathListEditor::moveUp()
{
    const int row = currentRow();
    if (row <= 0)
        return;
    entries->moveEntry(row, row - 1);
    selectRow(row - 1);
}

void PathListEditor::moveDown()
{
    const int row = currentRow();
    if (row < 0 || row + 1 >= entries->rowCount())
        return;
    entries->moveEntry(row, row + 1);
    selectRow(row + 1);
}

void PathListEditor::browse()
{
    // From the current entry's folder where there is one, else from home.
    QString start = environment.value(QStringLiteral("HOME"));
    if (currentRow() >= 0) {
        // An entry that cannot be expanded, or that names no existing directory, leaves the start
        // at home.
        const std::optional<QString> folder
            = DefinitionText::expanded(entries->entries().at(currentRow()),
                [this](const QString &name) { return variable(name); });
        if (folder && QFileInfo(*folder).isDir())
            start = *folder;
    }
    const QString chosen = folderChooser(this, start);
    if (chosen.isEmpty())
        return;
    // Rows hold text as the definition writes it, so the plain path from the chooser goes through
    // literal() first.
    const QModelIndex index
        = entries->insertEntry(entries->rowCount(), DefinitionText::literal(chosen));
    selectRow(index.row());
}

void PathListEditor::removeDuplicates()
{
    const QString current = currentRow() >= 0 ? entries->entries().at(currentRow()) : QString();
    entries->removeDuplicates();
    // The current entry is found again by its text. With /a, /b, /a and row 2 current, row 0 is
    // selected. A removed entry that was spelled differently from the one kept is not found, and
    // -1 becomes row 0.
    selectRow(qMax(0, entries->entries().indexOf(current)));
}

void PathListEditor::entriesEdited()
{
    updateActions();
    // An entry just added shows in the text once it has one.
    if (adding || (newEntry.isValid() && entries->entries().at(newEntry.row()).isEmpty()))
        return;
    newEntry = QPersistentModelIndex();
    const QString value = text();
    // Adding an entry and leaving it empty ends here: once the row is gone the value is the old
    // one, and no change is announced.
    if (value == shownText)
        return;
    shownText = value;
    // The text edit is written before the signal goes out, so that receivers find both views in
    // step. Equal text is left alone, since setPlainText() would reset the cursor and the undo
    // history.
    if (textEdit && textEdit->toPlainText() != value) {
        const QScopedValueRollback<bool> guard(syncing, true);
        textEdit->setPlainText(value);
    }
    emit textChanged(value);
}

// The delegate commits its text before it closes the editor, so the model already holds what was
// typed. After a cancel, or when nothing was typed, setData() has changed nothing and the row is
// still empty.
void PathListEditor::editorClosed()
{
    // Left empty, an added entry would stand for the current directory: it goes again.
    if (newEntry.isValid() && entries->entries().at(newEntry.row()).isEmpty()) {
        const int row = newEntry.row();
        newEntry = QPersistentModelIndex();
        // This runs entriesEdited() as any removal does; newEntry is already cleared, so the row
        // number was taken beforehand.
        entries->removeEntry(row);
        selectRow(qMin(row, entries->rowCount() - 1));
    }
}

// Has to run after each change of the rows, the current row or the read-only state. A disabled
// action ignores its shortcut too, so this also guards the keyboard.
void PathListEditor::updateActions()
{
    const int row = currentRow();
    const bool editable = !readOnly;
    addEntryAction->setEnabled(editable);
    browseAction->setEnabled(editable);
    editEntryAction->setEnabled(editable && row >= 0);
    removeEntryAction->setEnabled(editable && row >= 0);
    moveUpAction->setEnabled(editable && row > 0);
    // With 3 rows, row 1 can move down (2 < 3) and row 2 cannot (3 < 3 fails).
    moveDownAction->setEnabled(editable && row >= 0 && row + 1 < entries->rowCount());
    removeDuplicatesAction->setEnabled(editable && entries->hasDuplicates());
}
