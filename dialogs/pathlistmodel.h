#pragma once

#include "profiles/definitiontext.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <QVector>

// The entries of a colon-separated value, one row each, as the definition writes them.
// Rows are marked where this session can tell that an entry names no existing directory,
// or the same directory as an earlier entry.
class PathListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Mark { NoMark = 0, Missing = 1, Duplicate = 2 };
    Q_DECLARE_FLAGS(Marks, Mark)
    static constexpr int MarksRole = Qt::UserRole + 1;

    explicit PathListModel(QObject *parent = nullptr);

    // The variable whose own reference (`$PATH` for PATH) is the inherited value.
    void setVariableName(const QString &name);
    // The session's variables, for telling which directory an entry names.
    void setLookup(const DefinitionText::Lookup &lookup);
    void setMarkIcons(const QIcon &missing, const QIcon &duplicate);
    void setEditable(bool editable);

    QStringList entries() const;
    // Replaces every row; entriesEdited() is not emitted.
    void setEntries(const QStringList &entries);

    QModelIndex insertEntry(int row, const QString &entry);
    void removeEntry(int row);
    void moveEntry(int from, int to);
    bool hasDuplicates() const;
    void removeDuplicates();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // An entry edited to hold several entries ("a:b") becomes that many rows.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // After every change but setEntries().
    void entriesEdited();

private:
    struct Row
    {
        QString entry;
        Marks marks;
        QString note;
    };

    bool isInherited(const Row &row) const;
    bool isDirectory(const QString &path) const;
    void computeMarks();
    void updateMarks(); // and tell the views
    void edited();

    QVector<Row> rows;
    QString variableName;
    DefinitionText::Lookup lookup;
    QIcon missingIcon;
    QIcon duplicateIcon;
    bool editable = true;
    mutable QHash<QString, bool> directories; // what this session found, by path
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PathListModel::Marks)
