#pragma once

#include <QPersistentModelIndex>
#include <QProcessEnvironment>
#include <QWidget>

#include <functional>
#include <optional>

class PathListModel;
class QAction;
class QListView;
class QPlainTextEdit;

// Edits a colon-separated value (PATH and the like) as a list of entries, one per row as
// the definition writes them. Every command has a shortcut while the focus is in the
// editor; read-only, the list can still be browsed.
class PathListEditor : public QWidget
{
    Q_OBJECT
public:
    // Returns the chosen folder, or an empty string when the user cancels.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &startDirectory)>;

    explicit PathListEditor(QWidget *parent = nullptr);

    void setVariableName(const QString &name);
    // The session in which entries are checked; the program's own by default.
    void setEnvironment(const QProcessEnvironment &environment);
    // Tests put their own chooser here; the default is chooseFolder().
    void setFolderChooser(const FolderChooser &chooser);
    // A folder dialog that shows hidden folders, as PATH often names one (~/.local/bin).
    static QString chooseFolder(QWidget *parent, const QString &startDirectory);

    QString text() const;
    void setText(const QString &text);
    // Keeps `edit` and the list in step, each showing the other's changes.
    void attachTextEdit(QPlainTextEdit *edit);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly; }

    QListView *listView() const { return view; }
    PathListModel *model() const { return entries; }

    // The commands, as the buttons and the list's context menu offer them.
    QAction *addEntryAction = nullptr;
    QAction *editEntryAction = nullptr;
    QAction *removeEntryAction = nullptr;
    QAction *moveUpAction = nullptr;
    QAction *moveDownAction = nullptr;
    QAction *browseAction = nullptr;
    QAction *removeDuplicatesAction = nullptr;

signals:
    // After the user changed the list (not after setText()).
    void textChanged(const QString &text);

private:
    QAction *makeAction(
        const QString &text, const QKeySequence &shortcut, void (PathListEditor::*slot)());
    std::optional<QString> variable(const QString &name) const;
    int currentRow() const;
    void selectRow(int row);
    void addEntry();
    void editEntry();
    void removeEntry();
    void moveUp();
    void moveDown();
    void browse();
    void removeDuplicates();
    void entriesEdited();
    void editorClosed();
    void updateActions();

    PathListModel *entries;
    QListView *view;
    QPlainTextEdit *textEdit = nullptr;
    FolderChooser folderChooser;
    QProcessEnvironment environment;
    QPersistentModelIndex newEntry; // added and not yet given a text
    QString shownText; // the value as the text view last saw it
    bool readOnly = false;
    bool syncing = false;
    bool adding = false;
};
