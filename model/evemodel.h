#pragma once

#include "model/variablerow.h"
#include "profiles/fileeditor.h"
#include "profiles/reachtext.h"
#include "profiles/saveplanner.h"
#include "profiles/usershell.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QFile;
class QSettings;

// The table of all variables of the session. Rows come from the process
// environment; the configured start-up files only tell where a variable is defined.
class EveModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EveModel(QObject *parent = nullptr);
    ~EveModel() override;

    // The Origin of a variable that no configured start-up file defines.
    static QString systemMarker();

    // Roles beside Qt's, on every cell of a row. The Value column shows the session's
    // value; where the Origin file's definition can be edited as text (DefinitionText),
    // its edit role is that text, so that an edit keeps the definition's references.
    enum Role {
        SessionValueRole = Qt::UserRole + 1, // the value in this session, edited or not
        WrittenWordRole, // the last value word as the Origin file writes it; null without one
        WrittenTextRole, // that word as text to edit, or the word itself where it cannot be
        WrittenNoteRole, // why the definition cannot be edited as text; empty when it can
        WrittenLineRole, // the line of that definition in the Origin file; 0 without one
    };

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Removes the rows at `positions` (in any order) as removeRows() does, each run of
    // adjacent rows in one step. False, and nothing removed, when one is outside. Like
    // removeRows(), it lists all the rows among removedRows() before the first of them
    // goes, so that a view can tell one run from many.
    bool removeVariables(QVector<int> positions);

    bool insertVariable(
        int row, int count, const QStringList &fields, const QModelIndex &parent = QModelIndex());
    bool updateVariable(const QModelIndex &index, const QString &name, const QString &value,
        const QString &description, const QString &scope, const QString &vip);

    // Reads environment and start-up files again; unsaved changes are dropped.
    bool reload();

    // Every row removed since the last load or save, in the order of removal, also
    // those no file defines: what the table still shows of them until the save.
    const VariableRows &removedRows() const { return removed; }

private:
    // What the user edited of a variable's value since the load: its value in the
    // session, and whether the edit started from the definition as text.
    struct EditedValue
    {
        QString sessionValue;
        bool fromText = false;
    };

public:
    // The state of the table that edits change, for undoing them: restoring a snapshot
    // puts back every row, mark and pending removal as it was, inside one model reset.
    struct Snapshot
    {
        VariableRows rows;
        VariableRows deletedRows;
        VariableRows removedRows;
        QHash<QString, EditedValue> editedValues;
        QSet<QString> keptValues;
        bool operator==(const Snapshot &other) const;
        bool operator!=(const Snapshot &other) const { return !(*this == other); }
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &snapshot);
    // The configured files that the last load could not read, in the order it met them.
    const QStringList &unreadableFiles() const { return unreadable; }

    // Writes pending rows into their start-up files and the settings, then removes
    // deleted variables from their files. False when a pending row could not be written.
    bool saveChanges();
    // What the last saveChanges() did, and what the user is to be told of it.
    const SaveReport &lastSaveReport() const { return saveReport; }
    // What saveChanges() would do now, with nothing written.
    SaveReport plannedSave() const;
    // The settings entries saveChanges() would change now (key, new value).
    QList<QPair<QString, QString>> plannedSettings() const;
    // The contexts the editor, the tool tips and the review show.
    static QList<Reach::Context> shownContexts()
    {
        return {Reach::Context::NewTerminal, Reach::Context::LoginShell,
            Reach::Context::DesktopSession};
    }
    // Where the definition that a save would write for `change` applies in each of
    // `contexts`, predicted from the files.
    ReachText::Verdicts reachOf(
        const PendingChange &change, const QList<Reach::Context> &contexts = shownContexts()) const;
    // The same for the definition of `name` in a file as a planned save leaves it.
    ReachText::Verdicts reachIn(const FileChange &file, const QString &name,
        const QList<Reach::Context> &contexts = shownContexts()) const;
    // The change a save makes of a pending row.
    static PendingChange pendingChangeOf(const VariableRow &row);
    // Puts a version that a save kept back in place of its file, and the descriptions
    // and critical flags recorded with it into the settings; the table is not read
    // again. False, with the reason in *error, when the file was left as it was.
    bool restoreVersion(const BackupStore::Version &version, QString *error);

    // Asked before the name or value of a critical variable changes in the table; true
    // lets the change happen. Without one, such changes are refused.
    using Confirmation = std::function<bool(const QModelIndex &index)>;
    void setCriticalChangeConfirmation(Confirmation confirm);

    // Environment snapshot: every variable of the environment with its catalogue entry.
    void loadEnvironment(VariableRows &target);
    // Puts the descriptions and flags that `settings` holds for the rows into them; a
    // stored key wins over the catalogue even when it is empty.
    static void applyStoredEntries(VariableRows &target, const QSettings &settings);
    // The settings as the start read them, for the rest of the start (the window's
    // size and columns); null once taken. Only the variables of the rows are in it.
    std::unique_ptr<QSettings> takeStartSettings();
    void detectUserAndShell(const QString &name, const QString &value);
    // Built-in descriptions and critical flags of well-known variables.
    void applyCatalogue(VariableRow &row) const;
    // Settles the two files that saves write to.
    void selectTargetFiles(int shellType, QString &globalFile, QString &localFile);
    // Marks rows with the start-up file that defines them, inside one model reset.
    void loadFromFiles();
    // The variables an opened start-up file puts into the environment with a value, as
    // rows of name, value word as written and the file as Origin: the same reading of
    // the file that a save edits it by.
    VariableRows parseProfileFile(QFile &file) const;

    QString home;
    bool isRoot = false;
    int shellType = Shell::Other; // Shell::Other, Shell::Bash or Shell::CshFamily
    QString globalFile;
    QString localFile;
    QStringList systemFiles;
    QStringList userFiles;
    std::unique_ptr<VariableRows> rows;
    std::unique_ptr<QStringList> headers;
    std::unique_ptr<VariableRows> deletedRows;

    // Puts `row` where sort(column, order) would put it, keeping every other row where
    // it is: one row moved when the rest is known to be in that order already (the
    // table was sorted so and only this row's key changed since), a whole sort if not.
    void sortRow(int row, int column, Qt::SortOrder order);

