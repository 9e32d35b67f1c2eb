#pragma once

#include "profiles/reach.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>

// The plain words in which the program tells where a saved variable applies.
class ReachText
{
    Q_DECLARE_TR_FUNCTIONS(ReachText)

public:
    using Verdicts = QList<QPair<Reach::Context, Reach::Verdict>>;

    static QString contextName(Reach::Context context);
    // The answer as a mark (✓, ✗, ?) and as a word, for screen readers and tool tips.
    static QString mark(Reach::Answer answer);
    static QString word(Reach::Answer answer);
    // Why: a short clause, empty when a plain yes needs none. Files are shown as a
    // user knows them (~/.bashrc, /etc/profile).
    static QString reason(const Reach::Reason &reason, const QString &home);
    // "Will apply to: new terminals ✓ · login shells ✗ (...) · desktop session ✗"
    static QString summary(const Verdicts &verdicts, const QString &home);
    // The same in words only: "new terminals: yes; login shells: no, ..."
    static QString spoken(const Verdicts &verdicts, const QString &home);

    static QString displayPath(const QString &path, const QString &home);
};
