#pragma once

#include "ui_mainwindow.h"

#include <QMainWindow>

class EveModel;
class uEditor;
class QHeaderView;

// The main window: the table of all variables with its commands.
class Eve : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT
public:
    explicit Eve(QWidget *parent = nullptr);
    ~Eve() override;

    EveModel *model = nullptr; // a child of the window, deleted by its destructor

protected:
    void closeEvent(QCloseEvent *event) override;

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

private:
    // The model reports; the window tells the user.
    void reportUnreadableFiles();
    bool confirmCriticalChange();
    // Saves through the model and shows its warnings; false when the save failed.
    bool writeChanges();

    // The editor shows where the variable it holds would apply.
    void showReachIn(uEditor &editor) const;

    void readSettings();
    void writeSettings();
    // Sorts again by the header's current sort indicator.
    void resort();

    QHeaderView *header = nullptr;
    bool modifiedFlag = false;
};
