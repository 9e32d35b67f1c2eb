#pragma once

#include "model/variablerow.h"
#include "profiles/saveplanner.h"
#include "profiles/usershell.h"

#include <QAbstractTableModel>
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

public slots:
    void sort(int logicalIndex, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // At most one row is left: nothing may be deleted or edited any more.
    void disableDel();

private:
    bool mustSwap(int row, int column, Qt::SortOrder order) const;
    // The body of loadFromFiles; the caller holds the model reset.
    void markOrigins();
    // A planner over the pending rows and the deleted ones.
    SavePlanner planner() const;

    QStringList unreadable;
    SaveReport saveReport;
    Confirmation confirmCriticalChange;
};
