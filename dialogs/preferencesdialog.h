#pragma once

#include "ui_preferencesdialog.h"

#include <QDialog>

#include <functional>

class EveModel;
class QAbstractButton;
class QKeyEvent;

// Edits the two ordered lists of start-up files that the model reads. Works on the
// model's lists directly: OK and Apply write them back and store them.
class preferencesDialog : public QDialog, public Ui_preferencesDialog
{
    Q_OBJECT
public:
    preferencesDialog(QWidget *parent, EveModel *model);
    ~preferencesDialog() override;

    // Asks the user for one existing file, starting in the given directory; an empty
    // path means the choice was cancelled. Opens a file dialog on this dialog unless
    // replaced (tests do, to choose without driving the file dialog).
    std::function<QString(const QString &startDirectory)> chooseFile;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_userAddButton_clicked();
    void on_userRemoveButton_clicked();
    void on_userUpButton_clicked();
    void on_userDownButton_clicked();
    void on_userFilesList_currentItemChanged();
    void on_systemAddButton_clicked();
    void on_systemRemoveButton_clicked();
    void on_systemUpButton_clicked();
    void on_systemDownButton_clicked();
    void on_systemFilesList_currentItemChanged();
    void on_buttonBox_clicked(QAbstractButton *button);

private:
    // One of the two lists with the buttons that act on it; the slots of both lists
    // go through the same steps.
    struct FileList
    {
        QListWidget *list;
        QPushButton *up;
        QPushButton *down;
        QPushButton *add;
        QPushButton *remove;
    };
    FileList systemList() const;
    FileList userList() const;
    void addFile(const FileList &files, const QString &startDirectory);
    void removeFile(const FileList &files);
    void moveFile(const FileList &files, int offset);
    static void updateButtons(const FileList &files);

    // True after an edit enables OK and Apply; false after an apply disables Apply.
    void setChanged(bool changed);
    void applySettings();

    EveModel *model; // not owned
};
