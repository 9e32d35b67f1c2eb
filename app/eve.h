#pragma once

#include "model/evemodel.h"
#include "ui_mainwindow.h"

#include <QMainWindow>

class PendingRowsProxy;
class QHeaderView;
class QLabel;
class QUndoStack;
class VariableFilter;
class uEditor;

// The main window: the table of all variables with its commands.
class Eve : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT
public:
    explicit Eve(QWidget *parent = nullptr);
    ~Eve() override;

    EveModel *model = nullptr; // a child of the window, deleted by its destructor

    // The table shows the model through a filter, with the removed rows kept in view:
    // its rows are not the model's. These translate between the two.
    QModelIndex modelIndex(const QModelIndex &shown) const;
    QModelIndex shownIndex(const QModelIndex &modelIndex) const;
    // The model's row of the table's current row; -1 when it shows none of the model's.
    int currentModelRow() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void checkModelIndex(const QModelIndex &index);
    void setModifiedFlagTrue(const QModelIndex &, const QModelIndex &);
    void setModifiedFlag(bool flag = true);
    void disableModifications();
    void enableModifications();
    void insertRow();
    void removeRow();
    bool eventFilter(QObject *object, QEvent *event) override;
    void showPreferencesDialog();
    void save();
    void reset();
    void showRestoreDialog();
    void showEditDialog();
    void showNewDialog();
    void checkWhereItApplies();
    void filterChanged(const QString &text);
    void undo();
    void reviewChanges();
    void redo();
    void focusFilter();

private:
    // The model reports; the window tells the user.
    void reportUnreadableFiles();
    bool confirmCriticalChange();
    // Saves through the model and shows its warnings; false when the save failed.
    bool writeChanges();
    // Changed and added rows, and removed ones: what a save would write or a reset drop.
    int unsavedChangeCount() const;
    // Reads the table afresh (Reset, Preferences, Restore): unsaved changes and their
    // undo history are gone. False when the model could not reload.
    bool readTableAgain();

    // The editor shows where the variable it holds would apply.
    void showReachIn(uEditor &editor) const;

    void readSettings();
    void writeSettings();
    // Gives Description the width the others leave, when no width of it is stored.
    void fitDescriptionColumn();
    // Sorts again by the header's current sort indicator.
    void resort();

    // Selects a row of the model where the table shows it.
    void selectModelRow(int row);
    // Selects the first of the model's rows that the table shows.
    void selectFirstRow();
    // The row group follows the current row: a removed row can be neither edited
    // nor deleted.
    void currentRowChanged(const QModelIndex &current);
    bool filterKey(QKeyEvent *key);
    // Puts a change the table went through since `before` on the undo history.
    void recordChange(const QString &text, const EveModel::Snapshot &before, const QString &name);
    // After an undo or a redo: sorted again, the changed variable current.
    void showRestored(const QString &name);
    void updateUndoActions();
    void updateRowCount();

    QHeaderView *header = nullptr;
    bool modifiedFlag = false;
    PendingRowsProxy *pending = nullptr;
    VariableFilter *filter = nullptr;
    QLabel *rowCountLabel = nullptr;
    QUndoStack *history = nullptr;
    EveModel::Snapshot beforeCellEdit;
    bool descriptionWidthStored = false;
};
