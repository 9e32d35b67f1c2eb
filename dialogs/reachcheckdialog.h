#pragma once

#include "profiles/reachcheck.h"
#include "profiles/reachtext.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QTableWidget;

// "Check Where It Applies": runs the user's start-up files as a new terminal and a
// login do, and shows, for each asked variable, what each of them really sees next to
// what the program predicts.
class ReachCheckDialog : public QDialog
{
    Q_OBJECT
public:
    // `predictions` holds, for each name, the verdicts of the model.
    ReachCheckDialog(const QHash<QString, ReachText::Verdicts> &predictions,
        const ReachCheck::Request &request, const QString &home, QWidget *parent = nullptr);

    // The contexts it checks, those its predictions need.
    static QList<Reach::Context> checkedContexts();

    // The table, for tests: one row per name and context.
    QTableWidget *table() const { return view; }
    bool isChecking() const { return check.isRunning(); }

private:
    void showSeen();
    static QString seenText(const ReachCheck::Seen &seen, const QString &name);

    ReachCheck check;
    QStringList names;
    QTableWidget *view;
    QLabel *status;
};
