#pragma once

#include "profiles/saveplanner.h"

#include <QDialog>
#include <QPair>

class QTextBrowser;

// What Save would do now, before it does it: per start-up file the difference it would
// write, the settings entries it would store, and what it would refuse, and why.
class ReviewChangesDialog : public QDialog
{
    Q_OBJECT
public:
    using Setting = QPair<QString, QString>; // key, value

    // `plan` is a save planned without writing; `home` shortens the paths shown.
    ReviewChangesDialog(const SaveReport &plan, const QList<Setting> &settings, const QString &home,
        QWidget *parent = nullptr);

    // The review as plain text, as the dialog shows it.
    QString text() const;

private:
    QTextBrowser *view;
};