public slots:
    void sort(int logicalIndex, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // At most one row is left: nothing may be deleted or edited any more.
    void disableDel();
    // removedRows() changed outside a model reset.
    void removedRowsChanged();

private:
    bool mustSwap(int row, int column, Qt::SortOrder order) const;
    // After `row` changed or was appended: keeps track of whether the rows are still in
    // the order of the last sort but for one row. `keyBefore` is its sortKey() before.
    QString sortKey(int row) const;
    void noteKeyChange(int row, const QString &keyBefore);
    void noteUnplaced(int row);
    void noteRowsRemoved(int row, int count);
    void forgetOrder() { sortedColumn = -1; }
    // One run of rows out of the table, what the save has to know of rows before they
    // go, and what follows every removal.
    void keepDeleted(int row, int count);
    void removeRun(int row, int count);
    void finishRemoval();
    // The body of loadFromFiles; the caller holds the model reset.
    void markOrigins();
    // A planner over the pending rows and the deleted ones. `renames` gets the old
    // names whose removals follow those of deletedRows, in order.
    SavePlanner planner(QStringList *renames = nullptr) const;
    // Keeps pending only what the save just made left undone.
    void settleSave(const SavePlanner &save, const QStringList &renames);
    // The settings entries a save of these rows changes, as they are before it.
    QHash<QString, BackupStore::Setting> settingsToWrite(const QVector<int> &pendingRows) const;
    // The definition of the row's variable in its Origin file, as the file writes it:
    // empty unless the file holds exactly one.
    ShellFile::FileEditor::Written writtenDefinition(const VariableRow &row) const;
    // The last assignment of the row's variable in its Origin file, however many it holds.
    ShellFile::FileEditor::Written lastWritten(const VariableRow &row) const;
    // Why the row's definition, `last` its last assignment, is shown as it stands rather
    // than as editable text; empty when it is editable or the row has no file.
    QString writtenNote(const VariableRow &row, const ShellFile::FileEditor::Written &last) const;
    // What an edit of the row's value starts from: the definition as text, or the value.
    QString editText(const VariableRow &row) const;
    // Before the row's value changes to `value`: notes what it was. False when `value`
    // is what an edit starts from, so nothing changes.
    bool noteValueEdit(const VariableRow &row, const QString &value);
    // Before an unmodified row is marked for saving by an edit of another field.
    void noteValueKept(const VariableRow &row);
    // Before the row's variable is renamed: its value goes to the new name as it stands,
    // and the old name's definition is to leave its file.
    void noteRename(const VariableRow &row, const QString &name);
    QVariant writtenData(const VariableRow &row, int role) const;
    QString toolTip(const VariableRow &row) const;

    QHash<QString, EditedValue> editedValues;
    // The variables marked for saving by an edit of their description or flag alone.
    QSet<QString> keptValues;
    // The start-up files read for their definitions as written, by name as in Origin.
    mutable QHash<QString, std::shared_ptr<const ShellFile::FileEditor>> writtenFiles;
    VariableRows removed;
    QStringList unreadable;
    SaveReport saveReport;
    // From the first save, reload or restore on, held for the model's life: every other
    // QSettings of the process shares the store that this one read, so that a large
    // store is parsed once, not once per object (Qt keeps a store no object holds only
    // while it is small), and read again only when its file changed. The start reads a
    // snapshot instead (startStore), so that a store nothing writes is never held whole.
    void holdSettingsStore() const;
    mutable std::unique_ptr<QSettings> settingsStore;
    std::unique_ptr<QSettings> startStore;
    Confirmation confirmCriticalChange;
    // The order of the last sort, while it holds (column -1: none known), and the one
    // row that may stand out of it since (-1: none).
    int sortedColumn = -1;
    Qt::SortOrder sortedOrder = Qt::AscendingOrder;
    int unplacedRow = -1;
    // The names that renames took from rows since the last save, with the Origin they
    // had: a rename takes the old name's definition out of its file, as a delete does,
    // once no row carries the name. A name that a rename gave is no name of a file,
    // and renaming it again takes nothing out.
    QHash<QString, QString> renamedAway;
    QSet<QString> renamedTo;
};
