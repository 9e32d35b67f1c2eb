#pragma once

#include "profiles/reachtext.h"
#include "profiles/saveplanner.h"

#include <QDialog>
#include <QPair>

#include <functional>

class QTextBrowser;

// What Save would do now, before it does it: per start-up file the difference it would
// write, the settings entries it would store, and what it would refuse, and why.
class ReviewChangesDialog : public QDialog
{
    Q_OBJECT
public:
    using Setting = QPair<QString, QString>; // key, value
    // Where the definition of a name in a planned file applies.
    using ReachIn = std::function<ReachText::Verdicts(const FileChange &, const QString &)>;

    // `plan` is a save planned without writing; `home` shortens the paths shown;
    // `reachIn`, when given, tells for each written name where it will apply.
    ReviewChangesDialog(const SaveReport &plan, const QList<Setting> &settings, const QString &home,
        const ReachIn &reachIn = {}, QWidget *parent = nullptr);

    // The review as plain text, as the dialog shows it.
    QString text() const;

private:
    QTextBrowser *view;
};
