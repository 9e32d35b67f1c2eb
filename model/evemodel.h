#pragma once

#include "model/variablerow.h"
#include "profiles/reachtext.h"
#include "profiles/saveplanner.h"
#include "profiles/usershell.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;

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

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool insertVariable(
        int row, int count, const QStringList &fields, const QModelIndex &parent = QModelIndex());
    bool updateVariable(const QModelIndex &index, const QString &name, const QString &value,
        const QString &description, const QString &scope, const QString &vip);

    // Reads environment and start-up files again; unsaved changes are dropped.
    bool reload();
    // The configured files that the last load could not read, in the order it met them.
    const QStringList &unreadableFiles() const { return unreadable; }

    // Writes pending rows into their start-up files and the settings, then removes
    // deleted variables from their files. False when a pending row could not be written.
    bool saveChanges();
    // What the last saveChanges() did, and what the user is to be told of it.
    const SaveReport &lastSaveReport() const { return saveReport; }
    // What saveChanges() would do now, with nothing written.
    SaveReport plannedSave() const;
    // Where the definition that a save would write for `change` applies: new
    // terminals, login shells and the desktop session, predicted from the files.
    ReachText::Verdicts reachOf(const PendingChange &change) const;
    // The change a save makes of a pending row.
    static PendingChange pendingChangeOf(const VariableRow &row);

    // Asked before the name or value of a critical variable changes in the table; true
    // lets the change happen. Without one, such changes are refused.
    using Confirmation = std::function<bool(const QModelIndex &index)>;
    void setCriticalChangeConfirmation(Confirmation confirm);

    // Environment snapshot.
    void loadEnvironment(VariableRows &target);
    void detectUserAndShell(const QString &name, const QString &value);
    // Built-in descriptions and critical flags of well-known variables.
    void applyCatalogue(VariableRow &row) const;
    // Settles the two files that saves write to.
    void selectTargetFiles(int shellType, QString &globalFile, QString &localFile);
    // Marks rows with the start-up file that defines them, inside one model reset.
    void loadFromFiles();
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

public slots:
    void sort(int logicalIndex, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // At most one row is left: nothing may be deleted or edited any more.
    void disableDel();

private:
    bool mustSwap(int row, int column, Qt::SortOrder order) const;
    // The body of loadFromFiles; the caller holds the model reset.
    void markOrigins();
    // A planner over the pending rows and the deleted ones. `renames` gets the old
    // names whose removals follow those of deletedRows, in order.
    SavePlanner planner(QStringList *renames = nullptr) const;
    // Whether a save of the pending row must write its definition: its name or value
    // differs from what its file is known to hold, or the user added it.
    bool changesDefinition(const VariableRow &row) const;
    // Sets the Modified marker of a row that has none, and remembers what the row's
    // file holds before the first change.
    void markChanged(VariableRow &row, const QString &earlierText);
    // Brings what the model knows of the files up to the save just made, and keeps
    // pending only what it left undone.
    void settleSave(const SavePlanner &save, const QStringList &renames);

    QStringList unreadable;
    SaveReport saveReport;
    Confirmation confirmCriticalChange;

    // What the start-up files hold for the rows changed since they were loaded or last
    // saved: each name's value and Origin before the first change. A change that leaves
    // the value as it was must not write the session's expansion over the definition as
    // written. A name a save writes is forgotten, and taken again at its next change.
    struct KnownDefinition
    {
        QString value;
        QString origin;
    };
    QHash<QString, KnownDefinition> known;
    // Names that rows had before an edit renamed them: a rename takes the old name's
    // definition out of its file, as a delete does, once no row carries the name.
    QSet<QString> renamedAway;
    QSet<QString> addedNames; // names of rows added since the last save
};
